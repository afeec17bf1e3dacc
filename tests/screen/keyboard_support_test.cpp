// The keyboard installation's own screen routines and prompts.
#include <gtest/gtest.h>

#include "keyboard/kbd_prompts.h"
#include "keyboard/kbd_screen.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "support/screen_text.h"

namespace vxq::keyboard {
namespace {

using platform::CharKey;
using platform::CtrlKey;
namespace keys = platform::keys;
using testing::AttrAt;
using testing::TextAt;

// Each case starts a fresh screen in one mode and display class, and checks which attribute set
// and final video mode Init settles on.
TEST(KbdScreenInit, AttributesByVideoMode) {
  struct Case {
    int mode;
    platform::DisplayClass cls;
    int mode_after;
    KbdAttributes attr;
    bool snow;
  };
  // The first two rows differ only in display class, so snow checking follows the CGA class and
  // not mode 3. The 40-column modes move to their 80-column partners, 0 to 2 and 1 to 3, and keep
  // their black-and-white or colour set.
  const Case cases[] = {
      {3, platform::DisplayClass::kVga, 3, kColourAttributes, false},
      {3, platform::DisplayClass::kCga, 3, kColourAttributes, true},
      {7, platform::DisplayClass::kMono, 7, kMonoAttributes, false},
      {2, platform::DisplayClass::kVga, 2, kMonoAttributes, false},  // black-and-white
      {0, platform::DisplayClass::kVga, 2, kMonoAttributes, false},  // 40 columns
      {1, platform::DisplayClass::kEga, 3, kColourAttributes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    platform::TextScreen screen(25, c.mode, c.cls);
    KbdScreen kbd(screen);
    kbd.Init();
    EXPECT_EQ(screen.VideoMode(), c.mode_after);
    const KbdAttributes& a = kbd.Attr();
    EXPECT_EQ(std::vector<int>({a.normal, a.frame, a.changed, a.edit, a.conflict}),
              std::vector<int>(
                  {c.attr.normal, c.attr.frame, c.attr.changed, c.attr.edit, c.attr.conflict}));
    EXPECT_EQ(kbd.SnowCheck(), c.snow);
  }
  // The loop compares against these same constants and would still pass if one were edited, so a
  // few values are pinned as literals.
  EXPECT_EQ(kColourAttributes.normal, 0x17);
  EXPECT_EQ(kColourAttributes.conflict, 0x4F);
  EXPECT_EQ(kMonoAttributes.edit, 0x70);
}

TEST(KbdScreenWrites, RowClearCentredLineAndFields) {
  platform::TextScreen screen;
  KbdScreen kbd(screen);
  // A screen full of x shows exactly which cells each routine touches.
  screen.Fill(platform::Rect{1, 1, 25, 80}, 'x', 0x07);
  // The column comes before the row here, unlike WriteAt. Clearing from column 75 blanks six
  // cells, 75 to 80, and leaves the x in column 74.
  kbd.ClearRow(75, 3, 0x1F);
  EXPECT_EQ(TextAt(screen, 3, 74, 7), "x      ");
  EXPECT_EQ(AttrAt(screen, 3, 75), 0x1F);
  EXPECT_EQ(AttrAt(screen, 3, 74), 0x07);
  kbd.CentredLine(5, 0x2E, "abcde");  // 41 - 5 div 2 = column 39
  EXPECT_EQ(TextAt(screen, 5, 1, 80), std::string(38, ' ') + "abcde" + std::string(37, ' '));
  EXPECT_TRUE(testing::AllAttr(screen, platform::Rect{5, 1, 5, 80}, 0x2E));
  kbd.WriteAt("ab", 6, 80, 0x1F);  // on at the start of the next row, as in video memory
  EXPECT_EQ(TextAt(screen, 6, 80, 1), "a");
  EXPECT_EQ(TextAt(screen, 7, 1, 2), "bx");
  EXPECT_EQ(AttrAt(screen, 7, 1), 0x1F);
  // Only the y fits, in column 80; the z is dropped and the row stays in place, with its x still
  // in column 79.
  kbd.WriteAt("yz", 25, 80, 0x1F);  // past the last row nothing shows
  EXPECT_EQ(TextAt(screen, 25, 79, 2), "xy");
  kbd.PlaceCursor(6, 81);
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorCol(), 1);

  // An odd spare cell goes to the right: 7 - 2 leaves 5, split as 2 and 3. Text as wide as the
  // field or wider comes back whole, neither padded nor cut.
  EXPECT_EQ(CentredField("ab", '-', 7), "--ab---");
  EXPECT_EQ(CentredField("abc", '-', 8), "--abc---");
  EXPECT_EQ(CentredField("abcdef", '-', 6), "abcdef");
  EXPECT_EQ(CentredField("abcdefgh", '-', 6), "abcdefgh");
  EXPECT_EQ(CentredField(" Installing: VX.EXE ", '=', 80).find(' '), 30u);  // column 31
  EXPECT_EQ(RightPad("ab", 5), "ab   ");
  EXPECT_EQ(RightPad("abcdef", 5), "abcdef");
  // The padded width stops at 80, one screen row, even when 100 is asked for.
  EXPECT_EQ(RightPad("x", 100).size(), 80u);
}

TEST(KbdFatalError, RestoresTheNormalScreenThenEnds) {
  platform::TextScreen screen;
  KbdScreen kbd(screen);
  kbd.Init();
  kbd.SetTextColours(0x1F);
  screen.Fill(platform::Rect{1, 1, 25, 80}, 'x', 0x1F);
  try {
    FatalError(kbd, "Unable to locate keyboard installation area");
    // Reached only if FatalError returns; it has to leave by throwing.
    FAIL();
  } catch (const platform::FatalExit& e) {
    EXPECT_EQ(e.line, "Unable to locate keyboard installation area");
    EXPECT_TRUE(e.blank_line_first);
    EXPECT_EQ(e.exit_code, 1);
  }
  EXPECT_TRUE(testing::AllAttr(screen, platform::Rect{1, 1, 25, 80}, 0x07));
  EXPECT_EQ(TextAt(screen, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.TextAttr(), 0x07);
}

// Members are built in declaration order, and each later one takes references to earlier ones, so
// the screen must stay first and the prompts last.
struct PromptRig {
  platform::TextScreen screen;
  platform::ScriptedConsole con{screen};
  KbdScreen kbd{screen};
  KbdPrompts prompts{kbd, con};
  PromptRig() { kbd.Init(); }
};

TEST(KbdYesNo, EnterTakesTheDefaultOtherKeysIgnored) {
  struct Case {
    const char* name;
    std::vector<platform::Key> keys;
    char def;
    bool yes;
    char echo;
  };
  // Where a letter answers, the default is the opposite one, so the result cannot have come from
  // the default.
  const Case cases[] = {
      {"enter_default_n", {keys::kEnter}, 'N', false, 'N'},
      {"enter_default_y", {keys::kEnter}, 'Y', true, 'Y'},
      {"lower_y", {CharKey('y')}, 'N', true, 'Y'},
      {"arrow_and_function_key_ignored",
       {keys::kUp, keys::kF1, CharKey('x'), CharKey('n')},
       'Y',
       false,
       'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptRig rig;
    for (auto k : c.keys) rig.con.Key(k);
    rig.screen.SetCursor(3, 1);
    EXPECT_EQ(rig.prompts.YesNo("Perform fast entry of fully reconfigured keyboard?", c.def),
              c.yes);
    // Nothing left in the script means the ignored keys were read and dropped.
    EXPECT_EQ(rig.con.Remaining(), 0u);
    std::string want =
        std::string("Perform fast entry of fully reconfigured keyboard? (Y/N/<Enter> for ") +
        c.def + ") " + c.echo;
    EXPECT_EQ(TextAt(rig.screen, 3, 1, static_cast<int>(want.size())), want);
    EXPECT_EQ(rig.screen.CursorRow(), 4);
    EXPECT_EQ(rig.screen.CursorCol(), 1);
  }
}

TEST(KbdChoice, OnlyTheLettersAnswerExtendedKeysIgnored) {
  PromptRig rig;
  // Code 87 is also the letter W, one of the two answers, so getting Q shows that an extended key
  // is not mistaken for its letter. Enter picks nothing here, unlike in YesNo.
  rig.con.Keys(
      {keys::kPgDn, platform::ExtKey(87) /* Shift F4 */, CharKey('x'), keys::kEnter, CharKey('q')});
  rig.screen.SetCursor(1, 1);
  EXPECT_EQ(rig.prompts.Choice("Pick: ", "WQ"), 'Q');
  EXPECT_EQ(TextAt(rig.screen, 1, 1, 8), "Pick:   ");  // nothing echoed
}

TEST(KbdNavigationKey, MapsArrowsIgnoresOtherExtendedKeys) {
  PromptRig rig;
  rig.con.Keys({keys::kIns, keys::kF1 + 0x0800 /* F9 */, keys::kLeft, keys::kRight, keys::kUp,
                keys::kDown, keys::kHome, keys::kPgUp, keys::kPgDn, keys::kEnd, CtrlKey('e'),
                CtrlKey('c'), CharKey('r'), CharKey('c'), CharKey('x'), keys::kEsc, keys::kEnter,
                keys::kMouseLeft, CtrlKey('a')});
  std::vector<int> got;
  // Nineteen keys give fifteen results, because Ins, F9, x and the mouse button are skipped inside
  // the call. Arrows share values with control keys: Up and Ctrl-E both give 5, PgDn and Ctrl-C
  // both give 3.
  for (int i = 0; i < 15; ++i) got.push_back(rig.prompts.NavigationKey());
  EXPECT_EQ(got, (std::vector<int>{19, 4, 5, 24, 20, 18, 3, 2, 5, 3, 'R', 'C', 27, 13, 1}));
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

// F1 and the wheel have codes of their own in the editor's navigation; as an answer to "press
// a key" the wheel counts for nothing.
TEST(KbdNavigationKey, F1AndTheWheelHaveCodesAndTheWheelAnswersNoPrompt) {
  PromptRig rig;
  rig.con.Keys({keys::kF1, keys::kWheelUp, keys::kWheelDown});
  std::vector<int> got;
  for (int i = 0; i < 3; ++i) got.push_back(rig.prompts.NavigationKey());
  EXPECT_EQ(got, (std::vector<int>{nav::kHelp, nav::kWheelUp, nav::kWheelDown}));
  rig.con.Keys({keys::kWheelDown, keys::kWheelUp, keys::kPgDn});
  // ReadKey passes over both wheel events and returns the key's own code, where NavigationKey
  // would turn PgDn into 3.
  EXPECT_EQ(rig.prompts.ReadKey(), keys::kPgDn);
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

}  // namespace
}  // namespace vxq::keyboard
