#include "support/xterm_key_bytes.h"

#include <array>
#include <cctype>

namespace vxq::testing {
namespace {

using platform::Key;

// A key xterm sends as CSI with a final letter or a tilde number; the modifier
// parameter is 1 + (Shift 1, Alt 2, Ctrl 4).
struct Special {
  const char* plain;  // unmodified form
  const char* base;   // CSI prefix for the modified form, e.g. "1;" + m + "A"
  char final;         // final byte of the modified form
};

std::string Modified(const Special& s, int mod) {
  if (mod == 1) return s.plain;
  std::string out = "\x1b[";
  out += s.base;
  out += ';';
  out += std::to_string(mod);
  out += s.final;
  return out;
}

constexpr Special kF[12] = {
    {"\x1bOP", "1", 'P'},    {"\x1bOQ", "1", 'Q'},    {"\x1bOR", "1", 'R'},
    {"\x1bOS", "1", 'S'},    {"\x1b[15~", "15", '~'}, {"\x1b[17~", "17", '~'},
    {"\x1b[18~", "18", '~'}, {"\x1b[19~", "19", '~'}, {"\x1b[20~", "20", '~'},
    {"\x1b[21~", "21", '~'}, {"\x1b[23~", "23", '~'}, {"\x1b[24~", "24", '~'},
};

struct Nav {
  uint8_t plain, ctrl, alt;  // scan codes
  Special bytes;
};
constexpr Nav kNav[] = {
    {72, 141, 152, {"\x1b[A", "1", 'A'}},  {80, 145, 160, {"\x1b[B", "1", 'B'}},
    {77, 116, 157, {"\x1b[C", "1", 'C'}},  {75, 115, 155, {"\x1b[D", "1", 'D'}},
    {71, 119, 151, {"\x1b[H", "1", 'H'}},  {79, 117, 159, {"\x1b[F", "1", 'F'}},
    {73, 132, 153, {"\x1b[5~", "5", '~'}}, {81, 118, 161, {"\x1b[6~", "6", '~'}},
    {82, 146, 162, {"\x1b[2~", "2", '~'}}, {83, 147, 163, {"\x1b[3~", "3", '~'}},
};

// Alt with a printable key: the scan code and the character xterm prefixes with ESC.
constexpr const char* kAltRow1 = "qwertyuiop[]";  // scan 16-27
constexpr const char* kAltRow2 = "asdfghjkl;'`";  // scan 30-41
constexpr const char* kAltRow3 = "zxcvbnm,./";    // scan 44-53

}  // namespace

std::string XtermBytes(Key key) {
  const uint8_t ch = platform::KeyChar(key);
  const uint8_t scan = platform::KeyScan(key);
  if (key == platform::keys::kBackspace) return "\x7f";
  if (key == platform::keys::kCtrlBackspace) return "\x08";
  if (key == platform::keys::kCtrlEnter) return "\n";
  if (ch != 0) return std::string(1, static_cast<char>(ch));

  if (scan >= 59 && scan <= 68) return Modified(kF[scan - 59], 1);
  if (scan >= 84 && scan <= 93) return Modified(kF[scan - 84], 2);
  if (scan >= 94 && scan <= 103) return Modified(kF[scan - 94], 5);
  if (scan >= 104 && scan <= 113) return Modified(kF[scan - 104], 3);
  if (scan >= 133 && scan <= 140) {
    static constexpr int kMods[8] = {1, 1, 2, 2, 5, 5, 3, 3};
    return Modified(kF[10 + (scan - 133) % 2], kMods[scan - 133]);
  }
  for (const Nav& n : kNav) {
    if (scan == n.plain) return Modified(n.bytes, 1);
    if (scan == n.ctrl) return Modified(n.bytes, 5);
    if (scan == n.alt) return Modified(n.bytes, 3);
  }
  if (scan == 15) return "\x1b[Z";
  if (scan == 1) return "\x1b[27;3;27~";  // ESC ESC would read as Esc pressed twice
  if (scan == 14) return "\x1b\x7f";
  if (scan == 28) return "\x1b\r";
  // xterm sends these only with modifyOtherKeys on.
  if (scan == 165) return "\x1b[27;3;9~";
  if (scan == 148) return "\x1b[27;5;9~";
  auto alt = [](char c) { return std::string("\x1b") + c; };
  if (scan >= 16 && scan <= 27) return alt(kAltRow1[scan - 16]);
  if (scan >= 30 && scan <= 41) return alt(kAltRow2[scan - 30]);
  if (scan == 43) return alt('\\');
  if (scan >= 44 && scan <= 53) return alt(kAltRow3[scan - 44]);
  if (scan >= 120 && scan <= 128) return alt(static_cast<char>('1' + scan - 120));
  if (scan == 129) return alt('0');
  if (scan == 130) return alt('-');
  if (scan == 131) return alt('=');
  return {};
}

}  // namespace vxq::testing
