/*
 * Builds the main menu from a constant table and sets which items can be chosen. The menu's hooks
 * hold a reference to ui, so ui must outlive the menu. Enabling is worked out only when
 * UpdateEnabling is called, so it must be called again after the work path or the configuration
 * file changes.
 */
#include "shell/main_menu.h"

#include "areas/find_on_path.h"
#include "areas/main_record.h"
#include "toolkit/status_line.h"

namespace vxq::shell {

namespace {

struct ItemSpec {
  const char* label;
  int key;
  const char* description;
};

// Keys are not row positions: Quit is the seventh row but has key 8, so items are addressed by
// key.
constexpr ItemSpec kItems[] = {
    {"Load", kLoadKey, "Read configuration from VXMAIN.CFG"},
    {"Store", kStoreKey, "Save configuration to VXMAIN.CFG"},
    {"Colors", kColorsKey, "Choose your favorite colors"},
    {"Editor", kEditorKey, "Set up external editor"},
    {"Keyboard", kKeyboardKey, "Customize key assignments"},
    {"Options", kOptionsKey, "Edit configuration options"},
    {"Quit", kQuitKey, "Save changes and quit"},
};

constexpr int kMenuTop = 9;
constexpr int kMenuLeft = 31;
// Both end columns count: 31 + 17 - 1 = 47.
constexpr int kMenuWidth = 17;  // columns 31 to 47

}  // namespace

toolkit::Menu BuildMainMenu(toolkit::Ui& ui) {
  toolkit::Menu menu(kMenuTop, kMenuLeft, kMenuWidth);
  for (const auto& item : kItems) menu.AddItem(item.label, item.key, item.description);
  menu.SetCurrentItemHook([&ui](const toolkit::MenuItem& item) {
    toolkit::WriteStatus(ui, item.description, ui.StatusRow());
  });
  menu.SetErrorHook([&ui](int code) { toolkit::ReportToolkitError(ui, code); });
  return menu;
}

void UpdateEnabling(toolkit::Menu& menu, areas::Installer& inst) {
  // A look-up that could not look does not make the file missing: Load stays offered, and
  // its open then names the cause.
  int look_error = 0;
  const bool found = areas::FindOnPath(inst.config_name, inst.own_directory, &look_error);
  // With found false, a look_error of EACCES still enables Load, while 0 disables it.
  menu.SetEnabled(kLoadKey, found || look_error != 0);
  bool work_path = !areas::StringEmpty(inst.main_record, areas::kWorkPathOffset);
  menu.SetEnabled(kStoreKey, work_path);
  menu.SetEnabled(kOptionsKey, work_path);
}

}  // namespace vxq::shell
