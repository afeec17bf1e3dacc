// The one Ctrl letter folding that the colour editors and the keyboard installation share.
#include <gtest/gtest.h>

#include "platform/keys.h"

namespace vxq::platform {
namespace {

TEST(CtrlLetterFolding, CursorKeysFoldToTheCtrlLettersOfTheDiamond) {
  struct Case {
    const char* name;
    Key key;
    int code;  // 0: not folded
  } cases[] = {
      {"End", keys::kEnd, 2},
      {"PgDn", keys::kPgDn, 3},
      {"Right", keys::kRight, 4},
      {"Up", keys::kUp, 5},
      {"PgUp", keys::kPgUp, 18},
      {"Left", keys::kLeft, 19},
      {"Home", keys::kHome, 20},
      {"Down", keys::kDown, 24},
      // Only the eight cursor keys: the rest stay for each reader to decide.
      {"Ins", keys::kIns, 0},
      {"Del", keys::kDel, 0},
      {"F1", keys::kF1, 0},
      {"Shift Tab", keys::kShiftTab, 0},
      {"Ctrl Left", keys::kCtrlLeft, 0},
      {"Ctrl PgDn", keys::kCtrlPgDn, 0},
      {"Alt Up", keys::kAltUp, 0},
      {"left button", keys::kMouseLeft, 0},
      {"Ctrl Break", keys::kCtrlBreak, 0},
      // A character is never folded, even one that shares a scan code with a cursor key.
      {"Ctrl E", CtrlKey('e'), 0},
      {"keypad 8 as a digit", MakeKey('8', 0x48), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ctrl_letters::FoldKey(c.key), c.code) << c.name;
  EXPECT_EQ(CtrlChar('Z'), 26);
  EXPECT_EQ(CtrlChar('a'), 1);
}

}  // namespace
}  // namespace vxq::platform
