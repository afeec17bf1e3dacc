// F1 in the main menu, with the installer's own help text.
#include <gtest/gtest.h>

#include "areas/installer.h"
#include "platform/scripted_console.h"
#include "shell/main_menu.h"
#include "support/installer_help.h"
#include "toolkit/colour_set.h"
#include "toolkit/help_window.h"

namespace vxq::shell {
namespace {

using platform::Rect;
using platform::TextScreen;
namespace keys = platform::keys;

// Queues keys and screen checks on a scripted console, then lets the menu's own loop consume them;
// nothing queued takes effect before Process runs. The callbacks compare or capture the screen
// between keys, and the captured values are checked after the loop ends.
TEST(HelpInMainMenu, F1OnEditorShowsTopic304AndEscapeBringsTheMenuBack) {
  TextScreen screen;
  platform::ScriptedConsole console(screen);
  toolkit::Ui ui{screen, console, {}};
  auto window = testing::InstallerHelp();
  std::vector<int> asked;
  // Records each topic before showing it, so the later comparison with {304} also proves that help
  // was asked for exactly once.
  ui.help = [&](int topic) {
    asked.push_back(topic);
    toolkit::ShowHelpTopic(ui, *window, topic);
  };
  screen.Fill(Rect{1, 1, 25, 80}, 177, 0x07);
  toolkit::Menu menu = BuildMainMenu(ui);

  std::string help_title, status_before;
  platform::SavedRect menu_before;
  // The snapshot must follow these moves and precede F1, since it includes the selection and
  // status line.
  console.Keys({keys::kDown, keys::kDown, keys::kDown});
  console.Then([&](TextScreen& s) {
    menu_before = s.Save(Rect{1, 1, 25, 80});
    status_before = s.Text(25);
  });
  // 21 is the length of "External editor setup".
  console.Key(keys::kF1).Then([&](TextScreen& s) { help_title = s.Text(8, 9, 21); });
  console.Key(keys::kEsc).Then([&](TextScreen& s) {
    EXPECT_EQ(s.Save(Rect{1, 1, 25, 80}).cells, menu_before.cells);
    EXPECT_EQ(s.Text(25), status_before);
  });
  // The first Escape closed only the help window; this one ends the menu with kQuit.
  console.Key(keys::kEsc);
  EXPECT_EQ(menu.Process(ui), toolkit::cmd::kQuit);
  EXPECT_EQ(asked, std::vector<int>{304});
  EXPECT_EQ(help_title, "External editor setup");
  EXPECT_EQ(menu.CurrentKey(), kEditorKey);
  EXPECT_EQ(screen.Get(12, 40).attr, toolkit::Colour(screen, toolkit::kSelectedItem));
  EXPECT_NE(status_before.find("Set up external editor"), std::string::npos);
}

}  // namespace
}  // namespace vxq::shell
