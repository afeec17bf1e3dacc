#pragma once
// The colour screen's editors read keys as single characters: letters in upper case and
// the extended keys they care about folded into control characters, so one switch on a
// character serves both the keys and their Ctrl letter equivalents.

#include <bitset>
#include <cstdint>
#include <initializer_list>

#include "platform/console.h"
#include "platform/keys.h"

namespace vxq::colours {

using KeySet = std::bitset<256>;

// What the editors switch on: the Ctrl letter folding of the cursor keys, and four keys more
// that these editors fold as well. Each is also the Ctrl letter named beside it.
namespace folded {
using platform::ctrl_letters::kDown;   // Ctrl X
using platform::ctrl_letters::kEnd;    // Ctrl B
using platform::ctrl_letters::kHome;   // Ctrl T
using platform::ctrl_letters::kLeft;   // Ctrl S
using platform::ctrl_letters::kPgDn;   // Ctrl C
using platform::ctrl_letters::kPgUp;   // Ctrl R
using platform::ctrl_letters::kRight;  // Ctrl D
using platform::ctrl_letters::kUp;     // Ctrl E
constexpr uint8_t kIns = platform::CtrlChar('N');
constexpr uint8_t kDel = platform::CtrlChar('Y');
constexpr uint8_t kF1 = platform::CtrlChar('J');
constexpr uint8_t kShiftTab = platform::CtrlChar('Z');
}  // namespace folded

// The characters in list, plus the range first..last when first <= last.
KeySet MakeKeySet(std::initializer_list<int> list, int first = 1, int last = 0);

// One keystroke word as a character: a-z upper-cased; an extended key folded as above,
// anything else 0.
uint8_t TranslateKey(platform::Key key);

// Reads keys until one translates to Esc (27) or to a member of accept; returns it.
uint8_t ReadTranslatedKey(platform::Console& console, const KeySet& accept);

// For a list the wheel moves in: a key as ReadTranslatedKey gives it (wheel 0), or a notch of
// the wheel (key 0, wheel -1 up or +1 down).
struct ListKey {
  uint8_t key = 0;
  int wheel = 0;
};
ListKey ReadListKey(platform::Console& console, const KeySet& accept);

// The keys the role list and the colour chooser take.
const KeySet& ChooserKeys();
// The keys the set name line takes.
const KeySet& NameLineKeys();

}  // namespace vxq::colours
