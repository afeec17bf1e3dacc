#include "platform/key_decoder.h"

#include <array>
#include <optional>

#include "platform/cp437.h"

namespace vxq::platform {
namespace {

using KeyRow = ScanCodes;

enum Named : int {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUpKey,
  kDownKey,
  kRightKey,
  kLeftKey,
  kHomeKey,
  kEndKey,
  kPgUpKey,
  kPgDnKey,
  kInsKey,
  kDelKey,
  kCentre,
  kNamedCount
};

// The function keys' rows, then these.
constexpr KeyRow kCursorRows[] = {
    // plain, Shift, Ctrl, Alt: the cursor keys keep their plain code with Shift
    {72, 72, 141, 152},  // Up
    {80, 80, 145, 160},  // Down
    {77, 77, 116, 157},  // Right
    {75, 75, 115, 155},  // Left
    {71, 71, 119, 151},  // Home
    {79, 79, 117, 159},  // End
    {73, 73, 132, 153},  // PgUp
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
    {76, 76, 143, 156},  // keypad 5
};

constexpr std::array<KeyRow, kNamedCount> kRows = [] {
  static_assert(kF1 == 0 && kUpKey == kFunctionKeyScans.size() &&
                kNamedCount == kUpKey + std::size(kCursorRows));
  std::array<KeyRow, kNamedCount> rows{};
  size_t n = 0;
  for (const KeyRow& r : kFunctionKeyScans) rows[n++] = r;
  for (const KeyRow& r : kCursorRows) rows[n++] = r;
  return rows;
}();

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8). Some terminals report
// the Alt key as Meta, so Meta counts as Alt. Alt wins over Ctrl, Ctrl over Shift, as on
// the PC keyboard.
int ModifierBits(int param) {
  int bits = param > 1 ? param - 1 : 0;
  if (bits & 8) bits |= 2;
  return bits;
}

Key WithModifier(Named n, int param) {
  const int bits = ModifierBits(param);
  const KeyRow& r = kRows[n];
  if (bits & 2) return ExtKey(r.alt);
  if (bits & 4) return ExtKey(r.ctrl);
  if (bits & 1) return ExtKey(r.shift);
  return ExtKey(r.plain);
}

// One row of a lookup table: what arrives, and what it stands for.
template <typename From, typename To>
struct Pair {
  From from;
  To to;
};

template <typename From, typename To, size_t N>
constexpr std::optional<To> LookUp(const Pair<From, To> (&table)[N], From from) {
  for (const auto& p : table)
    if (p.from == from) return p.to;
  return std::nullopt;
}

// CSI n ~ : the number of the key. 7 and 8 are rxvt's Home and End; 11 to 14 are F1 to F4
// from rxvt and some emulators.
constexpr Pair<int, Named> kTildeKeys[] = {
    {1, kHomeKey}, {2, kInsKey},  {3, kDelKey}, {4, kEndKey}, {5, kPgUpKey},
    {6, kPgDnKey}, {7, kHomeKey}, {8, kEndKey}, {11, kF1},    {12, kF2},
    {13, kF3},     {14, kF4},     {15, kF5},    {17, kF6},    {18, kF7},
    {19, kF8},     {20, kF9},     {21, kF10},   {23, kF11},   {24, kF12},
};

// The Linux console and rxvt send Shift F3 to Shift F10 as these numbers.
constexpr Pair<int, Named> kShiftedTildeKeys[] = {
    {25, kF3}, {26, kF4}, {28, kF5}, {29, kF6}, {31, kF7}, {32, kF8}, {33, kF9}, {34, kF10},
};

// CSI or SS3 with a final letter.
constexpr Pair<char, Named> kLetterKeys[] = {
    {'A', kUpKey},   {'B', kDownKey}, {'C', kRightKey}, {'D', kLeftKey},
    {'H', kHomeKey}, {'F', kEndKey},  {'E', kCentre},   {'G', kCentre},  // keypad 5
    {'P', kF1},      {'Q', kF2},      {'R', kF3},       {'S', kF4},
};

// rxvt's lower-case arrows: Shift with CSI, Ctrl with SS3.
constexpr Pair<char, Named> kRxvtArrows[] = {
    {'a', kUpKey},
    {'b', kDownKey},
    {'c', kRightKey},
    {'d', kLeftKey},
};

// SS3 with a final of the keypad in application mode: the character of the key.
constexpr Pair<char, uint8_t> kKeypadKeys[] = {
    {'M', '\r'}, {'j', '*'}, {'k', '+'}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'p', '0'}, {'q', '1'},
    {'r', '2'},  {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// Bytes whose key is not what CharKey gives for them (see the header).
constexpr Pair<uint8_t, Key> kByteKeys[] = {
    {0, ExtKey(3)},  // Ctrl @
    {8, keys::kCtrlBackspace},
    {127, keys::kBackspace},
    {28, MakeKey(28, 0x2B)},  // Ctrl \, Ctrl ], Ctrl ^ and Ctrl _ with their keys' scan codes
    {29, MakeKey(29, 0x1B)},
    {30, MakeKey(30, 0x07)},
    {31, MakeKey(31, 0x0C)},
};

// Alt with keys whose Alt form has a scan code of its own.
constexpr Pair<Key, Key> kAltKeys[] = {
    {keys::kEsc, ExtKey(1)},
    {keys::kBackspace, ExtKey(14)},
    {keys::kEnter, ExtKey(28)},
    {keys::kTab, ExtKey(165)},
};

// Ctrl with a key that is no letter, reported as the key with a modifier: the control byte
// the PC keyboard gives for it.
constexpr Pair<char, uint8_t> kCtrlPunctuation[] = {
    {'@', 0},  {'2', 0},  {' ', 0},  {'[', 27}, {'\\', 28},
    {']', 29}, {'^', 30}, {'6', 30}, {'_', 31}, {'-', 31},
};

constexpr int kShiftParam = 2;
constexpr int kCtrlParam = 5;
constexpr int kScrollLockParam = 6;  // Ctrl Shift

// rxvt's finals that stand for a modifier of their own in place of '~'.
constexpr Pair<char, int> kRxvtModifierFinals[] = {
    {'^', kCtrlParam},
    {'$', kShiftParam},
    {'@', kScrollLockParam},
};

InputEvent KeyEv(Key k) {
  InputEvent e;
  e.key.key = k;
  return e;
}

// A key given as a character and xterm's modifier parameter (modifyOtherKeys and the
// CSI u form): Ctrl Tab, Alt Enter and the like, which plain bytes cannot carry.
Key OtherKey(uint32_t code, int param) {
  const int bits = ModifierBits(param);
  const bool shift = bits & 1, alt = bits & 2, ctrl = bits & 4;
  Key base;
  if (code < 128) {
    base = KeyOfByte(static_cast<uint8_t>(code));
  } else {
    int cp = UnicodeToCp437(code);
    if (cp < 0) return 0;
    base = MakeKey(static_cast<uint8_t>(cp), 0);
  }
  if (code == 9) {
    if (alt) return ExtKey(165);
    if (ctrl) return ExtKey(148);
    if (shift) return keys::kShiftTab;
    return keys::kTab;
  }
  if (code == 13 && ctrl && !alt) return keys::kCtrlEnter;
  if ((code == 127 || code == 8) && ctrl && !alt) return keys::kCtrlBackspace;
  if (code == 127 || code == 8) base = keys::kBackspace;
  if (alt) return AltOf(base);
  if (ctrl && code < 128) {
    const char c = static_cast<char>(code);
    if (Key k = CtrlKey(c)) return k;
    if (auto byte = LookUp(kCtrlPunctuation, c)) return KeyOfByte(*byte);
  }
  return base;
}

std::vector<int> Params(std::string_view p) {
  std::vector<int> out{0};
  for (char c : p) {
    if (c == ';' || c == ':') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// A mouse report at a 1-based cell: presses of the left and right buttons and notches of the
// wheel (buttons 4 and 5, reported as 64 and 65) are keys; the rest moves the pointer. The
// modifier bits (4, 8, 16) do not matter: Ctrl with a click is still a click. The middle
// button and the sideways wheel (66, 67) have nothing to do here.
InputEvent MouseEv(int button_bits, bool press, int col, int row) {
  InputEvent e;
  e.key.row = row < 1 ? 1 : row;
  e.key.col = col < 1 ? 1 : col;
  e.kind = InputEvent::Kind::kPointer;
  const bool motion = button_bits & 32, wheel = button_bits & 64;
  const int button = button_bits & 3;
  if (!press || motion || (button_bits & 128)) return e;
  if (wheel && button < 2) {
    e.kind = InputEvent::Kind::kKey;
    e.key.key = button == 0 ? keys::kWheelUp : keys::kWheelDown;
  } else if (!wheel && (button == 0 || button == 2)) {
    e.kind = InputEvent::Kind::kKey;
    e.key.key = button == 0 ? keys::kMouseLeft : keys::kMouseRight;
  }
  return e;
}

// A key from CSI n ~ (or rxvt's ^, $ and @ in its place) with the modifier parameter.
std::optional<InputEvent> TildeEvent(int n, int mod) {
  if (n == 24 && mod == kScrollLockParam) {
    InputEvent e;
    e.kind = InputEvent::Kind::kScrollLockToggle;
    return e;
  }
  // Ctrl Shift F11 stands for Ctrl Break, which no terminal can send: the BIOS word 0000h.
  if (n == 23 && mod == kScrollLockParam) return KeyEv(keys::kCtrlBreak);
  if (auto k = LookUp(kTildeKeys, n)) return KeyEv(WithModifier(*k, mod));
  if (auto k = LookUp(kShiftedTildeKeys, n)) return KeyEv(WithModifier(*k, kShiftParam));
  return std::nullopt;
}

constexpr size_t kMaxSequence = 48;  // longer is noise, not a key

}  // namespace

Key KeyOfByte(uint8_t b) {
  if (auto k = LookUp(kByteKeys, b)) return *k;
  return CharKey(b);
}

Key AltOf(Key key) {
  if (auto k = LookUp(kAltKeys, key)) return *k;
  const uint8_t ch = KeyChar(key), scan = KeyScan(key);
  if (ch == 0) {
    for (const KeyRow& r : kRows)
      if (scan == r.plain || scan == r.shift || scan == r.ctrl) return ExtKey(r.alt);
    return key;
  }
  if (ch >= 1 && ch <= 26) return AltKey(static_cast<char>('a' + ch - 1));
  if (ch >= 128) return key;
  if (Key k = AltKey(static_cast<char>(ch))) return k;
  // Punctuation keys: Alt gives the key's own scan code with character 0; on the top row
  // (scan codes 2 to 13, whose shifted characters arrive here) the Alt codes 120 to 131.
  if (ch > 32 && scan >= 2 && scan <= 13) return ExtKey(static_cast<uint8_t>(scan + 118));
  if (ch > 32 && scan >= 16 && scan <= 53) return ExtKey(scan);
  return key;
}

void KeyDecoder::AddFallback(std::string bytes, Key key) {
  if (bytes.size() < 2 || bytes[0] != '\x1b') return;  // single bytes are decided above
  fallbacks_.emplace_back(std::move(bytes), key);
}

KeyDecoder::Result KeyDecoder::Fallback(std::string_view buf, size_t length) const {
  for (const auto& [bytes, key] : fallbacks_)
    if (buf.substr(0, length) == bytes) return Result::Done(length, KeyEv(key));
  return Result::Done(length);
}

KeyDecoder::Result KeyDecoder::ParseCsi(std::string_view buf) const {
  if (buf.size() < 3) return Result::NeedMore();
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (buf[2] == '[') {
    if (buf.size() < 4) return Result::NeedMore();
    if (buf[3] >= 'A' && buf[3] <= 'E')
      return Result::Done(4, KeyEv(ExtKey(FunctionKeyScan(buf[3] - 'A' + 1, 0))));
    return Result::Done(4);
  }
  // X10 mouse report: ESC [ M, then button, column and row, each plus 32.
  if (buf[2] == 'M') {
    if (buf.size() < 6) return Result::NeedMore();
    const int b = static_cast<uint8_t>(buf[3]) - 32;
    const bool press = (b & 3) != 3;
    return Result::Done(
        6, MouseEv(b, press, static_cast<uint8_t>(buf[4]) - 32, static_cast<uint8_t>(buf[5]) - 32));
  }
  size_t i = 2;
  while (i < buf.size() && buf[i] >= 0x30 && buf[i] <= 0x3F) ++i;
  // rxvt ends its Shift forms in '$', by the standard an intermediate byte, right after a
  // plain number (ESC [ 2 $ is Shift Ins): there it is the final, or the key would be lost.
  const bool rxvt_shift = i < buf.size() && buf[i] == '$' && i > 2 &&
                          buf.substr(2, i - 2).find_first_not_of("0123456789") == buf.npos;
  if (!rxvt_shift)
    while (i < buf.size() && buf[i] >= 0x20 && buf[i] <= 0x2F) ++i;
  if (i >= buf.size()) {
    return buf.size() > kMaxSequence ? Result::Done(buf.size()) : Result::NeedMore();
  }
  const char final = buf[i];
  if (!rxvt_shift && (final < 0x40 || final > 0x7E)) return Result::Done(i);  // broken: drop it
  const size_t len = i + 1;
  std::string_view param_text = buf.substr(2, i - 2);
  // SGR mouse report: ESC [ < button ; column ; row M (press) or m (release).
  if (!param_text.empty() && param_text[0] == '<') {
    std::vector<int> p = Params(param_text.substr(1));
    if (p.size() < 3 || (final != 'M' && final != 'm')) return Result::Done(len);
    return Result::Done(len, MouseEv(p[0], final == 'M', p[1], p[2]));
  }
  if (!param_text.empty() && (param_text[0] < '0' || param_text[0] > ';'))
    return Fallback(buf, len);  // private forms (?, >, =) are replies, not keys
  std::vector<int> p = Params(param_text);
  const int mod = p.size() > 1 ? p[1] : 1;
  auto other_key = [len](uint32_t code, int param) {
    Key k = OtherKey(code, param);
    return k ? Result::Done(len, KeyEv(k)) : Result::Done(len);
  };
  // CSI n ~, or rxvt's forms that put the modifier into the final.
  const std::optional<int> tilde_mod = final == '~' ? mod : LookUp(kRxvtModifierFinals, final);
  if (tilde_mod) {
    // xterm's modifyOtherKeys: CSI 27 ; modifier ; code ~
    if (p[0] == 27 && p.size() >= 3) return other_key(static_cast<uint32_t>(p[2]), p[1]);
    if (auto e = TildeEvent(p[0], *tilde_mod)) return Result::Done(len, e);
    return Fallback(buf, len);
  }
  if (final == 'u') return other_key(static_cast<uint32_t>(p[0]), mod);
  if (final == 'Z') return Result::Done(len, KeyEv(keys::kShiftTab));
  if (auto n = LookUp(kLetterKeys, final)) return Result::Done(len, KeyEv(WithModifier(*n, mod)));
  if (auto n = LookUp(kRxvtArrows, final))
    return Result::Done(len, KeyEv(WithModifier(*n, kShiftParam)));
  return Fallback(buf, len);
}

KeyDecoder::Result KeyDecoder::ParseSs3(std::string_view buf) const {
  if (buf.size() < 3) return Result::NeedMore();
  size_t i = 2;
  while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') ++i;  // old forms: ESC O 5 A
  if (i >= buf.size()) return buf.size() > 8 ? Fallback(buf, buf.size()) : Result::NeedMore();
  const int mod = i > 2 ? buf[i - 1] - '0' : 1;
  const char final = buf[i];
  const size_t len = i + 1;
  if (auto n = LookUp(kLetterKeys, final)) return Result::Done(len, KeyEv(WithModifier(*n, mod)));
  if (auto n = LookUp(kRxvtArrows, final))
    return Result::Done(len, KeyEv(WithModifier(*n, kCtrlParam)));
  if (auto ch = LookUp(kKeypadKeys, final)) return Result::Done(len, KeyEv(CharKey(*ch)));
  return Fallback(buf, len);
}

// UTF-8: the character shows as its PC code where the set has it.
KeyDecoder::Result KeyDecoder::ParseUtf8(std::string_view buf, bool at_timeout) const {
  const uint8_t b0 = static_cast<uint8_t>(buf[0]);
  const size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (need == 1 || b0 >= 0xF8) return Result::Done(1);  // a stray byte
  for (size_t k = 1; k < need && k < buf.size(); ++k) {
    // A broken sequence: drop what came so far.
    if ((static_cast<uint8_t>(buf[k]) & 0xC0) != 0x80) return Result::Done(k);
  }
  if (buf.size() < need) return at_timeout ? Result::Done(buf.size()) : Result::NeedMore();
  char32_t c = b0 & (0x7F >> need);
  for (size_t k = 1; k < need; ++k) c = (c << 6) | (static_cast<uint8_t>(buf[k]) & 0x3F);
  const int code = UnicodeToCp437(c);
  if (code <= 0) return Result::Done(need);
  return Result::Done(need, KeyEv(MakeKey(static_cast<uint8_t>(code), 0)));
}

KeyDecoder::Result KeyDecoder::Parse(std::string_view buf, bool at_timeout) const {
  const uint8_t b0 = static_cast<uint8_t>(buf[0]);
  if (b0 != 0x1B) {
    if (b0 < 0x80) return Result::Done(1, KeyEv(KeyOfByte(b0)));
    return ParseUtf8(buf, at_timeout);
  }
  if (buf.size() == 1) return at_timeout ? Result::Done(1, KeyEv(keys::kEsc)) : Result::NeedMore();
  const char b1 = buf[1];
  if (b1 == '[' || b1 == 'O') {
    Result s = b1 == '[' ? ParseCsi(buf) : ParseSs3(buf);
    if (!s.need_more || !at_timeout) return s;
    // ESC [ or ESC O alone: Alt with the key.
    if (buf.size() == 2) return Result::Done(2, KeyEv(AltOf(CharKey(static_cast<uint8_t>(b1)))));
    return Result::Done(buf.size());  // a sequence cut short: nothing a user typed
  }
  if (b1 == '\x1b') {
    // ESC ESC [ ... is Alt with a key (rxvt and some others); otherwise the first ESC is Esc.
    if (buf.size() == 2 && !at_timeout) return Result::NeedMore();
    if (buf.size() >= 3 && (buf[2] == '[' || buf[2] == 'O')) {
      Result s = Parse(buf.substr(1), at_timeout);
      if (s.need_more) return s;
      // Nobody holds Alt on a mouse report: the first ESC was an Esc that came just before
      // a click or a turn of the wheel, and both count.
      if (s.event && (s.event->kind == InputEvent::Kind::kPointer || s.event->key.IsMouse()))
        return Result::Done(1, KeyEv(keys::kEsc));
      s.length += 1;
      if (s.event && s.event->kind == InputEvent::Kind::kKey)
        s.event->key.key = AltOf(s.event->key.key);
      return s;
    }
    return Result::Done(1, KeyEv(keys::kEsc));
  }
  if (static_cast<uint8_t>(b1) >= 0x80) return Result::Done(1, KeyEv(keys::kEsc));
  // The Linux console sends ESC Tab for Shift Tab (and for Alt Tab, which window systems
  // keep for themselves anyway): the data-entry screens need Shift Tab.
  return Result::Done(
      2, KeyEv(b1 == '\t' ? keys::kShiftTab : AltOf(KeyOfByte(static_cast<uint8_t>(b1)))));
}

void KeyDecoder::Drain(bool at_timeout) {
  while (!pending_.empty()) {
    Result r = Parse(pending_, at_timeout);
    if (r.need_more) return;
    if (r.length == 0) r.length = 1;  // never stall on a byte
    if (r.event) out_.push_back(*r.event);
    pending_.erase(0, r.length);
  }
}

void KeyDecoder::Feed(uint8_t byte) {
  pending_.push_back(static_cast<char>(byte));
  Drain(false);
}

void KeyDecoder::Timeout() { Drain(true); }

bool KeyDecoder::Pop(InputEvent& out) {
  if (out_.empty()) return false;
  out = out_.front();
  out_.pop_front();
  return true;
}

}  // namespace vxq::platform
