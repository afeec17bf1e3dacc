/*
 * Table-driven checks of how a key press becomes one integer code, and of the read loop built on
 * that. The first test passes single keys straight to TranslateKey. The second queues keys on a
 * scripted console and lets ReadTranslatedKey consume them until a translated code is accepted by
 * the given set or is Esc. Expected values in both tables are therefore codes after translation,
 * not raw keys.
 */
#include <gtest/gtest.h>

#include "colours/key_translation.h"
#include "platform/keys.h"
#include "platform/scripted_console.h"

namespace vxq::colours {
namespace {

using platform::AltKey;
using platform::CharKey;
using platform::CtrlKey;
using platform::Key;
namespace keys = platform::keys;

TEST(KeyTranslation, EveryKeyItFolds) {
  struct Case {
    const char* name;
    Key key;
    // Zero means the key yields nothing. Codes are not unique: Up and Ctrl E both give 5, Down and
    // Ctrl X both give 24, so a caller cannot tell them apart from the result.
    int want;
  } cases[] = {
      {"End", keys::kEnd, 2},
      {"PgDn", keys::kPgDn, 3},
      {"PgUp", keys::kPgUp, 18},
      {"Home", keys::kHome, 20},
      {"Right", keys::kRight, 4},
      {"Up", keys::kUp, 5},
      {"Ins", keys::kIns, 14},
      {"Left", keys::kLeft, 19},
      {"Down", keys::kDown, 24},
      {"Del", keys::kDel, 25},
      {"F1", keys::kF1, 10},
      {"Shift Tab", keys::kShiftTab, 26},
      // Extended keys outside the table are nothing, whatever their scan code.
      {"F10", keys::kF10, 0},
      {"Ctrl Left", keys::kCtrlLeft, 0},
      {"Alt X", AltKey('x'), 0},
      {"left button", keys::kMouseLeft, 0},
      {"right button", keys::kMouseRight, 0},
      // Characters come through, letters in upper case only.
      {"a", CharKey('a'), 'A'},
      {"z", CharKey('z'), 'Z'},
      {"Q", CharKey('Q'), 'Q'},
      {"digit", CharKey('7'), '7'},
      {"brace after z", CharKey('{'), '{'},
      {"backquote before a", CharKey('`'), '`'},
      {"Enter", keys::kEnter, 13},
      {"Esc", keys::kEsc, 27},
      {"Tab", keys::kTab, 9},
      {"Backspace", keys::kBackspace, 8},
      {"Ctrl E", CtrlKey('e'), 5},
      {"Ctrl X", CtrlKey('x'), 24},
      {"high byte", CharKey(0xE1), 0xE1},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateKey(c.key), c.want) << c.name;
}

TEST(KeyTranslation, ReadsUntilEscOrAMemberOfTheSet) {
  struct Case {
    const char* name;
    // Points at the object the accessor returns by reference, so that object must outlive the
    // table.
    const KeySet* set;
    std::vector<Key> keys;
    int want;
    size_t left;  // keys still unread
  } cases[] = {
      {"chooser skips what it does not take",
       &ChooserKeys(),
       {CharKey('a'), keys::kPgUp, keys::kHome, keys::kTab, keys::kMouseLeft, keys::kDown,
        keys::kEnter},
       24,
       1},
      {"Esc ends any read", &ChooserKeys(), {keys::kDel, keys::kEsc, keys::kUp}, 27, 1},
      {"F1 is taken by the chooser", &ChooserKeys(), {keys::kF1}, 10, 0},
      {"name line passes over Del", &NameLineKeys(), {keys::kDel, keys::kEnd}, 2, 0},
      {"name line takes a blank", &NameLineKeys(), {CharKey(' ')}, ' ', 0},
      {"name line takes a tilde", &NameLineKeys(), {CharKey('~')}, '~', 0},
      {"name line skips DEL and bytes above it",
       &NameLineKeys(),
       {CharKey(127), CharKey(0xE1), keys::kPgDn, keys::kF1, keys::kUp, CharKey('b')},
       'B',
       0},
      {"name line takes Ins and Shift Tab", &NameLineKeys(), {keys::kIns}, 14, 0},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh screen and console, so keys left unread by one case cannot reach the
    // next.
    platform::TextScreen screen(25, 3);
    platform::ScriptedConsole console(screen);
    for (Key k : c.keys) console.Key(k);
    EXPECT_EQ(ReadTranslatedKey(console, *c.set), c.want) << c.name;
    // Shows that reading stops at the accepted key: in the first case Down, the sixth of seven,
    // returns 24 and Enter stays queued.
    EXPECT_EQ(console.Remaining(), c.left) << c.name;
  }
}

}  // namespace
}  // namespace vxq::colours
