// The line editor of one key slot: command and literal modes, its limits and its marks.
#include <gtest/gtest.h>

#include <variant>

#include "keyboard/key_editor.h"
#include "platform/scripted_console.h"
#include "support/key_editor_rig.h"
#include "support/screen_text.h"

namespace vxq::keyboard {
namespace {

using platform::CharKey;
using platform::CtrlKey;
using platform::ExtKey;
namespace keys = platform::keys;
using testing::AttrAt;
using testing::TextAt;

struct Rig : testing::KeyEditorRig {
  Rig() {
    defaults = working;
    // The tests below read the title and the frame bytes in row 1, so the header is drawn before
    // an edit starts.
    DrawHeader(kbd);
  }
};

// A step of a script: a key, or Scroll Lock switched on or off.
struct Scroll {
  bool on;
};
using Step = std::variant<platform::Key, Scroll>;

// The last step has to be a key that ends the edit, with Scroll Lock off again, because literal
// mode records Enter and Esc instead of obeying them.
struct Case {
  // Becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::string start;
  std::vector<Step> steps;
  std::string result;
  // Tells whether the final sequence differs from start, not whether keys were typed: a slot
  // cleared, retyped and then restored with r counts as unchanged.
  bool changed;
  bool escape;
};

class LineEditorTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineEditorTest, EditsTheSequence) {
  const Case& c = GetParam();
  Rig rig;
  for (const Step& s : c.steps) {
    // A step that is no key yields null here, so std::get in the other branch finds a Scroll. Both
    // kinds go into one script, which keeps each mode switch in its place between the keys.
    if (auto* k = std::get_if<platform::Key>(&s))
      rig.con.Key(*k);
    else
      rig.con.SetScrollLock(std::get<Scroll>(s).on);
  }
  KeySlot slot{false, false, c.start, 31, 52};
  LineEditResult r = rig.editor.EditLine(slot, 10);
  EXPECT_EQ(slot.sequence, c.result);
  EXPECT_EQ(r.changed, c.changed);
  EXPECT_EQ(r.escape, c.escape);
  // Nothing left over shows that the edit ran to its last key, so a literal Enter or Esc did not
  // end it early.
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

// An extended key takes two bytes, a zero and then its code. The length is given because a plain C
// string would stop at the zero and come out empty.
const std::string kF1("\0\x3B", 2);

// The limit counts bytes, not keys. With five bytes held, F1 would make seven and is dropped,
// while Ctrl B still fits as the sixth; with four held, F1 fits exactly. Backspace takes both
// bytes of an extended key, since a zero left alone would be half a key.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
    ::testing::Values(
        Case{"six_bytes_take_no_more",
             "",
             {CtrlKey('a'), CtrlKey('b'), CtrlKey('c'), CtrlKey('d'), CtrlKey('e'), CtrlKey('f'),
              CtrlKey('g'), keys::kF1, keys::kEnter},
             "\x01\x02\x03\x04\x05\x06",
             true,
             false},
        Case{"five_bytes_no_extended_but_ordinary",
             "",
             {CtrlKey('a'), CtrlKey('a'), CtrlKey('a'), CtrlKey('a'), CtrlKey('a'), keys::kF1,
              CtrlKey('b'), keys::kEnter},
             "\x01\x01\x01\x01\x01\x02",
             true,
             false},
        Case{"four_bytes_take_an_extended_key",
             "\x01\x01\x01\x01",
             {keys::kF1, keys::kEnter},
             "\x01\x01\x01\x01" + kF1,
             true,
             false},
        Case{"backspace_removes_extended_key_whole",
             "",
             {CtrlKey('a'), keys::kF1, keys::kBackspace, keys::kEnter},
             "\x01",
             true,
             false},
        Case{"backspace_on_empty_does_nothing",
             "",
             {keys::kBackspace, keys::kEnter},
             "",
             false,
             false},
        Case{"literal_enter_esc_and_letters",
             "",
             {Scroll{true}, keys::kEnter, keys::kEsc, CharKey('k'), keys::kBackspace, Scroll{false},
              keys::kEnter},
             "\r\x1Bk\x08",
             true,
             false},
        Case{"literal_extended_key",
             "",
             {Scroll{true}, keys::kF1, Scroll{false}, keys::kEnter},
             kF1,
             true,
             false},
        Case{"command_mode_k_ignored_1_and_ctrl_k_entered",
             "",
             {CharKey('k'), CharKey('1'), CtrlKey('k'), CharKey(' '), CharKey('~'), keys::kEnter},
             "1\x0B",
             true,
             false},
        Case{"ctrl_backspace_and_high_bytes",
             "",
             {keys::kCtrlBackspace, platform::MakeKey(0x80, 0), CharKey('9'), keys::kEnter},
             "\x7F"
             "9",
             true,
             false},
        Case{"c_clears", "\x05", {CharKey('c'), keys::kEnter}, "", true, false},
        Case{"r_restores_so_nothing_changed",
             "\x05",
             {CtrlKey('a'), CharKey('C'), CtrlKey('b'), CharKey('r'), keys::kEnter},
             "\x05",
             false,
             false},
        Case{"esc_keeps_typed_keys", "", {CtrlKey('a'), keys::kEsc}, "\x01", true, true},
        Case{"esc_at_once", "\x05", {keys::kEsc}, "\x05", false, true},
        Case{"mouse_click_is_no_key", "", {keys::kMouseLeft, keys::kEnter}, "", false, false},
        Case{"f1_is_a_key_to_record", "", {keys::kF1, keys::kEnter}, kF1, true, false},
        Case{"the_wheel_is_no_key_in_either_mode",
             "",
             {keys::kWheelDown, Scroll{true}, keys::kWheelUp, Scroll{false}, keys::kEnter},
             "",
             false,
             false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LineEditorScreen, EditAttributeModeIndicatorAndItsRemoval) {
  Rig rig;
  const uint8_t edit = rig.kbd.Attr().edit, normal = rig.kbd.Attr().normal,
                frame = rig.kbd.Attr().frame;
  // These steps are only queued here; the checks run inside EditLine below, between its key reads,
  // so they see the screen in the middle of the edit.
  rig.con
      .Then([&](platform::TextScreen& s) {
        EXPECT_EQ(TextAt(s, 1, 70, 7), "Command");
        EXPECT_EQ(AttrAt(s, 1, 70), normal);
        EXPECT_EQ(TextAt(s, 10, 31, 22), std::string(22, ' '));
        EXPECT_EQ(AttrAt(s, 10, 31), edit);
        EXPECT_EQ(AttrAt(s, 10, 52), edit);
        // The slot's last column is 52, so the edit colour must stop before this cell.
        EXPECT_EQ(AttrAt(s, 10, 53), 0x07);
        EXPECT_EQ(s.CursorCol(), 31);
      })
      .Key(CtrlKey('k'))
      .Key(CtrlKey('b'))
      .Then([&](platform::TextScreen& s) {
        // Each key name takes 7 cells, so the text fills columns 31 to 44 and blanks pad the field
        // to its 22 cells.
        EXPECT_EQ(TextAt(s, 10, 31, 22), "<CtrlK><CtrlB>        ");
        EXPECT_EQ(s.CursorCol(), 45);  // just behind the text
      })
      .SetScrollLock(true)
      .Then([&](platform::TextScreen& s) { EXPECT_EQ(TextAt(s, 1, 70, 7), "Literal"); })
      .SetScrollLock(false)
      .Then([&](platform::TextScreen& s) { EXPECT_EQ(TextAt(s, 1, 70, 7), "Command"); })
      .Key(keys::kEnter);
  KeySlot slot{false, false, "", 31, 52};
  rig.editor.EditLine(slot, 10);
  // Once the edit is over, the seven cells of the mode word must hold frame bytes in the frame
  // colour again, with the title beside them intact.
  EXPECT_EQ(TextAt(rig.screen, 1, 70, 7), std::string(7, '\xCD'));
  EXPECT_TRUE(testing::AllAttr(rig.screen, platform::Rect{1, 70, 1, 76}, frame));
  EXPECT_EQ(TextAt(rig.screen, 1, 31, 20), " Installing: VX.EXE ");
}

TEST(LineEditorScreen, TextWiderThanTheFieldIsCutAndTheCursorStandsAfterIt) {
  Rig rig;
  KeySlot slot{false, false, std::string("\0\x76\0\x84\0\x76", 6), 31, 52};
  rig.editor.DrawSlot(0x17, 7, slot);
  // Three names of 10 cells need 30, but columns 31 to 52 give 22, so the third is cut after two
  // characters. The 23rd cell read here lies outside the field and must stay blank; the cursor
  // lands on it.
  EXPECT_EQ(TextAt(rig.screen, 7, 31, 23), "<CtrlPgDn><CtrlPgUp><C ");
  EXPECT_EQ(rig.screen.CursorCol(), 53);
}

}  // namespace
}  // namespace vxq::keyboard
