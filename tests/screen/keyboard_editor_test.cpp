// The full screen key editor: layout, moving, paging, editing slots and restoring defaults.
#include <gtest/gtest.h>

#include "fixtures/keyboard_fixture.h"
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
  KbdAttributes a;
  Rig() {
    a = kbd.Attr();
    for (const auto& k : fixtures::DemoKeyAssignments()) {
      working[k.code].primary.sequence = k.primary;
      working[k.code].secondary.sequence = k.secondary;
    }
    defaults = working;
    DrawHeader(kbd);
  }
  // Position, top and row of the editor at this point of the script.
  void Expect(int pos, int top, int row, bool secondary) {
    con.Then([this, pos, top, row, secondary](platform::TextScreen& s) {
      EXPECT_EQ(editor.Position(), pos);
      EXPECT_EQ(editor.Top(), top);
      EXPECT_EQ(editor.Row(), row);
      EXPECT_EQ(editor.OnSecondary(), secondary);
      EXPECT_EQ(s.CursorRow(), row);
      EXPECT_EQ(s.CursorCol(), secondary ? 57 : 31);
    });
  }
};

std::string Name(int pos) { return std::string(CommandName(kDisplayList[pos - 1])); }
// The start of a row, as long as the name of the entry at pos.
std::string Head(const platform::TextScreen& s, int row, int pos) {
  return TextAt(s, row, 1, static_cast<int>(Name(pos).size()));
}

TEST(FullScreenEditor, LayoutOnEntry) {
  Rig rig;
  rig.con.Key(keys::kEsc);
  rig.editor.FullScreen();
  const platform::TextScreen& s = rig.screen;
  EXPECT_EQ(TextAt(s, 1, 1, 80),
            std::string(30, '\xCD') + " Installing: VX.EXE " + std::string(30, '\xCD'));
  EXPECT_EQ(TextAt(s, 2, 8, 67),
            "\x18-\x19-scroll  PgUp-PgDn-page  \x11\xD9-modify  R-restore defaults  ESC-exit");
  EXPECT_EQ(AttrAt(s, 2, 1), rig.a.frame);
  EXPECT_EQ(TextAt(s, 3, 1, 80), std::string(80, '\xCD'));
  EXPECT_EQ(TextAt(s, 4, 1, 80), "Character left" + std::string(13, ' ') + "P: " + "<Lft>" +
                                     std::string(17, ' ') + " S: " + "<CtrlS>" +
                                     std::string(16, ' ') + " ");
  EXPECT_EQ(AttrAt(s, 4, 1), rig.a.frame);
  EXPECT_EQ(AttrAt(s, 4, 28), rig.a.frame);
  EXPECT_EQ(AttrAt(s, 4, 31), rig.a.normal);
  EXPECT_EQ(AttrAt(s, 4, 52), rig.a.normal);
  EXPECT_EQ(AttrAt(s, 4, 53), rig.a.frame);
  EXPECT_EQ(AttrAt(s, 4, 79), rig.a.normal);
  EXPECT_EQ(TextAt(s, 20, 1, 80), std::string(80, '\xC4'));  // position 17: the first separator
  EXPECT_EQ(TextAt(s, 21, 1, 10), "Go to line");
  EXPECT_EQ(TextAt(s, 25, 1, 26), Name(22) + std::string(26 - Name(22).size(), ' '));
}

TEST(FullScreenEditor, HomeEndAndPaging) {
  Rig rig;
  rig.Expect(1, 1, 4, false);
  rig.con.Key(keys::kEnd);
  rig.Expect(242, 221, 25, true);
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 17), "Flush undo buffer");
    EXPECT_EQ(Head(s, 4, 221), Name(221));
  });
  rig.con.Key(keys::kEnd).Key(keys::kPgDn).Key(keys::kDown);
  rig.Expect(242, 221, 25, true);
  rig.con.Key(keys::kPgUp);  // 21 steps, all within the page
  rig.Expect(221, 221, 4, true);
  rig.con.Key(CtrlKey('r'));  // Ctrl R pages too
  rig.Expect(200, 200, 4, true);
  rig.con.Then([](platform::TextScreen& s) { EXPECT_EQ(Head(s, 4, 200), Name(200)); });
  rig.con.Key(keys::kHome);
  rig.Expect(1, 1, 4, false);
  rig.con.Key(keys::kRight).Key(keys::kHome);  // at position 1 Home changes nothing
  rig.Expect(1, 1, 4, true);
  rig.con.Key(keys::kPgUp).Key(keys::kUp);
  rig.Expect(1, 1, 4, true);
  rig.con.Key(keys::kLeft).Key(keys::kPgDn);
  rig.Expect(22, 1, 25, false);
  rig.con.Key(CtrlKey('c'));
  rig.Expect(43, 22, 25, false);
  rig.con.Then([](platform::TextScreen& s) { EXPECT_EQ(Head(s, 4, 22), Name(22)); });
  rig.con.Key(keys::kEsc);
  rig.editor.FullScreen();
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

// A notch of the wheel is three steps of the arrow keys, and it stops at both ends.
TEST(FullScreenEditor, TheWheelMovesThreeCommands) {
  Rig rig;
  rig.con.Key(keys::kWheelDown);
  rig.Expect(4, 1, 7, false);
  rig.con.Key(keys::kWheelUp).Key(keys::kWheelUp);
  rig.Expect(1, 1, 4, false);
  rig.con.Key(keys::kPgDn).Key(keys::kWheelDown);  // from the bottom row the rows move up
  rig.Expect(25, 4, 25, false);
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(Head(s, 4, 4), Name(4));
    EXPECT_EQ(Head(s, 25, 25), Name(25));
  });
  rig.con.Key(keys::kEnd).Key(keys::kWheelDown);
  rig.Expect(242, 221, 25, true);
  rig.con.Key(keys::kWheelUp);
  rig.Expect(239, 221, 22, true);
  rig.con.Key(keys::kEsc);
  rig.editor.FullScreen();
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

TEST(FullScreenEditor, TopNeverAboveTheLastPage) {
  Rig rig;
  for (int i = 0; i < 14; ++i) {
    rig.con.Key(keys::kPgDn).Then([&rig](platform::TextScreen&) {
      EXPECT_LE(rig.editor.Top(), kLastTop);
      EXPECT_EQ(rig.editor.Row() - kFirstCommandRow, rig.editor.Position() - rig.editor.Top());
    });
  }
  rig.Expect(242, 221, 25, false);
  for (int i = 0; i < 30; ++i) rig.con.Key(keys::kDown);
  rig.Expect(242, 221, 25, false);
  rig.con.Key(keys::kEsc);
  rig.editor.FullScreen();
}

TEST(FullScreenEditor, LineByLineScrolling) {
  Rig rig;
  for (int i = 0; i < 21; ++i) rig.con.Key(keys::kDown);
  rig.Expect(22, 1, 25, false);
  rig.con.Key(CtrlKey('x'));  // one further: the rows move up
  rig.Expect(23, 2, 25, false);
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(Head(s, 4, 2), Name(2));
    EXPECT_EQ(Head(s, 25, 23), Name(23));
    EXPECT_EQ(TextAt(s, 3, 1, 80), std::string(80, '\xCD'));  // frame line stays
  });
  for (int i = 0; i < 21; ++i) rig.con.Key(CtrlKey('e'));
  rig.Expect(2, 2, 4, false);
  rig.con.Key(keys::kUp);  // on row 4: the rows move down
  rig.Expect(1, 1, 4, false);
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 4, 1, 14), "Character left");
    EXPECT_EQ(TextAt(s, 5, 1, 15), "Character right");
  });
  rig.con.Key(keys::kEsc);
  rig.editor.FullScreen();
}

TEST(FullScreenEditor, EditFlagsAndAttributes) {
  Rig rig;
  rig.working[1].secondary.conflict = true;  // as a failed check left it
  const KbdAttributes a = rig.a;
  // Position 1, primary: a new sequence.
  rig.con.Key(keys::kEnter).Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 2, 6, 70),
              "\x1B-backspace  C-clear  R-restore  \x11\xD9-accept edit  <Scroll Lock> literal");
    EXPECT_EQ(AttrAt(s, 2, 1), a.edit);
    EXPECT_EQ(AttrAt(s, 4, 31), a.edit);
  });
  rig.con.Keys({CharKey('c'), CtrlKey('k'), CtrlKey('b'), keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 4, 31, 14), "<CtrlK><CtrlB>");
    EXPECT_EQ(AttrAt(s, 4, 31), a.changed);
    EXPECT_EQ(AttrAt(s, 2, 1), a.frame);
    EXPECT_TRUE(rig.working[0].primary.changed);
  });
  // The same slot again, left as it is: the flag goes, whatever the earlier edit did.
  rig.con.Keys({keys::kEnter, keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_FALSE(rig.working[0].primary.changed);
    EXPECT_EQ(rig.working[0].primary.sequence, "\x0B\x02");
    EXPECT_EQ(AttrAt(s, 4, 31), a.normal);
  });
  // Position 2, secondary, marked: unaltered keeps the mark, altered clears it.
  rig.con.Keys({keys::kDown, keys::kRight, keys::kEnter, keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_TRUE(rig.working[1].secondary.conflict);
    EXPECT_EQ(AttrAt(s, 5, 57), a.conflict);
  });
  rig.con.Keys({keys::kEnter, keys::kBackspace, keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_FALSE(rig.working[1].secondary.conflict);
    EXPECT_TRUE(rig.working[1].secondary.changed);
    EXPECT_EQ(rig.working[1].secondary.sequence, "");
    EXPECT_EQ(TextAt(s, 5, 57, 23), std::string(23, ' '));
    EXPECT_EQ(AttrAt(s, 5, 57), a.changed);
  });
  // Enter on a separator row edits nothing: the next key is read by the editor itself.
  for (int i = 0; i < 15; ++i) rig.con.Key(keys::kDown);
  rig.con.Keys({keys::kEnter, keys::kEsc});
  rig.editor.FullScreen();
  EXPECT_EQ(rig.editor.Position(), 17);
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

TEST(FullScreenEditor, RestoreDefaultsUndoesEditsAndMarks) {
  Rig rig;
  rig.working[2].primary.conflict = true;
  rig.defaults[2].primary.conflict = false;
  const KbdAttributes a = rig.a;
  rig.con.Keys({keys::kDown, keys::kEnter, CtrlKey('k'), keys::kEnter, CharKey('r')});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(rig.working, rig.defaults);
    EXPECT_EQ(AttrAt(s, 5, 31), a.normal);
    EXPECT_EQ(AttrAt(s, 6, 31), a.normal);
    EXPECT_EQ(TextAt(s, 5, 31, 5), "<Rgt>");
  });
  rig.Expect(2, 1, 5, false);  // position, row and column stay
  rig.con.Keys({CharKey('C'), CtrlKey('a'), CtrlKey('f'), keys::kBackspace, keys::kEsc});
  rig.editor.FullScreen();
  EXPECT_EQ(rig.working, rig.defaults);
}

}  // namespace
}  // namespace vxq::keyboard
