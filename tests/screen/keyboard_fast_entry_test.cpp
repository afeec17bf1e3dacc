// The fast entry: every listed command's two sequences asked in turn, as scrolling lines.
#include <gtest/gtest.h>

#include "keyboard/key_editor.h"
#include "platform/scripted_console.h"
#include "support/key_editor_rig.h"
#include "support/screen_text.h"

namespace vxq::keyboard {
namespace {

using platform::CharKey;
using platform::CtrlKey;
namespace keys = platform::keys;
using testing::AttrAt;
using testing::TextAt;

struct Rig : testing::KeyEditorRig {
  Rig() {
    kbd.SetTextColours(kbd.Attr().frame);
    kbd.ClearScreen();
    working[0].primary.sequence = std::string("\0\x4B", 2);
    working[0].secondary.sequence = "\x13";
    working[1].primary.sequence = std::string("\0\x4D", 2);
    working[1].secondary.sequence = "\x04";
    defaults = working;
    DrawHeader(kbd);
    screen.SetCursor(4, 1);
  }
};

TEST(FastEntry, KeepRetypeAndEscape) {
  Rig rig;
  const KbdAttributes a = rig.kbd.Attr();
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 4, 1, 80), std::string(80, ' '));
    EXPECT_EQ(TextAt(s, 5, 1, 31), "Press <Enter> to accept default");
    EXPECT_EQ(TextAt(s, 7, 1, 63),
              "Press <Bksp> to back up one keystroke, C to Clear, R to Restore");
    EXPECT_EQ(TextAt(s, 10, 1, 56), "Random access editing is available when you are finished");
    EXPECT_EQ(TextAt(s, 12, 1, 58), "Character left            ( Primary ): <Lft>              ");
    EXPECT_EQ(AttrAt(s, 12, 59), a.edit);
    EXPECT_EQ(AttrAt(s, 12, 79), a.edit);
    EXPECT_EQ(TextAt(s, 1, 70, 7), "Command");
  });
  rig.con.Key(keys::kEnter);  // keeps <Lft>
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(AttrAt(s, 12, 59), a.normal);
    EXPECT_EQ(TextAt(s, 13, 1, 58), "Character left            (Secondary): <CtrlS>            ");
  });
  rig.con.Keys({CtrlKey('s'), keys::kEnter});  // the same sequence typed again
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 13, 59, 21), "<CtrlS>              ");
    EXPECT_EQ(AttrAt(s, 13, 59), a.changed);
  });
  rig.con.Keys({CtrlKey('a'), keys::kEsc});  // Character right, primary: kept, pass ends
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 16, 1, 45), "Press a key to invoke full screen key editor ");
    EXPECT_EQ(TextAt(s, 15, 1, 80), std::string(80, ' '));
    EXPECT_EQ(TextAt(s, 1, 70, 7), std::string(7, '\xCD'));
  });
  rig.con.Key(keys::kF1);
  rig.editor.FastEntry();
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_FALSE(rig.working[0].primary.changed);
  EXPECT_EQ(rig.working[0].primary.sequence, std::string("\0\x4B", 2));
  EXPECT_TRUE(rig.working[0].secondary.changed);
  EXPECT_EQ(rig.working[0].secondary.sequence, "\x13");
  EXPECT_TRUE(rig.working[1].primary.changed);
  EXPECT_EQ(rig.working[1].primary.sequence, "\x01");
  EXPECT_FALSE(rig.working[1].secondary.changed);  // skipped by Esc
  EXPECT_EQ(rig.working[1].secondary.sequence, "\x04");
}

TEST(FastEntry, NoWayToClearAndTheIndicatorStaysOnRowOne) {
  Rig rig;
  rig.working[0].primary.conflict = true;
  // C and Backspace on the empty field leave it empty: the old sequence stays.
  rig.con.Keys({CharKey('c'), keys::kBackspace, keys::kEnter});
  rig.con.Then([&](platform::TextScreen&) {
    EXPECT_EQ(rig.working[0].primary.sequence, std::string("\0\x4B", 2));
    EXPECT_TRUE(rig.working[0].primary.conflict);
  });
  // Thirty more commands: the lines scroll the whole window.
  for (int i = 0; i < 59; ++i) rig.con.Key(keys::kEnter);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(TextAt(s, 1, 70, 7), "Command");
    EXPECT_EQ(AttrAt(s, 1, 70), rig.kbd.Attr().normal);
  });
  rig.con.Keys({CtrlKey('b'), keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 24, 59, 7), "<CtrlB>");
    EXPECT_EQ(AttrAt(s, 24, 59), rig.kbd.Attr().changed);
  });
  rig.con.Key(keys::kEsc);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 45), "Press a key to invoke full screen key editor ");
  });
  rig.con.Key(keys::kEnter);
  rig.editor.FastEntry();
  // The 31st command shown, in display-list order (a separator skipped on the way).
  int pos = 0, commands = 0;
  while (commands < 31) commands += kDisplayList[pos++] != kSeparator;
  const uint8_t code = kDisplayList[pos - 1];
  EXPECT_EQ(rig.working[code].primary.sequence, "\x02");
  EXPECT_TRUE(rig.working[code].primary.changed);
}

TEST(FastEntry, LineFillingTheRowPutsTheFieldOnTheNextRow) {
  Rig rig;
  // Five control keys and Esc: a 40-character text, so the asked line is exactly 80 wide
  // and the teletype output has moved on to the next row.
  rig.working[0].primary.sequence = "\x01\x02\x03\x04\x05\x1B";
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 12, 40, 41), "<CtrlA><CtrlB><CtrlC><CtrlD><CtrlE><Esc> ");
    EXPECT_EQ(s.CursorRow(), 13);
    EXPECT_EQ(s.CursorCol(), 1);
    EXPECT_EQ(AttrAt(s, 13, 1), rig.kbd.Attr().edit);
    EXPECT_EQ(AttrAt(s, 13, 21), rig.kbd.Attr().edit);
  });
  rig.con.Key(CtrlKey('q'));
  rig.con.Then([&](platform::TextScreen& s) { EXPECT_EQ(TextAt(s, 13, 1, 7), "<CtrlQ>"); });
  rig.con.Keys({keys::kEnter, keys::kEsc, keys::kEnter});
  rig.editor.FastEntry();
  EXPECT_EQ(rig.working[0].primary.sequence, "\x11");
}

// A current sequence of 30 characters puts the field's start at column 71: its 21 columns
// run 71 to 80 and go on at columns 1 to 11 of the next row, as the screen writer draws.
const std::string kThreeCtrlPgDn("\0\x76\0\x76\0\x76", 6);

TEST(FastEntry, AFieldPastColumnEightyGoesOnAtTheStartOfTheNextRow) {
  Rig rig;
  const KbdAttributes a = rig.kbd.Attr();
  rig.working[0].primary.sequence = kThreeCtrlPgDn;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 12, 40, 31), "<CtrlPgDn><CtrlPgDn><CtrlPgDn> ");
    for (int col = 71; col <= 80; ++col) EXPECT_EQ(AttrAt(s, 12, col), a.edit) << col;
    for (int col = 1; col <= 11; ++col) EXPECT_EQ(AttrAt(s, 13, col), a.edit) << col;
    EXPECT_NE(AttrAt(s, 13, 12), a.edit);
    EXPECT_EQ(s.CursorRow(), 12);
    EXPECT_EQ(s.CursorCol(), 71);
  });
  rig.con.Keys({CtrlKey('a'), CtrlKey('b')}).Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 12, 71, 10), "<CtrlA><Ct");
    EXPECT_EQ(TextAt(s, 13, 1, 11), "rlB>       ");
    EXPECT_EQ(s.CursorRow(), 13);
    EXPECT_EQ(s.CursorCol(), 5);
  });
  // The field filled: the cursor stands on the column after it.
  rig.con.Keys({CtrlKey('c'), CtrlKey('d')}).Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 13, 1, 11), "rlB><CtrlC>");
    EXPECT_EQ(s.CursorRow(), 13);
    EXPECT_EQ(s.CursorCol(), 12);
  });
  // The next line comes below the field's second row.
  rig.con.Key(keys::kEnter).Then([&](platform::TextScreen& s) {
    EXPECT_EQ(AttrAt(s, 12, 71), a.changed);
    EXPECT_EQ(AttrAt(s, 13, 11), a.changed);
    EXPECT_EQ(TextAt(s, 14, 1, 39), "Character left            (Secondary): ");
  });
  rig.con.Keys({keys::kEsc, keys::kEnter});
  rig.editor.FastEntry();
  EXPECT_EQ(rig.working[0].primary.sequence, "\x01\x02\x03\x04");
}

TEST(FastEntry, OnTheLastRowTheLinesScrollToMakeRoomForTheFieldsSecondRow) {
  Rig rig;
  const KbdAttributes a = rig.kbd.Attr();
  rig.working[0].primary.sequence = kThreeCtrlPgDn;
  rig.screen.SetCursor(17, 1);  // the first command's line falls on row 25
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 24, 1, 70),
              "Character left            ( Primary ): <CtrlPgDn><CtrlPgDn><CtrlPgDn> ");
    EXPECT_EQ(TextAt(s, 17, 1, 31), "Press <Enter> to accept default");  // up one row
    EXPECT_EQ(AttrAt(s, 24, 71), a.edit);
    EXPECT_EQ(AttrAt(s, 25, 11), a.edit);
    EXPECT_EQ(s.CursorRow(), 24);
    EXPECT_EQ(s.CursorCol(), 71);
  });
  rig.con.Key(keys::kEnter).Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 39), "Character left            (Secondary): ");
  });
  rig.con.Keys({keys::kEsc, keys::kEnter});
  rig.editor.FastEntry();
  EXPECT_EQ(rig.working[0].primary.sequence, kThreeCtrlPgDn);
}

}  // namespace
}  // namespace vxq::keyboard
