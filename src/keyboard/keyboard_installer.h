#pragma once
// The keyboard installation: its own screen routines, prompts and file search on top of
// the platform layer only.
#include <string>
#include <utility>

#include "keyboard/command_table.h"
#include "keyboard/kbd_screen.h"
#include "keyboard/key_editor.h"
#include "platform/console.h"
#include "platform/safe_write.h"
#include "platform/text_screen.h"

namespace vxq::keyboard {

class KeyboardInstaller {
 public:
  // session: the writes of the whole program run (backups, and VX.EXE replaced by this
  // run's own write); null gives the installer one of its own.
  KeyboardInstaller(platform::TextScreen& screen, platform::Console& console,
                    platform::WriteSession* session = nullptr);
  // Start-up: inspects the display, switches 40-column modes to 80, picks the attributes.
  void InitScreen();
  // What F1 shows in the key editor; without it F1 does nothing there.
  void SetHelp(HelpHook help) { help_ = std::move(help); }
  // One whole run on the target executable; returns to the shell, or ends the program
  // through a fatal error.
  void Run(const std::string& target_path);

  // The records of the last run, for tests.
  const CommandRecords& Working() const { return working_; }

 private:
  platform::TextScreen& screen_;
  platform::Console& console_;
  KbdScreen kbd_;
  platform::WriteSession own_session_;
  platform::WriteSession& session_;
  HelpHook help_;
  // Both arrays live for the whole program; each run reinitialises them.
  CommandRecords working_;
  CommandRecords defaults_;
};

}  // namespace vxq::keyboard
