#pragma once
// The data-entry screens' keys as data: one binding table per prefix state (plain keys,
// after Ctrl Q, after Ctrl K, after Ctrl P). The form looks a key up in the table of its
// current state and runs the handler of the action it finds, so moving a key to another
// action, or giving an action one more key, is one row.

#include <cstdint>
#include <span>

#include "platform/keys.h"

namespace vxq::toolkit {

enum class EntryAction : uint8_t {
  kIgnore,       // nothing happens, but the key counts as the field's first key
  kRefuse,       // the bell
  kType,         // the character goes into the field
  kTypeLiteral,  // the character goes in as it is, a control character too
  kDone,         // accept the field and leave the screen
  kAccept,       // accept the field and go to the next
  kBreak,        // undo the field's changes and end processing
  kClick,        // left mouse button
  kPrevField,
  kFieldDown,
  kFieldUp,
  kFirstField,
  kLastField,
  kPageDown,
  kPageUp,
  kRight,  // past the field's end: the next field
  kLeft,   // before its start: the previous field
  kWordRight,
  kWordLeft,
  kHome,
  kEnd,
  kDeleteChar,
  kBackspace,
  kDeleteWord,
  kClearField,
  kDeleteToEnd,
  kDeleteToStart,
  kRestore,
  kToggleInsert,
  kHelp,
  kCtrlQ,  // the next key is looked up after Ctrl Q
  kCtrlK,  // ... after Ctrl K
  kCtrlP,  // ... after Ctrl P: taken literally
};

// A binding's key. A character stands for itself, so Ctrl H and Backspace are one key,
// as are Ctrl I and Tab; an extended key or a mouse button is its whole keystroke word.
// The two never meet: an extended word is 0 or above 255.
constexpr platform::Key Chr(uint8_t ch) { return ch; }
constexpr platform::Key BindingKey(platform::Key key) {
  return platform::IsExtended(key) ? key : Chr(platform::KeyChar(key));
}

struct EntryBinding {
  platform::Key key;
  EntryAction action;
};

struct EntryKeyMap {
  std::span<const EntryBinding> rows;
  // After a prefix a letter counts in either case and as its Ctrl letter: Ctrl Q S,
  // Ctrl Q s and Ctrl Q Ctrl S are one key. Rows then name the capital letter.
  bool by_letter;
  // Keys without a row: a character from 32 up, a control character, an extended key.
  EntryAction printable, control, extended;
};

namespace entry_keys {
using platform::CtrlChar;
namespace chars = platform::chars;
namespace keys = platform::keys;
using A = EntryAction;

// The keys of one action stand together: the PC key first, then its Ctrl letter.
inline constexpr EntryBinding kPlain[] = {
    {Chr(chars::kEsc), A::kDone},
    {Chr(chars::kCtrlEnter), A::kDone},
    {keys::kMouseRight, A::kDone},
    {Chr(chars::kEnter), A::kAccept},
    {Chr(chars::kTab), A::kAccept},
    {keys::kCtrlBreak, A::kBreak},
    {keys::kMouseLeft, A::kClick},
    {keys::kShiftTab, A::kPrevField},
    {keys::kDown, A::kFieldDown},
    {Chr(CtrlChar('X')), A::kFieldDown},
    {keys::kUp, A::kFieldUp},
    {Chr(CtrlChar('E')), A::kFieldUp},
    {keys::kCtrlPgUp, A::kFirstField},
    {keys::kCtrlPgDn, A::kLastField},
    {keys::kPgDn, A::kPageDown},
    {keys::kPgUp, A::kPageUp},
    {keys::kRight, A::kRight},
    {Chr(CtrlChar('D')), A::kRight},
    {keys::kLeft, A::kLeft},
    {Chr(CtrlChar('S')), A::kLeft},
    {keys::kCtrlRight, A::kWordRight},
    {Chr(CtrlChar('F')), A::kWordRight},
    {keys::kCtrlLeft, A::kWordLeft},
    {Chr(CtrlChar('A')), A::kWordLeft},
    {keys::kHome, A::kHome},
    {keys::kEnd, A::kEnd},
    {keys::kDel, A::kDeleteChar},
    {Chr(CtrlChar('G')), A::kDeleteChar},
    {Chr(chars::kBackspace), A::kBackspace},
    {Chr(chars::kCtrlBackspace), A::kBackspace},
    {Chr(CtrlChar('T')), A::kDeleteWord},
    {Chr(CtrlChar('Y')), A::kClearField},
    {keys::kCtrlEnd, A::kDeleteToEnd},
    {keys::kCtrlHome, A::kDeleteToStart},
    {Chr(CtrlChar('R')), A::kRestore},
    {keys::kIns, A::kToggleInsert},
    {Chr(CtrlChar('V')), A::kToggleInsert},
    {keys::kF1, A::kHelp},
    {Chr(CtrlChar('Q')), A::kCtrlQ},
    {Chr(CtrlChar('K')), A::kCtrlK},
    {Chr(CtrlChar('P')), A::kCtrlP},
};

inline constexpr EntryBinding kAfterCtrlQ[] = {
    {Chr('S'), A::kHome},      {Chr('D'), A::kEnd},         {Chr('R'), A::kFirstField},
    {Chr('C'), A::kLastField}, {Chr('Y'), A::kDeleteToEnd}, {Chr('L'), A::kRestore},
};

inline constexpr EntryBinding kAfterCtrlK[] = {
    {Chr('D'), A::kDone},
    {Chr('Q'), A::kDone},
};

// Control characters and extended keys without a row do nothing; a key that does not
// complete a prefix rings the bell.
inline constexpr EntryKeyMap kPlainMap{kPlain, false, A::kType, A::kIgnore, A::kIgnore};
inline constexpr EntryKeyMap kCtrlQMap{kAfterCtrlQ, true, A::kRefuse, A::kRefuse, A::kRefuse};
inline constexpr EntryKeyMap kCtrlKMap{kAfterCtrlK, true, A::kRefuse, A::kRefuse, A::kRefuse};
// Every character is taken literally; a key without one cannot be.
inline constexpr EntryKeyMap kCtrlPMap{{}, false, A::kTypeLiteral, A::kTypeLiteral, A::kRefuse};

constexpr bool EachKeyOnce(std::span<const EntryBinding> rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j)
      if (rows[i].key == rows[j].key) return false;
  return true;
}
static_assert(EachKeyOnce(kPlain) && EachKeyOnce(kAfterCtrlQ) && EachKeyOnce(kAfterCtrlK),
              "a key bound twice would reach only its first row");
}  // namespace entry_keys

// The key as the map's rows name it.
constexpr platform::Key MapKey(const EntryKeyMap& map, platform::Key key) {
  const uint8_t ch = platform::KeyChar(key);
  if (!map.by_letter || ch == 0) return BindingKey(key);
  if (ch >= 1 && ch <= 26) return Chr(static_cast<uint8_t>('A' + ch - 1));
  if (ch >= 'a' && ch <= 'z') return Chr(static_cast<uint8_t>(ch - 'a' + 'A'));
  return Chr(ch);
}

constexpr EntryAction LookUp(const EntryKeyMap& map, platform::Key key) {
  const platform::Key k = MapKey(map, key);
  for (const EntryBinding& b : map.rows)
    if (b.key == k) return b.action;
  const uint8_t ch = platform::KeyChar(key);
  if (ch == 0) return map.extended;
  return ch < 32 ? map.control : map.printable;
}

}  // namespace vxq::toolkit
