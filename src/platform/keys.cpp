/*
 * Builds keystroke words from single characters, with one table of US scan codes serving plain,
 * Ctrl and Alt keys alike. The table starts at character 32, so a lookup subtracts 32 from a
 * printable character first. CtrlKey and AltKey take letters in either case and give 0 when the
 * character has no such form, while CharKey gives a word for every byte.
 */
#include "platform/keys.h"

#include <cctype>

namespace vxq::platform {

namespace {
// Scan codes of the US keyboard for the printable characters 32 to 126.
constexpr uint8_t kScanOf[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35,                                                        // ' ' to '/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // '0' to '9'
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // ':' to '@'
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // 'A'-'Z'
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                // '[' to '`'
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // 'a'-'z'
    0x1A, 0x2B, 0x1B, 0x29,                                            // '{' to '~'
};
}  // namespace

Key CharKey(uint8_t ch) {
  if (ch >= 32 && ch <= 126) return MakeKey(ch, kScanOf[ch - 32]);
  switch (ch) {
    case 13:
      return keys::kEnter;
    case 27:
      return keys::kEsc;
    case 8:
      return keys::kBackspace;
    case 9:
      return keys::kTab;
    case 10:
      return keys::kCtrlEnter;
    case 127:
      return keys::kCtrlBackspace;
    default:
      break;
  }
  // Control characters with a key of their own were taken above. Here 1 reads the entry of 'A' and
  // becomes 1E01h. CtrlKey('H') has no such switch, so it gives 2308h where CharKey(8) gives
  // 0E08h.
  if (ch >= 1 && ch <= 26) return MakeKey(ch, kScanOf['A' + ch - 1 - 32]);
  return MakeKey(ch, 0);
}

Key CtrlKey(char letter) {
  int up = std::toupper(static_cast<unsigned char>(letter));
  if (up < 'A' || up > 'Z') return 0;
  return MakeKey(static_cast<uint8_t>(up - 'A' + 1), kScanOf[up - 32]);
}

Key AltKey(char ch) {
  int up = std::toupper(static_cast<unsigned char>(ch));
  if (up >= 'A' && up <= 'Z') return ExtKey(kScanOf[up - 32]);
  // '1' to '9' run from 120 to 128, and '0' follows at 129.
  if (up >= '1' && up <= '9') return ExtKey(static_cast<uint8_t>(120 + up - '1'));
  if (up == '0') return ExtKey(129);
  if (up == '-') return ExtKey(130);
  if (up == '=') return ExtKey(131);
  return 0;
}

}  // namespace vxq::platform
