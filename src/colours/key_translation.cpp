/*
 * Turns keystrokes into single character codes and waits for one that the calling editor accepts.
 * ReadTranslatedKey is ReadListKey without the wheel, and both rely on TranslateKey; the two key
 * sets are built once, on first use.
 */
#include "colours/key_translation.h"

namespace vxq::colours {

namespace {

namespace chars = platform::chars;
namespace keys = platform::keys;

// The keys these editors fold beyond the cursor keys.
constexpr platform::ctrl_letters::Fold kMoreFolding[] = {
    {keys::kIns, folded::kIns},
    {keys::kDel, folded::kDel},
    {keys::kF1, folded::kF1},
    {keys::kShiftTab, folded::kShiftTab},
};

}  // namespace

KeySet MakeKeySet(std::initializer_list<int> list, int first, int last) {
  KeySet set;
  // Members must lie in 0 to 255; std::bitset::set throws std::out_of_range for others.
  for (int c : list) set.set(static_cast<size_t>(c));
  for (int c = first; c <= last; ++c) set.set(static_cast<size_t>(c));
  return set;
}

uint8_t TranslateKey(platform::Key key) {
  uint8_t ch = platform::KeyChar(key);
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  // A key with a character is done here; only extended keys, whose character is 0, reach the
  // folding.
  if (ch != 0) return ch;
  if (uint8_t code = platform::ctrl_letters::FoldKey(key)) return code;
  for (const auto& f : kMoreFolding)
    if (f.key == key) return f.code;
  return 0;
}

ListKey ReadListKey(platform::Console& console, const KeySet& accept) {
  for (;;) {
    const platform::Key key = console.ReadKey().key;
    if (key == keys::kWheelUp) return {0, -1};
    if (key == keys::kWheelDown) return {0, +1};
    uint8_t ch = TranslateKey(key);
    // Esc gets through whatever accept holds. A key with no translation is 0, which neither set
    // below contains, so it is skipped.
    if (ch == chars::kEsc || accept.test(ch)) return {ch, 0};
  }
}

uint8_t ReadTranslatedKey(platform::Console& console, const KeySet& accept) {
  for (;;) {
    ListKey k = ReadListKey(console, accept);
    if (k.wheel == 0) return k.key;
  }
}

const KeySet& ChooserKeys() {
  static const KeySet kSet = MakeKeySet({folded::kRight, folded::kUp, folded::kF1, chars::kEnter,
                                         folded::kLeft, folded::kDown, chars::kEsc});
  return kSet;
}

// Small letters lie in the range but never arrive, as TranslateKey has made them capitals.
const KeySet& NameLineKeys() {
  static const KeySet kSet =
      MakeKeySet({folded::kEnd, folded::kRight, chars::kBackspace, chars::kEnter, folded::kIns,
                  folded::kLeft, folded::kHome, folded::kShiftTab, chars::kEsc},
                 ' ', '~');
  return kSet;
}

}  // namespace vxq::colours
