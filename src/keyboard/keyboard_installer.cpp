#include "keyboard/keyboard_installer.h"

#include <optional>

#include "keyboard/conflict_check.h"
#include "keyboard/help_learning_run.h"
#include "keyboard/help_update.h"
#include "keyboard/kbd_prompts.h"
#include "keyboard/key_editor.h"
#include "keyboard/table_area.h"
#include "keyboard/target_file.h"
#include "platform/signal_hold.h"

namespace vxq::keyboard {
namespace {

void StartScreen(KbdScreen& screen) {
  screen.ClearScreen();
  DrawHeader(screen);
}

enum class Outcome { kWrite, kQuit };

Outcome UpdateLoop(KbdScreen& screen, KbdPrompts& prompts, KeyEditor& editor,
                   CommandRecords& working, const CommandRecords& as_read) {
  const KbdAttributes& a = screen.Attr();
  platform::TextScreen& s = screen.Screen();
  for (;;) {
    editor.FullScreen();
    screen.SetTextColours(a.normal);
    screen.ClearRow(1, 1, a.normal);
    screen.ClearRow(1, 2, a.normal);
    s.SetCursor(1, 1);
    const char choice =
        prompts.Choice("W to update VX.EXE and VX.HLP files, Q to quit without writing: ", "WQ");
    screen.Tty(std::string(1, choice));
    s.SetCursor(1, 1);
    if (choice == 'Q') return Outcome::kQuit;
    screen.ClearRow(1, 1, a.normal);
    screen.WriteAt("Checking for conflicts....", 1, 1, a.normal);
    const bool clean = CheckConflicts(working, as_read, [&](int n) {
      std::string count = std::to_string(n);
      screen.WriteAt(std::string(4 - count.size(), ' ') + count, 1, 28, a.normal);
    });
    screen.ClearRow(1, 1, a.normal);
    if (clean) return Outcome::kWrite;
    screen.ClearRow(1, 1, a.edit);
    screen.WriteAt("Command conflicts found and marked. Press a key to correct...", 1, 1, a.edit);
    prompts.MessageKey();
    DrawHeader(screen);
  }
}

}  // namespace

KeyboardInstaller::KeyboardInstaller(platform::TextScreen& screen, platform::Console& console,
                                     platform::WriteSession* session)
    : screen_(screen),
      console_(console),
      kbd_(screen),
      session_(session ? *session : own_session_) {}

void KeyboardInstaller::InitScreen() { kbd_.Init(); }

void KeyboardInstaller::Run(const std::string& target_path) {
  const KbdAttributes& a = kbd_.Attr();
  KbdPrompts prompts(kbd_, console_);
  TargetFile target(EndProgramOn(kbd_));
  // The editors work on the 80 x 25 window whatever the screen's height.
  platform::ScreenStateGuard keep(screen_);
  keep.KeepWindow();
  screen_.SetWindow(platform::Rect{1, 1, 25, 80});

  // Banner: it also opens the target and prepares the search.
  kbd_.SetTextColours(a.frame);
  kbd_.ClearScreen();
  kbd_.NewLine();
  kbd_.Tty(target_path.substr(0, 64) + " Installation Program Version 1.00");
  kbd_.NewLine();
  kbd_.NewLine();
  if (!target.Open(target_path)) return;  // reported: the report ends the program
  console_.Flush();                       // the banner shows while the search reads the file

  StartScreen(kbd_);
  screen_.SetCursor(3, 1);
  std::optional<TableArea> found = ReadTableArea(target, [this](const std::string& line) {
    kbd_.Tty(line);
    kbd_.NewLine();
    console_.Flush();  // shown before the fatal error clears the screen
  });
  if (!found) return;
  TableArea& area = *found;
  InitRecords(working_);
  const std::vector<std::string> warnings = DecodeTable(area.buffer, working_);
  defaults_ = working_;
  // Assignments changed but not yet written are what a way out must not drop silently.
  platform::UnsavedWhile unsaved(console_, [this] { return working_ != defaults_; });
  const HelpSetup help = PrepareHelpReferences(kbd_, prompts, target_path, working_, &session_);
  for (const std::string& warning : warnings) {
    kbd_.ClearRow(1, 1, a.normal);
    kbd_.WriteAt(warning.substr(0, 80), 1, 1, a.normal);
  }

  KeyEditor editor(kbd_, prompts, console_, working_, defaults_, help_);
  bool fast = false;
  {
    // A warning on the message row stays in sight while the question waits.
    std::optional<platform::AttentionMark> warned;
    if (!warnings.empty()) warned.emplace(screen_, 1);
    fast = prompts.YesNo("Perform fast entry of fully reconfigured keyboard?", 'N');
  }
  if (fast) editor.FastEntry();
  StartScreen(kbd_);

  bool written = false;
  std::optional<platform::SignalHold> held;
  std::optional<HelpUpdate> help_update;
  if (UpdateLoop(kbd_, prompts, editor, working_, defaults_) == Outcome::kWrite) {
    kbd_.ClearRow(1, 1, a.normal);
    kbd_.WriteAt("Updating VX.EXE...", 1, 1, a.normal);
    console_.Flush();  // shown before the write, which may take a while
    const bool fits = EncodeForArea(working_, area.len).has_value();
    // The table and the help file's key names are one change: an ending signal waits until
    // both are in place, so the help never names keys the table no longer has.
    if (fits) held.emplace();
    // The help file must be able to follow the table, or the two would disagree: all it
    // needs is read and checked before the table is written.
    if (fits) help_update = PrepareHelp(kbd_, target_path, working_, help);
    const TableWrite wrote = WriteTableArea(target, area, working_, session_);
    if (wrote == TableWrite::kFailed) return;
    if (wrote == TableWrite::kTooLarge) {
      // Cutting the table would lose assignments the reader relies on.
      kbd_.ClearRow(1, 1, a.normal);
      kbd_.WriteAt("New command table: " + std::to_string(EncodeTable(working_).size()) +
                       " bytes, VX.EXE has room for " + std::to_string(area.len) +
                       ". Nothing written.",
                   1, 1, a.normal);
      kbd_.WriteAt(" Press a key...", 2, 1, a.normal);
      prompts.MessageKey();
    } else {
      written = true;
    }
  }
  if (written) {
    target.Close();  // the table is on disk before the help file is touched
    UpdateHelp(kbd_, prompts, target_path, help, help_update, &session_);
  }
  target.Close();
  kbd_.NormalScreen();
}

}  // namespace vxq::keyboard
