#include "colours/key_translation.h"

namespace vxq::colours {

KeySet MakeKeySet(std::initializer_list<int> list, int first, int last) {
  KeySet set;
  for (int c : list) set.set(static_cast<size_t>(c));
  for (int c = first; c <= last; ++c) set.set(static_cast<size_t>(c));
  return set;
}

uint8_t TranslateKey(platform::Key key) {
  uint8_t ch = platform::KeyChar(key);
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch != 0) return ch;
  switch (platform::KeyScan(key)) {
    case 0x4F:
      return 2;  // End
    case 0x51:
      return 3;  // PgDn
    case 0x49:
      return 18;  // PgUp
    case 0x47:
      return 20;  // Home
    case 0x4D:
      return 4;  // Right
    case 0x48:
      return 5;  // Up
    case 0x52:
      return 14;  // Ins
    case 0x4B:
      return 19;  // Left
    case 0x50:
      return 24;  // Down
    case 0x53:
      return 25;  // Del
    case 0x3B:
      return 10;  // F1
    case 0x0F:
      return 26;  // Shift Tab
    default:
      return 0;
  }
}

uint8_t ReadTranslatedKey(platform::Console& console, const KeySet& accept) {
  for (;;) {
    uint8_t ch = TranslateKey(console.ReadKey().key);
    if (ch == 27 || accept.test(ch)) return ch;
  }
}

const KeySet& ChooserKeys() {
  static const KeySet kSet = MakeKeySet({4, 5, 10, 13, 19, 24, 27});
  return kSet;
}

const KeySet& NameLineKeys() {
  static const KeySet kSet = MakeKeySet({2, 4, 8, 13, 14, 19, 20, 26, 27}, 32, 126);
  return kSet;
}

}  // namespace vxq::colours
