// The vertical menu on its own: selection rules, hooks and errors.
#include "toolkit/menu.h"

#include <gtest/gtest.h>

#include "platform/scripted_console.h"
#include "support/screen_text.h"
#include "toolkit/status_line.h"

namespace vxq::toolkit {
namespace {

using platform::CharKey;
using platform::ScriptedConsole;
using platform::TextScreen;
namespace keys = platform::keys;

// Shared set-up: a scripted console, a screen and a three-item menu wired together. Both hooks
// capture `this`, so a MenuRun must stay where it was built; a copy or a move would leave them
// pointing at the old object.
struct MenuRun {
  // Top 5, left 10 and width 12 put the items on rows 5 to 7, columns 10 to 21, with the frame one
  // cell outside. The positions clicked and read in the tests follow from these numbers.
  MenuRun() : console(screen), menu(5, 10, 12) {
    menu.AddItem("Alpha", 10, "first");
    menu.AddItem("Beta", 20, "second");
    menu.AddItem("Gamma", 30, "third");
    menu.SetCurrentItemHook([this](const MenuItem& item) { current.push_back(item.key); });
    menu.SetErrorHook([this](int code) { ReportToolkitError(ui, code); });
  }
  // Must stay ahead of console and ui: members are built in declaration order, and both are given
  // the screen.
  TextScreen screen;
  ScriptedConsole console;
  Ui ui{screen, console, {}};
  Menu menu;
  std::vector<int> current;
};

TEST(Menu, CommandsFromKeysAndButtons) {
  struct Case {
    const char* name;
    std::vector<platform::KeyEvent> events;
    int command;
    // Key of the current item once Process has returned, on quitting too: Down then Esc leaves 20.
    int key;
  } cases[] = {
      {"enter selects the current item", {{keys::kEnter}}, cmd::kSelect, 10},
      {"a letter selects its item", {{CharKey('g')}}, cmd::kSelect, 30},
      {"escape quits", {{keys::kDown}, {keys::kEsc}}, cmd::kQuit, 20},
      {"right button quits", {{keys::kMouseRight, 1, 1}}, cmd::kQuit, 10},
      {"left click on an item selects it", {{keys::kMouseLeft, 6, 21}}, cmd::kSelect, 20},
      {"click on the frame does nothing",
       {{keys::kMouseLeft, 4, 12}, {keys::kEnter}},
       cmd::kSelect,
       10},
      {"unknown letter does nothing",
       {{CharKey('z')}, {keys::kEnd}, {keys::kEnter}},
       cmd::kSelect,
       30},
      {"home and up wrap", {{keys::kHome}, {keys::kUp}, {keys::kEnter}}, cmd::kSelect, 30},
      {"the wheel moves down and stops at the last item",
       {{keys::kWheelDown}, {keys::kWheelDown}, {keys::kWheelDown}, {keys::kEnter}},
       cmd::kSelect,
       30},
      {"the wheel does not go round from the first item",
       {{keys::kWheelUp}, {keys::kEnter}},
       cmd::kSelect,
       10},
      {"the wheel moves back up",
       {{keys::kWheelDown}, {keys::kWheelDown}, {keys::kWheelUp}, {keys::kEnter}},
       cmd::kSelect,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new menu for each case, so that no selection carries over.
    MenuRun run;
    for (const auto& e : c.events) {
      if (e.key == keys::kMouseLeft) {
        run.console.Click(e.row, e.col);
      } else if (e.key == keys::kMouseRight) {
        run.console.RightClick(e.row, e.col);
      } else {
        run.console.Key(e.key);
      }
    }
    EXPECT_EQ(run.menu.Process(run.ui), c.command);
    EXPECT_EQ(run.menu.CurrentKey(), c.key);
    // Proves that the menu returned on the last event and not before. In the frame case a click
    // that wrongly selected would also give kSelect and 10; only the Enter left over would tell.
    EXPECT_EQ(run.console.Remaining(), 0u);
  }
}

TEST(Menu, DisablingTheCurrentItemMovesTheSelection) {
  MenuRun run;
  // The selection moves at once, before Process has run.
  run.menu.SetEnabled(10, false);
  EXPECT_EQ(run.menu.CurrentKey(), 20);
  run.console.Then([](TextScreen& s) {
    EXPECT_EQ(testing::AttrAt(s, 5, 12), 0x17);  // protected colours
    EXPECT_EQ(testing::AttrAt(s, 6, 12), 0x2F);  // the selection moved here
    EXPECT_EQ(testing::AttrAt(s, 7, 12), 0x1F);
    // Item text starts with a blank in column 10, so its letter is in column 11; column 12 shows
    // the item's ordinary colour.
    EXPECT_EQ(testing::AttrAt(s, 7, 11), 0x1E);  // the letter that selects it
  });
  // Neither its letter, a click on it nor the cursor keys reach the disabled item.
  run.console.Keys({CharKey('a')});
  run.console.Click(5, 12);
  // From 20, Up passes over the disabled item and wraps to 30, the next Up returns to 20, and the
  // wheel stays there because it does not wrap.
  run.console.Keys({keys::kUp, keys::kUp, keys::kWheelUp, keys::kEnter});
  EXPECT_EQ(run.menu.Process(run.ui), cmd::kSelect);
  EXPECT_EQ(run.menu.CurrentKey(), 20);
  // No 10, although that item was current at first, and nothing for the letter, the click, the
  // wheel or Enter: 30 and the last 20 come from the two Ups.
  EXPECT_EQ(run.current, (std::vector<int>{20, 30, 20}));
  EXPECT_FALSE(run.menu.IsEnabled(10));
}

TEST(Menu, F1AsksForHelpAndTheMenuGoesOn) {
  MenuRun run;
  std::vector<int> topics;
  run.ui.help = [&](int topic) { topics.push_back(topic); };
  run.console.Keys({keys::kF1, keys::kDown, keys::kF1, keys::kEsc});
  EXPECT_EQ(run.menu.Process(run.ui), cmd::kQuit);
  // The topic follows the current item: 310 while its key is 10, 320 after Down has made it 20.
  EXPECT_EQ(topics, (std::vector<int>{310, 320}));
}

// The last screen's cursor must not stay lit inside the menu, and whoever the menu returns
// to gets the cursor back as it was.
TEST(Menu, HidesTheTextCursorWhileItWaitsAndGivesItBack) {
  struct Case {
    const char* name;
    // The event that ends the menu; each way out has to restore the cursor.
    platform::KeyEvent last;
    int command;
  } cases[] = {
      {"enter", {keys::kEnter}, cmd::kSelect},
      {"a letter", {CharKey('b')}, cmd::kSelect},
      {"a click", {keys::kMouseLeft, 7, 12}, cmd::kSelect},
      {"escape", {keys::kEsc}, cmd::kQuit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun run;
    run.screen.SetCursor(6, 15);
    run.screen.SetCursorShape(platform::CursorShape::kHalf);
    // The cursor has to be hidden during the help call as well, not just while waiting for a key.
    run.ui.help = [&](int) {
      EXPECT_EQ(run.screen.GetCursorShape(), platform::CursorShape::kHidden);
    };
    auto hidden = [](TextScreen& s) {
      EXPECT_EQ(s.GetCursorShape(), platform::CursorShape::kHidden);
    };
    run.console.Then(hidden).Key(keys::kDown).Then(hidden).Key(keys::kF1).Then(hidden);
    if (c.last.key == keys::kMouseLeft) {
      run.console.Click(c.last.row, c.last.col);
    } else {
      run.console.Key(c.last.key);
    }
    EXPECT_EQ(run.menu.Process(run.ui), c.command);
    EXPECT_EQ(run.screen.GetCursorShape(), platform::CursorShape::kHalf);
    EXPECT_EQ(run.console.Remaining(), 0u);
  }
}

TEST(Menu, ShownAndErasedOverWhatWasThere) {
  MenuRun run;
  run.screen.Fill(platform::Rect{1, 1, 25, 80}, 'x', 0x07);
  run.console.Key(keys::kEsc);
  // Process leaves the menu drawn when it returns, so the checks below can still see it until
  // Erase.
  run.menu.Process(run.ui);
  EXPECT_EQ(testing::TextAt(run.screen, 5, 10, 12), " Alpha      ");
  EXPECT_EQ(testing::CharAt(run.screen, 4, 9), 213);
  EXPECT_EQ(testing::CharAt(run.screen, 9, 21), 'x');  // shadow keeps the character
  EXPECT_EQ(testing::AttrAt(run.screen, 9, 21), 0x08);
  EXPECT_EQ(testing::AttrAt(run.screen, 5, 24), 0x08);
  run.menu.Erase(run.screen);
  EXPECT_TRUE(testing::AllAttr(run.screen, platform::Rect{1, 1, 25, 80}, 0x07));
  // Columns 9 to 24 are 16 cells and rows 4 to 9 are six lines: the frame together with its
  // shadow.
  std::string row(16, 'x');
  EXPECT_EQ(testing::RectText(run.screen, platform::Rect{4, 9, 9, 24}),
            row + "\n" + row + "\n" + row + "\n" + row + "\n" + row + "\n" + row);
}

TEST(Menu, ErrorsGoToTheHookAndReturnError) {
  struct Case {
    const char* name;
    // With two items, 23 puts the lower frame on row 25 and the shadow on row 26, past the
    // screen's end.
    int top;
    bool disable_all;
    int code;
  } cases[] = {
      {"does not fit the screen", 23, false, Menu::kErrorOffScreen},
      {"no item can be chosen", 5, true, Menu::kErrorNoItems},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    ScriptedConsole console(screen);
    Ui ui{screen, console, {}};
    Menu menu(c.top, 10, 12);
    menu.AddItem("Alpha", 1, "");
    menu.AddItem("Beta", 2, "");
    if (c.disable_all) {
      menu.SetEnabled(1, false);
      menu.SetEnabled(2, false);
    }
    menu.SetErrorHook([&](int code) { ReportToolkitError(ui, code); });
    std::string shown;
    // Reads the bottom row while the message waits; the Enter queued next answers it.
    console.Then([&](TextScreen& s) { shown = s.Text(25); });
    console.Key(keys::kEnter);
    EXPECT_EQ(menu.Process(ui), cmd::kError);
    // 34 is 15 characters of "Internal error ", one digit and 18 for the rest, so a code of two
    // digits would fail here.
    EXPECT_EQ(shown.substr(0, 34),
              "Internal error " + std::to_string(c.code) + ". Press any key...");
  }
}

}  // namespace
}  // namespace vxq::toolkit
