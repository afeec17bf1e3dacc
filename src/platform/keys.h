#pragma once
// Keys arrive as BIOS keystroke words: low byte the character, high byte the
// scan code. An extended key has character 0. Mouse buttons arrive as the key
// codes kMouseLeft and kMouseRight, with the cell they were pressed on; each notch
// of the wheel as kWheelUp or kWheelDown, with the cell under the pointer.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vxq::platform {

using Key = uint16_t;

constexpr Key MakeKey(uint8_t ch, uint8_t scan) { return static_cast<Key>((scan << 8) | ch); }
constexpr uint8_t KeyChar(Key k) { return static_cast<uint8_t>(k & 0xFF); }
constexpr uint8_t KeyScan(Key k) { return static_cast<uint8_t>(k >> 8); }
constexpr bool IsExtended(Key k) { return KeyChar(k) == 0; }
constexpr Key ExtKey(uint8_t scan) { return MakeKey(0, scan); }

// An extended key's scan codes plain, with Shift, with Ctrl and with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// F1 to F12. F1 to F10 come in blocks of ten (59, 84, 94, 104); F11 and F12 came later
// and sit in pairs from 133.
inline constexpr std::array<ScanCodes, 12> kFunctionKeyScans = {{
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {133, 135, 137, 139},
    {134, 136, 138, 140},
}};

// The scan code of function key number (1 to 12) with a modifier: 0 none, 1 Shift, 2 Ctrl,
// 3 Alt. 0 for any other number or modifier.
constexpr uint8_t FunctionKeyScan(int number, int modifier) {
  if (number < 1 || number > 12) return 0;
  const ScanCodes& s = kFunctionKeyScans[static_cast<size_t>(number - 1)];
  switch (modifier) {
    case 0:
      return s.plain;
    case 1:
      return s.shift;
    case 2:
      return s.ctrl;
    case 3:
      return s.alt;
    default:
      return 0;
  }
}

// The word the BIOS gives for a plain character (US layout); used by decoders and scripts.
Key CharKey(uint8_t ch);
// Ctrl with a letter: character 1 to 26 with the letter's scan code.
Key CtrlKey(char letter);
// Alt with a letter or digit: character 0 with the key's Alt scan code; 0 if none.
Key AltKey(char ch);

namespace keys {
constexpr Key kEnter = 0x1C0D;
constexpr Key kCtrlEnter = 0x1C0A;
constexpr Key kEsc = 0x011B;
constexpr Key kBackspace = 0x0E08;
constexpr Key kCtrlBackspace = 0x0E7F;
constexpr Key kTab = 0x0F09;
constexpr Key kShiftTab = 0x0F00;
constexpr Key kSpace = 0x3920;

constexpr Key kF1 = ExtKey(FunctionKeyScan(1, 0));
constexpr Key kF10 = ExtKey(FunctionKeyScan(10, 0));
constexpr Key kF11 = ExtKey(FunctionKeyScan(11, 0));
constexpr Key kF12 = ExtKey(FunctionKeyScan(12, 0));
constexpr Key kShiftF1 = ExtKey(FunctionKeyScan(1, 1));
constexpr Key kCtrlF1 = ExtKey(FunctionKeyScan(1, 2));
constexpr Key kAltF1 = ExtKey(FunctionKeyScan(1, 3));

constexpr Key kHome = 0x4700;
constexpr Key kUp = 0x4800;
constexpr Key kPgUp = 0x4900;
constexpr Key kLeft = 0x4B00;
constexpr Key kRight = 0x4D00;
constexpr Key kEnd = 0x4F00;
constexpr Key kDown = 0x5000;
constexpr Key kPgDn = 0x5100;
constexpr Key kIns = 0x5200;
constexpr Key kDel = 0x5300;

constexpr Key kCtrlLeft = 0x7300;
constexpr Key kCtrlRight = 0x7400;
constexpr Key kCtrlEnd = 0x7500;
constexpr Key kCtrlPgDn = 0x7600;
constexpr Key kCtrlHome = 0x7700;
constexpr Key kCtrlPgUp = 0x8400;
constexpr Key kCtrlUp = 0x8D00;
constexpr Key kCtrlDown = 0x9100;
constexpr Key kCtrlIns = 0x9200;
constexpr Key kCtrlDel = 0x9300;

constexpr Key kAltHome = 0x9700;
constexpr Key kAltUp = 0x9800;
constexpr Key kAltPgUp = 0x9900;
constexpr Key kAltLeft = 0x9B00;
constexpr Key kAltRight = 0x9D00;
constexpr Key kAltEnd = 0x9F00;
constexpr Key kAltDown = 0xA000;
constexpr Key kAltPgDn = 0xA100;
constexpr Key kAltIns = 0xA200;
constexpr Key kAltDel = 0xA300;

// Ctrl Break as the BIOS stores it (terminals cannot send it; see the README's substitute).
constexpr Key kCtrlBreak = 0x0000;

constexpr Key kMouseLeft = 0xEF00;
constexpr Key kMouseRight = 0xEE00;
// The wheel, one notch each, below the buttons' codes: no PC key has these scan codes, so a
// notch is never taken for a keystroke, and a key slot never records one.
constexpr Key kWheelUp = 0xED00;
constexpr Key kWheelDown = 0xEC00;
}  // namespace keys

// The character a Ctrl letter gives (CtrlChar('Z') is 26); usable in case labels.
constexpr uint8_t CtrlChar(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

// Characters of keys with a name of their own; each is also a Ctrl letter.
namespace chars {
constexpr uint8_t kBackspace = CtrlChar('H');
constexpr uint8_t kTab = CtrlChar('I');
constexpr uint8_t kCtrlEnter = CtrlChar('J');
constexpr uint8_t kEnter = CtrlChar('M');
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlBackspace = 127;
}  // namespace chars

// The cursor keys folded into the control characters of their Ctrl letters, so that one
// switch on a character serves a key and its Ctrl letter alike (Up and Ctrl E are both 5).
// The colour screen's editors and the keyboard installation read keys this way.
namespace ctrl_letters {
constexpr uint8_t kEnd = CtrlChar('B');
constexpr uint8_t kPgDn = CtrlChar('C');
constexpr uint8_t kRight = CtrlChar('D');
constexpr uint8_t kUp = CtrlChar('E');
constexpr uint8_t kPgUp = CtrlChar('R');
constexpr uint8_t kLeft = CtrlChar('S');
constexpr uint8_t kHome = CtrlChar('T');
constexpr uint8_t kDown = CtrlChar('X');

struct Fold {
  Key key;
  uint8_t code;
};
inline constexpr Fold kFolding[] = {
    {keys::kEnd, kEnd},   {keys::kPgDn, kPgDn}, {keys::kRight, kRight}, {keys::kUp, kUp},
    {keys::kPgUp, kPgUp}, {keys::kLeft, kLeft}, {keys::kHome, kHome},   {keys::kDown, kDown},
};

// The character a cursor key folds to; 0 for every other key.
constexpr uint8_t FoldKey(Key key) {
  for (const Fold& f : kFolding)
    if (f.key == key) return f.code;
  return 0;
}
}  // namespace ctrl_letters

// One input event: a key word, and for mouse buttons and the wheel the 1-based cell.
struct KeyEvent {
  Key key = 0;
  int row = 0;
  int col = 0;
  bool IsWheel() const { return key == keys::kWheelUp || key == keys::kWheelDown; }
  // A button or the wheel: no keystroke, whatever screen reads it.
  bool IsMouse() const { return key == keys::kMouseLeft || key == keys::kMouseRight || IsWheel(); }
};

}  // namespace vxq::platform
