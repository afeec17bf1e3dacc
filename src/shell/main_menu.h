#pragma once
// The main menu: its items, their keys and descriptions, and the rules that enable them.

#include "areas/installer.h"
#include "shell/version.h"
#include "toolkit/menu.h"
#include "toolkit/ui.h"

namespace vxq::shell {

// Item keys: the dispatch and context help (key + 300) know the items by these.
enum MainMenuKey : int {
  kLoadKey = 1,
  kStoreKey = 2,
  kColorsKey = 3,
  kEditorKey = 4,
  kKeyboardKey = 5,
  kOptionsKey = 6,
  kQuitKey = 8,
};

inline constexpr char kTitle[] = "Vexmail Installation Program " VXQ_VERSION;
inline constexpr char kHelpHint[] = "Press <F1> at any time for help.";

// The menu with its seven items, the status-line description hook and the toolkit's error
// report, interior columns 31 to 47 from row 9.
toolkit::Menu BuildMainMenu(toolkit::Ui& ui);

// "Load" when the configuration file is found (its full name replaces the name), "Store"
// and "Options" when the Work path is set; the others always.
void UpdateEnabling(toolkit::Menu& menu, areas::Installer& inst);

}  // namespace vxq::shell
