/*
 * Drives the whole colour screen with queued keys and checks its preview, bottom panel, role list,
 * colour chooser, blink switch and palette loads. Callbacks queued between the keys inspect the
 * screen while RunColourScreen is running; what is left in the records is checked after it
 * returns. The rig's record gives the roles different attributes, so the attribute of a cell tells
 * which role of which set painted it. Where Remaining() is compared with zero, the script has to
 * be used up to its last key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "colours/colour_screen.h"
#include "fixtures/colours_fixture.h"
#include "fixtures/reader_dir.h"
#include "support/screen_text.h"

namespace vxq::colours {
namespace {

using fixtures::ColourScreenRig;
using platform::CharKey;
using platform::CtrlKey;
using platform::DisplayClass;
using platform::Key;
using platform::Rect;
using platform::TextScreen;
using testing::AllAttr;
using testing::AttrAt;
using testing::CharAt;
using testing::TextAt;
namespace keys = platform::keys;

// Role attributes of the rig's record: monochrome 0x20 + role, colour 0x50 + role.
uint8_t RoleAttr(bool colour, size_t role) {
  return static_cast<uint8_t>((colour ? 0x50 : 0x20) + role);
}

// One stretch of the preview: the text has to be there from this row and column on, and its cells
// must have the attribute of the given role. Frames are covered by corners, titles and blanks,
// where a blank matters for its colour.
struct Element {
  int row, col;
  const char* text;
  size_t role;
};

const Element kPreview[] = {
    {1, 4, "Command line color", 3},
    {2, 61, "Status line color", 2},
    {3, 1, "\xD5", 0},
    {3, 33, "Standard Window", 0},
    {3, 80, "\xB8", 0},
    {10, 1, "\xB3", 0},
    {18, 1, "\xD4\xCD", 0},
    {18, 80, "\xBE", 0},
    {17, 2, "  ", 0},
    {14, 4, " ", 4},
    {14, 6, "<- Block cursor and error message color", 4},
    {15, 28, "This is the standard text color", 0},
    {16, 45, "This is the blocked text color", 1},
    {4, 4, "\xD5", 6},
    {4, 13, "Menus", 6},
    {6, 27, "\xBE", 6},
    {5, 5, " ", 6},
    {5, 6, " Menu Bar ", 7},
    {5, 16, " ", 5},
    {5, 17, "M", 8},
    {5, 18, "enu Item", 5},
    {4, 41, "\xD5", 11},
    {4, 52, "Message Header", 11},
    {7, 76, "\xBE", 11},
    {5, 43, "Text color", 9},
    {6, 65, "Data color", 10},
    {6, 42, " ", 11},
    {8, 23, "\xD5", 15},
    {8, 36, "InputWindow", 15},
    {12, 60, "\xBE", 15},
    {9, 26, "Text color", 12},
    {9, 48, "Data color", 13},
    {10, 33, "Selected item color", 7},
    {11, 33, "Special field color", 14},
};

// The attribute comes from a function, so the same table serves both sets. Besides the table, rows
// 1 and 2 are checked over the full 80 columns, since their colour has to run on behind the text.
void ExpectPreview(const TextScreen& s, bool colour, const std::function<uint8_t(size_t)>& attr,
                   const std::string& label) {
  for (const auto& e : kPreview) {
    std::string text = e.text;
    EXPECT_EQ(TextAt(s, e.row, e.col, static_cast<int>(text.size())), text)
        << label << " at " << e.row << "," << e.col;
    int len = static_cast<int>(text.size());
    EXPECT_TRUE(AllAttr(s, Rect{e.row, e.col, e.row, e.col + len - 1}, attr(e.role)))
        << label << " at " << e.row << "," << e.col << " wants role " << e.role << " colour "
        << colour;
  }
  EXPECT_TRUE(AllAttr(s, Rect{1, 1, 1, 80}, attr(3))) << label;
  EXPECT_TRUE(AllAttr(s, Rect{2, 1, 2, 80}, attr(2))) << label;
}

TEST(ColourScreen, PreviewUsesTheActiveSet) {
  struct Case {
    const char* name;
    int mode;
    bool colour;
  } cases[] = {{"colour", 3, true}, {"monochrome", 7, false}, {"black and white", 2, false}};
  for (const auto& c : cases) {
    ColourScreenRig rig(c.mode);
    bool checked = false;
    rig.console.Then([&](TextScreen& s) {
      ExpectPreview(
          s, c.colour, [&](size_t role) { return RoleAttr(c.colour, role); }, c.name);
      checked = true;
    });
    rig.console.Key(keys::kEsc);
    RunColourScreen(rig.inst, rig.ui);
    EXPECT_TRUE(checked) << c.name;
    EXPECT_EQ(rig.inst.screen_record, ColourScreenRig::DistinctRecord()) << c.name;
  }
}

TEST(ColourScreen, BottomPanel) {
  struct Text {
    int row, col;
    const char* text;
    uint8_t attr;
  } texts[] = {
      {19, 1, nullptr, 0x0F},
      {21, 3, "<+> or <-> to", 0x0F},
      {22, 2, "cycle selection", 0x0F},
      {21, 63, "<Esc>  abort", 0x0F},
      {22, 62, "<Enter> select", 0x0F},
      {24, 13, "<Ctrl P> edit pallet        <Ctrl B> toggle blink Off", 0x0F},
      {25, 13, "<Ctrl E> edit this set      <Ctrl I> insert to library", 0x0F},
      {20, 21, "\xD5\xCD", 0x1F},
      {20, 29, "Current color set name", 0x1F},
      {22, 59, "\xBE", 0x1F},
      {21, 21, "\xB3    ", 0x1F},
      {21, 26, "   Your current color set   ", 0x1F},
      {21, 54, "     \xB3", 0x1F},
      {21, 1, "\xB0\xB0", 0x0F},
      {23, 1, nullptr, 0x0F},
      {25, 67, "\xB0\xB0\xB0", 0x0F},
  };
  ColourScreenRig rig;
  rig.inst.main_record[kHighlightedBackgroundOffset] = 0;  // blink word "Off"
  rig.console.Then([&](TextScreen& s) {
    for (const auto& t : texts) {
      // A null text stands for a whole row of 80 fill characters; the length below is then 80 and
      // the colour check covers the row.
      std::string want = t.text ? t.text : std::string(80, '\xB0');
      int len = static_cast<int>(want.size());
      EXPECT_EQ(TextAt(s, t.row, t.col, len), want) << t.row << "," << t.col;
      EXPECT_TRUE(AllAttr(s, Rect{t.row, t.col, t.row, t.col + len - 1}, t.attr))
          << t.row << "," << t.col;
    }
    EXPECT_EQ(s.GetCursorShape(), platform::CursorShape::kHidden);
  });
  rig.console.Key(keys::kEsc);
  RunColourScreen(rig.inst, rig.ui);
}

// Ctrl E, Enter on the first role, Right, Enter, Esc: role 0 of the colour set goes from
// 0x50 to 0x51.
std::vector<Key> ChangeRoleZero() {
  // The first Enter opens the chooser, the second takes the colour, and Esc closes just the role
  // list. The colour screen is still running afterwards, so a script must go on with keys that
  // leave it. On a monochrome display the same keys take byte 0 from 0x20 to 0x21.
  return {CtrlKey('e'), keys::kEnter, keys::kRight, keys::kEnter, keys::kEsc};
}

// Covers the ways out. An unchanged screen leaves without a question; after a change Enter asks
// about saving and Esc about abandoning, and Enter as an answer takes the Y in brackets. Yes has
// opposite effects: it saves the change in the first question and drops it in the second.
TEST(ColourScreen, LeavingWithAndWithoutChanges) {
  struct Case {
    const char* name;
    bool change;
    std::vector<Key> leave;
    bool saved;
    const char* prompt;  // on the status row when the script runs out, or nothing
  } cases[] = {
      {"enter unchanged leaves at once", false, {keys::kEnter}, false, nullptr},
      {"esc unchanged leaves at once", false, {keys::kEsc}, false, nullptr},
      {"enter, yes", true, {keys::kEnter, CharKey('y')}, true, "Save the displayed colors? [Y]"},
      {"enter, default",
       true,
       {keys::kEnter, keys::kEnter},
       true,
       "Save the displayed colors? [Y]"},
      {"enter, no", true, {keys::kEnter, CharKey('n')}, false, "Save the displayed colors? [Y]"},
      {"esc, yes", true, {keys::kEsc, CharKey('Y')}, false, "Abandon your changes? [Y]"},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig;
    if (c.change)
      for (Key k : ChangeRoleZero()) rig.console.Key(k);
    std::string prompt_seen;
    for (size_t i = 0; i < c.leave.size(); ++i) {
      // The question stands on row 25 after the first leaving key and before the answer. Cases
      // with one key have no second round, so prompt_seen stays empty and isn't checked.
      if (i == 1) rig.console.Then([&](TextScreen& s) { prompt_seen = TextAt(s, 25, 1, 40); });
      rig.console.Key(c.leave[i]);
    }
    RunColourScreen(rig.inst, rig.ui);
    EXPECT_EQ(rig.console.Remaining(), 0u) << c.name;
    areas::ScreenRecord want = ColourScreenRig::DistinctRecord();
    if (c.saved) want[23] = 0x51;
    EXPECT_EQ(rig.inst.screen_record, want) << c.name;
    EXPECT_EQ(rig.inst.records_changed, c.saved) << c.name;
    if (c.prompt) {
      EXPECT_EQ(prompt_seen.substr(0, std::string(c.prompt).size()), c.prompt) << c.name;
    }
    // Leaving clears the screen for the menu.
    EXPECT_TRUE(AllAttr(rig.screen, Rect{1, 1, 25, 80}, rig.screen.TextAttr())) << c.name;
    EXPECT_EQ(TextAt(rig.screen, 14, 1, 80), std::string(80, ' ')) << c.name;
  }
}

// The question had covered columns 1 to 25, so both the fill in columns 1 to 12 and the start of
// the hints must be drawn again. The change survives the no, which the Enter and y at the end
// prove by saving it.
TEST(ColourScreen, EscAnsweredNoStaysWithRow25Redrawn) {
  ColourScreenRig rig;
  for (Key k : ChangeRoleZero()) rig.console.Key(k);
  rig.console.Keys({keys::kEsc, CharKey('n')});
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 12), std::string(12, '\xB0'));
    EXPECT_EQ(TextAt(s, 25, 13, 54), "<Ctrl E> edit this set      <Ctrl I> insert to library");
    EXPECT_TRUE(AllAttr(s, Rect{25, 1, 25, 80}, 0x0F));
    // Still the colour screen, with the changed colour in the preview.
    EXPECT_EQ(AttrAt(s, 15, 28), 0x51);
  });
  rig.console.Keys({keys::kEnter, CharKey('y')});
  RunColourScreen(rig.inst, rig.ui);
  EXPECT_EQ(rig.console.Remaining(), 0u);
  EXPECT_EQ(rig.inst.screen_record[23], 0x51);
  EXPECT_TRUE(rig.inst.records_changed);
}

// Ctrl E opens the list and inside it means Up. The keys wrap round, Up from role 0 to 15 and
// sixteen Downs back to 0, but the wheel stops at either end: twenty turns down end on 15. Esc
// must give back the cells below the list, and moving alone isn't a change, so Enter then leaves
// without a question.
TEST(ColourScreen, RoleListMovesAndShowsEachLabelInItsColour) {
  struct Case {
    const char* name;
    std::vector<Key> moves;
    size_t selected;  // 0-based role
  } cases[] = {
      {"none", {}, 0},
      {"up from the first", {keys::kUp}, 15},
      {"ctrl e is up", {CtrlKey('e')}, 15},
      {"up then down", {keys::kUp, keys::kDown}, 0},
      {"ctrl x is down", {CtrlKey('x'), CtrlKey('x')}, 2},
      {"down sixteen times", std::vector<Key>(16, keys::kDown), 0},
      {"down fifteen times", std::vector<Key>(15, keys::kDown), 15},
      {"ignored keys", {keys::kRight, keys::kLeft, keys::kF1, CharKey('q'), keys::kPgDn}, 0},
      {"the wheel moves down", {keys::kWheelDown, keys::kWheelDown}, 2},
      {"the wheel moves back up",
       {keys::kWheelDown, keys::kWheelDown, keys::kWheelDown, keys::kWheelUp},
       2},
      {"the wheel stops at the first role", {keys::kWheelUp}, 0},
      {"the wheel stops at the last role", std::vector<Key>(20, keys::kWheelDown), 15},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig;
    std::vector<platform::Cell> before;
    rig.console.Then([&](TextScreen& s) { before = s.Save(Rect{1, 1, 25, 80}).cells; });
    rig.console.Key(CtrlKey('e'));
    for (Key k : c.moves) rig.console.Key(k);
    rig.console.Then([&](TextScreen& s) {
      // The frame runs from column 2 to 26: 1 + 8 + 6 + 9 + 1 = 25 columns. Below it role r has
      // row 8 + r, with the pointer in column 3 and the label, padded to 22, in columns 4 to 25.
      EXPECT_EQ(TextAt(s, 7, 2, 25),
                "\xD5" + std::string(8, '\xCD') + "Colors" + std::string(9, '\xCD') + "\xB8")
          << c.name;
      EXPECT_EQ(TextAt(s, 24, 2, 1), "\xD4") << c.name;
      for (size_t r = 0; r < 16; ++r) {
        int row = 8 + static_cast<int>(r);
        EXPECT_EQ(CharAt(s, row, 3), r == c.selected ? 0x10 : ' ') << c.name << " role " << r;
        EXPECT_EQ(AttrAt(s, row, 3), RoleAttr(true, 5)) << c.name << " role " << r;
        std::string label(kRoleLabels[r]);
        label.resize(22, ' ');
        EXPECT_EQ(TextAt(s, row, 4, 22), label) << c.name;
        EXPECT_TRUE(AllAttr(s, Rect{row, 4, row, 25}, RoleAttr(true, r))) << c.name;
      }
    });
    rig.console.Key(keys::kEsc);
    rig.console.Then([&](TextScreen& s) {
      EXPECT_EQ(s.Save(Rect{1, 1, 25, 80}).cells, before) << c.name << ": cells not restored";
    });
    rig.console.Key(keys::kEnter);
    RunColourScreen(rig.inst, rig.ui);
    EXPECT_EQ(rig.console.Remaining(), 0u) << c.name;
    EXPECT_FALSE(rig.inst.records_changed) << c.name;
  }
}

// The background is the high half of the attribute and moves by rows, the foreground is the low
// half and moves by columns. Each half wraps by itself: Right on 0x3F gives 0x30 and doesn't carry
// into 0x40. The blink bit is treated as part of the background, so 0x9F goes Up to 0x8F and Left
// to 0x8E. The scripts are played twice, ended with Enter and with Esc, and Esc must bring the
// start colour back.
TEST(ColourScreen, ChooserMovesAndWraps) {
  struct Case {
    const char* name;
    uint8_t start;
    std::vector<Key> moves;
    uint8_t chosen;
  } cases[] = {
      {"up on background 0", 0x0F, {keys::kUp}, 0xFF},
      {"down on background 15", 0xF0, {keys::kDown}, 0x00},
      {"left on foreground 0", 0x30, {keys::kLeft}, 0x3F},
      {"right on foreground 15", 0x3F, {keys::kRight}, 0x30},
      {"blink bit kept as background", 0x9F, {keys::kUp, keys::kLeft}, 0x8E},
      {"control letters", 0x12, {CtrlKey('d'), CtrlKey('d'), CtrlKey('x')}, 0x24},
      {"f1 does nothing", 0x12, {keys::kF1}, 0x12},
      {"there and back", 0x77, {keys::kUp, keys::kDown, keys::kLeft, keys::kRight}, 0x77},
  };
  for (bool keep : {true, false}) {
    for (const auto& c : cases) {
      std::string label = std::string(c.name) + (keep ? ", enter" : ", esc");
      ColourScreenRig rig;
      // Role 4 of the colour set is byte 23 + 4 = 27, and its line in the list is row 8 + 4 = 12,
      // reached with four Downs.
      rig.inst.screen_record[23 + 4] = c.start;  // role 4, the fifth line
      rig.console.Keys(
          {CtrlKey('e'), keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
      for (Key k : c.moves) rig.console.Key(k);
      rig.console.Then([&](TextScreen& s) {
        // The role's line shows the colour under the chooser's cursor.
        EXPECT_TRUE(AllAttr(s, Rect{12, 4, 12, 25}, c.chosen)) << label;
        // The chooser's grid starts at row 6, column 32, so 0x8E is at row 14, column 46.
        int row = 6 + c.chosen / 16, col = 32 + c.chosen % 16;
        EXPECT_EQ(CharAt(s, row, col), 0x0F) << label;
        EXPECT_EQ(AttrAt(s, row, col), c.chosen) << label;
        int srow = 6 + c.start / 16, scol = 32 + c.start % 16;
        // The start colour keeps a mark of its own, but the cursor covers it while both are on the
        // same cell.
        if (c.chosen != c.start) {
          EXPECT_EQ(CharAt(s, srow, scol), 0xFE) << label;
          EXPECT_EQ(AttrAt(s, srow, scol), c.start) << label;
        }
      });
      rig.console.Key(keep ? keys::kEnter : keys::kEsc);
      rig.console.Then([&](TextScreen& s) {
        EXPECT_TRUE(AllAttr(s, Rect{12, 4, 12, 25}, keep ? c.chosen : c.start)) << label;
      });
      rig.console.Key(keys::kEsc);  // the role list
      bool changed = keep && c.chosen != c.start;
      rig.console.Key(keys::kEnter);
      if (changed) rig.console.Key(CharKey('y'));
      RunColourScreen(rig.inst, rig.ui);
      // A change asks the question; no change leaves at once (another key would be missing).
      EXPECT_EQ(rig.console.Remaining(), 0u) << label;
      EXPECT_EQ(rig.inst.records_changed, changed) << label;
      EXPECT_EQ(rig.inst.screen_record[27], keep ? c.chosen : c.start) << label;
    }
  }
}

TEST(ColourScreen, ChooserGrid) {
  ColourScreenRig rig;
  rig.console.Keys({CtrlKey('e'), keys::kEnter});
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 5, 31, 18),
              "\xD5" + std::string(4, '\xCD') + "Choices" + std::string(5, '\xCD') + "\xB8");
    EXPECT_EQ(TextAt(s, 22, 31, 1), "\xD4");
    EXPECT_EQ(TextAt(s, 22, 48, 1), "\xBE");
    for (int b = 0; b < 16; ++b)
      for (int f = 0; f < 16; ++f) {
        auto a = static_cast<uint8_t>(b * 16 + f);
        EXPECT_EQ(CharAt(s, 6 + b, 32 + f), a == 0x50 ? 0x0F : 0x07) << int(a);
        EXPECT_EQ(AttrAt(s, 6 + b, 32 + f), a) << int(a);
      }
  });
  rig.console.Keys({keys::kEsc, keys::kEsc, keys::kEsc});
  RunColourScreen(rig.inst, rig.ui);
  EXPECT_EQ(rig.console.Remaining(), 0u);
}

// The edit has to land in byte 0; comparing the whole record shows that byte 23, role 0 of the
// colour set, kept its value.
TEST(ColourScreen, MonochromeDisplayEditsTheMonochromeSet) {
  ColourScreenRig rig(7, DisplayClass::kMono);
  for (Key k : ChangeRoleZero()) rig.console.Key(k);
  rig.console.Then([](TextScreen& s) { EXPECT_EQ(AttrAt(s, 15, 28), 0x21); });
  rig.console.Keys({keys::kEnter, CharKey('y')});
  RunColourScreen(rig.inst, rig.ui);
  areas::ScreenRecord want = ColourScreenRig::DistinctRecord();
  want[0] = 0x21;
  EXPECT_EQ(rig.inst.screen_record, want);
}

TEST(ColourScreen, CtrlBTwice) {
  ColourScreenRig rig;
  rig.inst.main_record[kHighlightedBackgroundOffset] = 0;
  // Queues a check and doesn't run it. The callback is called after this helper has returned, so
  // it holds the three arguments by value; references to them would dangle.
  auto expect = [&](uint8_t option, bool blink, const char* word) {
    rig.console.Then([&rig, option, blink, word](TextScreen& s) {
      EXPECT_EQ(rig.inst.main_record[kHighlightedBackgroundOffset], option);
      EXPECT_EQ(s.Blink(), blink);
      // " On" has a leading blank to make it as wide as "Off", so one word fully overwrites the
      // other: 22 + 3 = 25 columns, 41 to 65, and column 66 is fill again.
      EXPECT_EQ(TextAt(s, 24, 41, 25), std::string("<Ctrl B> toggle blink ") + word);
      EXPECT_TRUE(AllAttr(s, Rect{24, 41, 24, 65}, 0x0F));
      EXPECT_EQ(TextAt(s, 24, 66, 1), "\xB0");
    });
  };
  expect(0, true, "Off");
  rig.console.Key(CtrlKey('b'));
  expect(1, false, " On");
  rig.console.Key(CtrlKey('b'));
  expect(0, true, "Off");
  rig.console.Key(CtrlKey('b'));
  // Left on with Esc: the option stays, and "Quit" will offer to write it.
  rig.console.Key(keys::kEsc);
  RunColourScreen(rig.inst, rig.ui);
  EXPECT_EQ(rig.console.Remaining(), 0u);
  EXPECT_EQ(rig.inst.main_record[kHighlightedBackgroundOffset], 1);
  EXPECT_TRUE(rig.inst.records_changed);
  EXPECT_TRUE(rig.screen.Blink());  // back to blinking for the installer's own screens
}

// Option 1 turns blinking off in colour mode, which frees the blink bit for bright backgrounds. In
// mode 7 the option is shown in the panel but not applied. After leaving, blinking is on in the
// three cases, whatever the option was.
TEST(ColourScreen, BlinkOnEntryAndLeaving) {
  struct Case {
    const char* name;
    int mode;
    uint8_t option;
    bool blink_inside;
  } cases[] = {
      {"colour, highlighted", 3, 1, false},
      {"colour, blinking", 3, 0, true},
      {"monochrome, highlighted", 7, 1, true},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig(c.mode);
    rig.inst.main_record[kHighlightedBackgroundOffset] = c.option;
    rig.console.Then([&](TextScreen& s) {
      EXPECT_EQ(s.Blink(), c.blink_inside) << c.name;
      EXPECT_EQ(TextAt(s, 24, 41, 25),
                std::string("<Ctrl B> toggle blink ") + (c.option ? " On" : "Off"))
          << c.name;
    });
    rig.console.Key(keys::kEsc);
    RunColourScreen(rig.inst, rig.ui);
    EXPECT_TRUE(rig.screen.Blink()) << c.name;
  }
}

// A palette is loaded when the custom flag is set and the display is VGA, EGA or MCGA: once on
// entry and once on leaving, when the standard palette comes back. The CGA and monochrome displays
// get no load even with the flag set.
TEST(ColourScreen, PaletteLoadsOnlyWhenInUse) {
  struct Case {
    const char* name;
    int mode;
    DisplayClass display;
    uint8_t custom;
    int loads;
  } cases[] = {
      {"vga, custom", 3, DisplayClass::kVga, 1, 2},
      {"ega, custom", 3, DisplayClass::kEga, 1, 2},
      {"mcga, custom", 3, DisplayClass::kMcga, 1, 2},
      {"vga, standard", 3, DisplayClass::kVga, 0, 0},
      {"cga, custom", 3, DisplayClass::kCga, 1, 0},
      {"mono, custom", 7, DisplayClass::kMono, 1, 0},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig(c.mode, c.display);
    rig.inst.main_record[kCustomPaletteOffset] = c.custom;
    TextScreen::Palette inside{};
    rig.console.Then([&](TextScreen& s) { inside = s.GetPalette(); });
    rig.console.Key(keys::kEsc);
    RunColourScreen(rig.inst, rig.ui);
    EXPECT_EQ(rig.screen.PaletteLoads(), c.loads) << c.name;
    if (c.loads > 0) {
      EXPECT_EQ(inside, PalettePart(rig.inst.screen_record)) << c.name;
    }
    EXPECT_EQ(rig.screen.GetPalette(), TextScreen::StandardPalette()) << c.name;
  }
}

}  // namespace
}  // namespace vxq::colours
