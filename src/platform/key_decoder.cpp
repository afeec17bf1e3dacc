#include "platform/key_decoder.h"

#include <array>
#include <optional>

#include "platform/cp437.h"

namespace vxq::platform {
namespace {

// An extended key and its scan codes plain, with Shift, with Ctrl and with Alt.
struct KeyRow {
  uint8_t plain, shift, ctrl, alt;
};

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

constexpr std::array<KeyRow, kNamedCount> kRows = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152}, {80, 80, 145, 160}, {77, 77, 116, 157},   {75, 75, 115, 155},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163}, {76, 76, 143, 156},
}};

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

// CSI n ~ : the number of the key.
std::optional<Named> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHomeKey;  // 7 and 8: rxvt
    case 2:
      return kInsKey;
    case 3:
      return kDelKey;
    case 4:
    case 8:
      return kEndKey;
    case 5:
      return kPgUpKey;
    case 6:
      return kPgDnKey;
    case 11:
      return kF1;  // 11-14: rxvt and some emulators for F1-F4
    case 12:
      return kF2;
    case 13:
      return kF3;
    case 14:
      return kF4;
    case 15:
      return kF5;
    case 17:
      return kF6;
    case 18:
      return kF7;
    case 19:
      return kF8;
    case 20:
      return kF9;
    case 21:
      return kF10;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return std::nullopt;
  }
}

// The Linux console and rxvt send Shift F3 to Shift F10 as these numbers.
std::optional<Named> ShiftedTildeKey(int n) {
  switch (n) {
    case 25:
      return kF3;
    case 26:
      return kF4;
    case 28:
      return kF5;
    case 29:
      return kF6;
    case 31:
      return kF7;
    case 32:
      return kF8;
    case 33:
      return kF9;
    case 34:
      return kF10;
    default:
      return std::nullopt;
  }
}

// CSI or SS3 with a final letter.
std::optional<Named> LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUpKey;
    case 'B':
      return kDownKey;
    case 'C':
      return kRightKey;
    case 'D':
      return kLeftKey;
    case 'H':
      return kHomeKey;
    case 'F':
      return kEndKey;
    case 'E':
    case 'G':
      return kCentre;  // keypad 5
    case 'P':
      return kF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case arrows: Shift with CSI, Ctrl with SS3.
std::optional<Named> RxvtArrow(char final) {
  switch (final) {
    case 'a':
      return kUpKey;
    case 'b':
      return kDownKey;
    case 'c':
      return kRightKey;
    case 'd':
      return kLeftKey;
    default:
      return std::nullopt;
  }
}

constexpr int kShiftParam = 2;
constexpr int kCtrlParam = 5;
constexpr int kScrollLockParam = 6;  // Ctrl Shift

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
    switch (c) {
      case '@':
      case '2':
      case ' ':
        return ExtKey(3);
      case '[':
        return keys::kEsc;
      case '\\':
        return KeyOfByte(28);
      case ']':
        return KeyOfByte(29);
      case '^':
      case '6':
        return KeyOfByte(30);
      case '_':
      case '-':
        return KeyOfByte(31);
      default:
        break;
    }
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

// A mouse report at a 1-based cell: button presses are keys, the rest moves the pointer.
InputEvent MouseEv(int button_bits, bool press, int col, int row) {
  InputEvent e;
  e.key.row = row < 1 ? 1 : row;
  e.key.col = col < 1 ? 1 : col;
  const bool motion = button_bits & 32, wheel = button_bits & 64;
  const int button = button_bits & 3;
  if (press && !motion && !wheel && (button == 0 || button == 2)) {
    e.kind = InputEvent::Kind::kKey;
    e.key.key = button == 0 ? keys::kMouseLeft : keys::kMouseRight;
  } else {
    e.kind = InputEvent::Kind::kPointer;
  }
  return e;
}

constexpr size_t kMaxSequence = 48;  // longer is noise, not a key

}  // namespace

Key KeyOfByte(uint8_t b) {
  switch (b) {
    case 0:
      return ExtKey(3);  // Ctrl @
    case 8:
      return keys::kCtrlBackspace;
    case 127:
      return keys::kBackspace;
    case 28:
      return MakeKey(28, 0x2B);
    case 29:
      return MakeKey(29, 0x1B);
    case 30:
      return MakeKey(30, 0x07);
    case 31:
      return MakeKey(31, 0x0C);
    default:
      return CharKey(b);
  }
}

Key AltOf(Key key) {
  switch (key) {
    case keys::kEsc:
      return ExtKey(1);
    case keys::kBackspace:
      return ExtKey(14);
    case keys::kEnter:
      return ExtKey(28);
    case keys::kTab:
      return ExtKey(165);
    default:
      break;
  }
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
  Result r;
  r.kind = Result::kDone;
  r.length = length;
  for (const auto& [bytes, key] : fallbacks_) {
    if (buf.substr(0, length) == bytes) {
      r.has_event = true;
      r.event = KeyEv(key);
      break;
    }
  }
  return r;
}

KeyDecoder::Result KeyDecoder::ParseCsi(std::string_view buf, bool at_timeout) const {
  Result more;  // kNeedMore
  auto done = [](size_t len, std::optional<InputEvent> e) {
    Result r;
    r.kind = Result::kDone;
    r.length = len;
    if (e) {
      r.has_event = true;
      r.event = *e;
    }
    return r;
  };
  if (buf.size() < 3) return more;
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (buf[2] == '[') {
    if (buf.size() < 4) return more;
    if (buf[3] >= 'A' && buf[3] <= 'E')
      return done(4, KeyEv(ExtKey(static_cast<uint8_t>(59 + buf[3] - 'A'))));
    return done(4, std::nullopt);
  }
  // X10 mouse report: ESC [ M, then button, column and row, each plus 32.
  if (buf[2] == 'M') {
    if (buf.size() < 6) return more;
    const int b = static_cast<uint8_t>(buf[3]) - 32;
    const bool press = (b & 3) != 3;
    return done(
        6, MouseEv(b, press, static_cast<uint8_t>(buf[4]) - 32, static_cast<uint8_t>(buf[5]) - 32));
  }
  size_t i = 2;
  while (i < buf.size() && buf[i] >= 0x30 && buf[i] <= 0x3F) ++i;
  while (i < buf.size() && buf[i] >= 0x20 && buf[i] <= 0x2F) ++i;
  if (i >= buf.size()) return buf.size() > kMaxSequence ? done(buf.size(), std::nullopt) : more;
  const char final = buf[i];
  if (final < 0x40 || final > 0x7E) return done(i, std::nullopt);  // broken: drop it
  (void)at_timeout;
  const size_t len = i + 1;
  std::string_view param_text = buf.substr(2, i - 2);
  // SGR mouse report: ESC [ < button ; column ; row M (press) or m (release).
  if (!param_text.empty() && param_text[0] == '<') {
    std::vector<int> p = Params(param_text.substr(1));
    if (p.size() < 3 || (final != 'M' && final != 'm')) return done(len, std::nullopt);
    return done(len, MouseEv(p[0], final == 'M', p[1], p[2]));
  }
  if (!param_text.empty() && (param_text[0] < '0' || param_text[0] > ';'))
    return Fallback(buf, len);  // private forms (?, >, =) are replies, not keys
  std::vector<int> p = Params(param_text);
  const int mod = p.size() > 1 ? p[1] : 1;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
      if (p[0] == 27 && p.size() >= 3) {  // xterm modifyOtherKeys: CSI 27 ; m ; code ~
        Key k = OtherKey(static_cast<uint32_t>(p[2]), p[1]);
        return k ? done(len, KeyEv(k)) : done(len, std::nullopt);
      }
      int m = mod;
      if (final == '^') m = kCtrlParam;
      if (final == '$') m = kShiftParam;
      if (final == '@') m = kScrollLockParam;
      if (p[0] == 24 && m == kScrollLockParam) {
        InputEvent e;
        e.kind = InputEvent::Kind::kScrollLockToggle;
        return done(len, e);
      }
      // Ctrl Shift F11 stands for Ctrl Break, which no terminal can send: the BIOS word 0000h.
      if (p[0] == 23 && m == kScrollLockParam) return done(len, KeyEv(keys::kCtrlBreak));
      if (auto n = TildeKey(p[0])) return done(len, KeyEv(WithModifier(*n, m)));
      if (auto n = ShiftedTildeKey(p[0])) return done(len, KeyEv(WithModifier(*n, kShiftParam)));
      return Fallback(buf, len);
    }
    case 'u': {
      Key k = OtherKey(static_cast<uint32_t>(p[0]), mod);
      return k ? done(len, KeyEv(k)) : done(len, std::nullopt);
    }
    case 'Z':
      return done(len, KeyEv(keys::kShiftTab));
    default:
      break;
  }
  if (auto n = LetterKey(final)) return done(len, KeyEv(WithModifier(*n, mod)));
  if (auto n = RxvtArrow(final)) return done(len, KeyEv(WithModifier(*n, kShiftParam)));
  return Fallback(buf, len);
}

KeyDecoder::Result KeyDecoder::ParseSs3(std::string_view buf, bool at_timeout) const {
  (void)at_timeout;
  Result more;
  if (buf.size() < 3) return more;
  size_t i = 2;
  while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') ++i;  // old forms: ESC O 5 A
  if (i >= buf.size()) return buf.size() > 8 ? Fallback(buf, buf.size()) : more;
  const int mod = i > 2 ? buf[i - 1] - '0' : 1;
  const char final = buf[i];
  const size_t len = i + 1;
  Result r;
  r.kind = Result::kDone;
  r.length = len;
  std::optional<Key> key;
  if (auto n = LetterKey(final))
    key = WithModifier(*n, mod);
  else if (auto m = RxvtArrow(final))
    key = WithModifier(*m, kCtrlParam);
  else if (final == 'M')
    key = keys::kEnter;  // keypad in application mode
  else if (final == 'j')
    key = CharKey('*');
  else if (final == 'k')
    key = CharKey('+');
  else if (final == 'm')
    key = CharKey('-');
  else if (final == 'n')
    key = CharKey('.');
  else if (final == 'o')
    key = CharKey('/');
  else if (final >= 'p' && final <= 'y')
    key = CharKey(static_cast<uint8_t>('0' + final - 'p'));
  if (!key) return Fallback(buf, len);
  r.has_event = true;
  r.event = KeyEv(*key);
  return r;
}

KeyDecoder::Result KeyDecoder::Parse(std::string_view buf, bool at_timeout) const {
  Result r;
  r.kind = Result::kDone;
  const uint8_t b0 = static_cast<uint8_t>(buf[0]);
  if (b0 != 0x1B) {
    if (b0 < 0x80) {
      r.length = 1;
      r.has_event = true;
      r.event = KeyEv(KeyOfByte(b0));
      return r;
    }
    // UTF-8: the character shows as its PC code where the set has it.
    size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (need == 1 || b0 >= 0xF8) {
      r.length = 1;  // a stray byte
      return r;
    }
    for (size_t k = 1; k < need && k < buf.size(); ++k) {
      if ((static_cast<uint8_t>(buf[k]) & 0xC0) != 0x80) {
        r.length = k;  // broken sequence: drop what came so far
        return r;
      }
    }
    if (buf.size() < need) {
      if (at_timeout)
        r.length = buf.size();
      else
        r.kind = Result::kNeedMore;
      return r;
    }
    char32_t c = b0 & (0x7F >> need);
    for (size_t k = 1; k < need; ++k) c = (c << 6) | (static_cast<uint8_t>(buf[k]) & 0x3F);
    r.length = need;
    int code = UnicodeToCp437(c);
    if (code > 0) {
      r.has_event = true;
      r.event = KeyEv(MakeKey(static_cast<uint8_t>(code), 0));
    }
    return r;
  }
  if (buf.size() == 1) {
    if (!at_timeout) return Result{};
    r.length = 1;
    r.has_event = true;
    r.event = KeyEv(keys::kEsc);
    return r;
  }
  const char b1 = buf[1];
  if (b1 == '[' || b1 == 'O') {
    Result s = b1 == '[' ? ParseCsi(buf, at_timeout) : ParseSs3(buf, at_timeout);
    if (s.kind == Result::kDone || !at_timeout) return s;
    if (buf.size() == 2) {  // ESC [ or ESC O alone: Alt with the key
      r.length = 2;
      r.has_event = true;
      r.event = KeyEv(AltOf(CharKey(static_cast<uint8_t>(b1))));
      return r;
    }
    r.length = buf.size();  // a sequence cut short: nothing a user typed
    return r;
  }
  if (b1 == '\x1b') {
    // ESC ESC [ ... is Alt with a key (rxvt and some others); otherwise the first ESC is Esc.
    if (buf.size() == 2 && !at_timeout) return Result{};
    if (buf.size() >= 3 && (buf[2] == '[' || buf[2] == 'O')) {
      Result s = Parse(buf.substr(1), at_timeout);
      if (s.kind == Result::kNeedMore) return s;
      s.length += 1;
      if (s.has_event && s.event.kind == InputEvent::Kind::kKey && !s.event.key.IsMouse())
        s.event.key.key = AltOf(s.event.key.key);
      return s;
    }
    r.length = 1;
    r.has_event = true;
    r.event = KeyEv(keys::kEsc);
    return r;
  }
  if (static_cast<uint8_t>(b1) >= 0x80) {
    r.length = 1;
    r.has_event = true;
    r.event = KeyEv(keys::kEsc);
    return r;
  }
  r.length = 2;
  r.has_event = true;
  // The Linux console sends ESC Tab for Shift Tab (and for Alt Tab, which window systems
  // keep for themselves anyway): the data-entry screens need Shift Tab.
  r.event = KeyEv(b1 == '\t' ? keys::kShiftTab : AltOf(KeyOfByte(static_cast<uint8_t>(b1))));
  return r;
}

void KeyDecoder::Drain(bool at_timeout) {
  while (!pending_.empty()) {
    Result r = Parse(pending_, at_timeout);
    if (r.kind == Result::kNeedMore) return;
    if (r.length == 0) r.length = 1;  // never stall on a byte
    if (r.has_event) out_.push_back(r.event);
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
