#pragma once
// The installer's start-up, main menu and shutdown. Start-up prints plain lines and needs no
// full screen; the main menu runs on whatever console the caller has taken over.

#include <string>

#include "areas/installer.h"
#include "keyboard/keyboard_installer.h"
#include "platform/line_out.h"
#include "toolkit/ui.h"

namespace vxq::shell {

class Shell {
 public:
  Shell(areas::Installer& inst, toolkit::Ui& ui, platform::LineOut out);

  // Display check, target executable located and read, help window. Progress and failure
  // lines go to out; a failure ends the program (FatalExit).
  void StartUp();
  // The shaded screen, the menu loop and the shutdown; the exit code of a normal end.
  int RunMainMenu();
  // What the run wrote and what it left unsaved, for standard output once the terminal is
  // given back; empty when there is nothing to say.
  std::string ClosingLine() const;

 private:
  void PrepareTarget();
  void RunKeyboard();

  areas::Installer& inst_;
  toolkit::Ui& ui_;
  platform::LineOut out_;
  keyboard::KeyboardInstaller keyboard_;
  // Records changed and not yet written back: the console must not drop them silently.
  platform::UnsavedWhile records_unsaved_;
  bool records_saved_ = false;  // Quit wrote the records into VX.EXE
};

// Start-up and main menu in one, for runs that have no terminal to take over.
int RunInstaller(areas::Installer& inst, toolkit::Ui& ui, platform::LineOut out);

}  // namespace vxq::shell
