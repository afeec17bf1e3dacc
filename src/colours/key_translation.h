#pragma once
// The colour screen's editors read keys as single characters: letters in upper case and
// the extended keys they care about folded into control characters, so one switch on a
// character serves both the keys and their Ctrl letter equivalents.

#include <bitset>
#include <cstdint>
#include <initializer_list>

#include "platform/console.h"

namespace vxq::colours {

using KeySet = std::bitset<256>;

// The characters in list, plus the range first..last when first <= last.
KeySet MakeKeySet(std::initializer_list<int> list, int first = 1, int last = 0);

// One keystroke word as a character: a-z upper-cased; an extended key by its scan code
// (End 2, PgDn 3, PgUp 18, Home 20, Right 4, Up 5, Ins 14, Left 19, Down 24, Del 25, F1 10,
// Shift Tab 26, anything else 0).
uint8_t TranslateKey(platform::Key key);

// Reads keys until one translates to Esc (27) or to a member of accept; returns it.
uint8_t ReadTranslatedKey(platform::Console& console, const KeySet& accept);

// The keys the role list and the colour chooser take.
const KeySet& ChooserKeys();
// The keys the set name line takes.
const KeySet& NameLineKeys();

}  // namespace vxq::colours
