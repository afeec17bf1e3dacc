#include "shell/shell.h"

#include <algorithm>

#include "areas/main_record.h"
#include "areas/target_areas.h"
#include "colours/colour_screen.h"
#include "exted/exted_screen.h"
#include "options/options_screen.h"
#include "platform/fatal.h"
#include "shell/file_actions.h"
#include "shell/help_setup.h"
#include "shell/main_menu.h"
#include "shell/run_summary.h"
#include "toolkit/colour_set.h"
#include "toolkit/status_line.h"

namespace vxq::shell {

using platform::Rect;

namespace {
constexpr char kConfigureFirst[] = "Configure VX before using VXQINST";
constexpr uint8_t kShade = 177;

// "Editor" and "Options" need a path of the reader's own set first; without it the user
// is told so and the menu comes back.
bool Configured(areas::Installer& inst, toolkit::Ui& ui, size_t path_offset) {
  if (!areas::StringEmpty(inst.main_record, path_offset)) return true;
  toolkit::ShowMessage(ui, kConfigureFirst);
  return false;
}
}  // namespace

Shell::Shell(areas::Installer& inst, toolkit::Ui& ui, platform::LineOut out)
    : inst_(inst),
      ui_(ui),
      out_(out),
      keyboard_(ui.screen, ui.console, &inst.writes),
      records_unsaved_(ui.console, [&inst] { return inst.records_changed; }) {
  keyboard_.SetHelp([&ui](int topic) { ui.Help(topic); });
}

void Shell::StartUp() {
  PrepareTarget();
  CreateHelpWindow(inst_, ui_);
}

void Shell::PrepareTarget() {
  // Built-in values until the executable's records replace them.
  inst_.screen_record = colours::BuiltInScreenRecord();
  keyboard_.InitScreen();
  // The keyboard area's place comes from the same pass over the file as the other two.
  if (std::optional<std::string> failed =
          areas::LoadTarget(inst_, out_, platform::OpenMode::kReadWrite, keyboard::kKeyboardAreaId))
    platform::Fatal(*failed);
}

void Shell::RunKeyboard() {
  platform::TextScreen& s = ui_.screen;
  // The keyboard installation works in the top 25 rows, on taller screens too.
  Rect area{1, 1, std::min(25, s.Rows()), s.Cols()};
  platform::ScreenStateGuard keep(s);
  keep.KeepCells(area).KeepWindow().KeepTextAttr().KeepCursor().KeepCursorShape();
  s.SetWindow(area);
  s.SetTextAttr(toolkit::Colour(s, toolkit::kKeyboardWindow));
  s.ClearWindow();
  keyboard_.Run(inst_.target_name);
}

int Shell::RunMainMenu() {
  platform::TextScreen& s = ui_.screen;
  uint8_t start_attr = s.TextAttr();
  s.Fill(Rect{1, 1, s.Rows(), s.Cols()}, kShade, 0x07);
  bool mouse = ui_.console.HasMouse();
  if (mouse) s.ShowMouseCursor(true);

  toolkit::Menu menu = BuildMainMenu(ui_);
  int command = 0;
  int exit_code = 0;
  do {
    // A terminal resized while a screen was open gets its rows once that screen has closed.
    if (const int rows = ui_.console.PreferredRows(); rows != s.Rows()) {
      s.SetRows(rows);
      s.Fill(Rect{1, 1, s.Rows(), s.Cols()}, kShade, 0x07);
    }
    UpdateEnabling(menu, inst_);
    toolkit::WriteStatus(ui_, kTitle, 1);
    toolkit::WriteStatus(ui_, kHelpHint, 2);
    command = menu.Process(ui_);
    if (command != toolkit::cmd::kSelect) continue;
    switch (menu.CurrentKey()) {
      case kLoadKey:
        LoadConfigFile(inst_, ui_);
        break;
      case kStoreKey:
        StoreConfigFile(inst_, ui_);
        break;
      case kColorsKey:
        colours::RunColourScreen(inst_, ui_);
        // The colour screen leaves a cleared screen; the menu draws itself again next pass.
        menu.Draw(s);
        break;
      case kEditorKey:
        // Without its window the installer ends at once with exit code 0, the records unwritten.
        if (Configured(inst_, ui_, areas::kWorkPathOffset) &&
            exted::EditExternalEditor(inst_, ui_) == exted::EditorEnd::kEndInstaller)
          return 0;
        break;
      case kKeyboardKey:
        RunKeyboard();
        break;
      case kOptionsKey:
        if (Configured(inst_, ui_, areas::kSupportPathOffset)) options::EditOptions(inst_, ui_);
        break;
      case kQuitKey:
        if (inst_.records_changed) {
          const QuitWrite wrote = WriteAreas(inst_, ui_);
          records_saved_ = wrote == QuitWrite::kSaved;
          // The user asked for the records to be saved and they were not: not a normal end.
          if (wrote == QuitWrite::kFailed) exit_code = 1;
        }
        command = toolkit::cmd::kDone;
        break;
      default:
        break;
    }
    // A colour set, an editor save or a keyboard run may have written without a backup.
    ShowWriteNotices(inst_, ui_);
  } while (command != toolkit::cmd::kDone && command != toolkit::cmd::kError);

  if (mouse) s.ShowMouseCursor(false);
  menu.Erase(s);
  s.SetTextAttr(start_attr);
  s.SetWindow(Rect{1, 1, s.Rows(), s.Cols()});
  s.ClearWindow();
  s.SetNormalCursor();
  return exit_code;
}

std::string Shell::ClosingLine() const {
  std::vector<std::string> dropped;
  if (inst_.records_changed && !records_saved_) dropped = areas::ChangedParts(inst_);
  return RunSummary(inst_.writes.written(), dropped, inst_.target_name);
}

int RunInstaller(areas::Installer& inst, toolkit::Ui& ui, platform::LineOut out) {
  Shell shell(inst, ui, out);
  shell.StartUp();
  return shell.RunMainMenu();
}

}  // namespace vxq::shell
