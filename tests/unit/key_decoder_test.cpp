// Bytes in, key words out: what xterm, tmux, rxvt and the Linux console send.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/xterm_key_bytes.h"

namespace vxq::platform {
namespace {

using Kind = InputEvent::Kind;

// Feeds the bytes as one burst (the way a terminal writes a sequence), then lets the Escape
// delay pass, and returns the key words that came out.
std::vector<Key> Decode(std::string_view bytes, KeyDecoder* with = nullptr) {
  KeyDecoder local;
  // A test that needs fallbacks passes its own decoder. Otherwise each call starts with a fresh
  // one, so no half-read sequence carries over from an earlier call.
  KeyDecoder& d = with ? *with : local;
  d.Feed(bytes);
  // Has to follow the last byte, since it settles what the decoder still holds back. A lone ESC
  // becomes Esc and a bare ESC [ becomes Alt [, while a longer unfinished sequence such as ESC [ 1
  // ; gives nothing.
  d.Timeout();
  std::vector<Key> out;
  // Events that are no key leave 0xFFFF in the list, so their place among the keys can be checked
  // too. ESC, a motion report and x give Esc, 0xFFFF, 0x2D78.
  InputEvent e;
  while (d.Pop(e)) out.push_back(e.kind == Kind::kKey ? e.key.key : Key{0xFFFF});
  return out;
}

struct Case {
  // Read as a C string that ends at the first NUL, so a row cannot hold a NUL with more bytes
  // behind it. A row that starts with NUL stands for that single byte, which the loop over the
  // table restores.
  const char* bytes;
  Key key;
  const char* what;
};

// A key word has the PC scan code in its high byte and the character in its low byte: a is 0x1E61,
// scan code 0x1E and 0x61. Keys without a character have a zero low byte, as Alt X, 0x2D00. In the
// xterm forms the second parameter is 1 plus the modifier bits, Shift 1, Alt 2, Ctrl 4 and Meta 8.
// So 5 is Ctrl alone, and 7 is 1 + 2 + 4, Ctrl with Alt, where Alt decides the key word.
const Case kCases[] = {
    // Plain bytes.
    {"a", 0x1E61, "a"},
    {"A", 0x1E41, "A"},
    {"\r", keys::kEnter, "Enter"},
    {"\n", keys::kCtrlEnter, "Ctrl Enter"},
    {"\x7f", keys::kBackspace, "Backspace (DEL)"},
    {"\x08", keys::kCtrlBackspace, "Ctrl Backspace (BS)"},
    {"\t", keys::kTab, "Tab"},
    {"\x01", 0x1E01, "Ctrl A"},
    {"\x03", 0x2E03, "Ctrl C reaches the program"},
    {"\x11", 0x1011, "Ctrl Q"},
    {"\x13", 0x1F13, "Ctrl S"},
    {"\x1a", 0x2C1A, "Ctrl Z"},
    {"\x1c", 0x2B1C, "Ctrl backslash"},
    {std::string_view("\0", 1).data(), 0x0300, "Ctrl @"},
    {"\xc3\xa9", 0x0082, "e acute typed in UTF-8 is its PC code"},
    {"\xe2\x96\x91", 0x00B0, "light shade"},
    // Escape and Alt.
    {"\x1b", keys::kEsc, "Esc alone, after the delay"},
    {"\x1bx", 0x2D00, "Alt X"},
    {"\x1bX", 0x2D00, "Alt Shift X is Alt X"},
    {"\x1b"
     "1",
     0x7800, "Alt 1"},
    {"\x1b"
     "0",
     0x8100, "Alt 0"},
    {"\x1b-", 0x8200, "Alt -"},
    {"\x1b=", 0x8300, "Alt ="},
    {"\x1b;", 0x2700, "Alt ;"},
    // With Shift held the terminal sends the shifted character; the PC's Alt ignores Shift.
    {"\x1b!", 0x7800, "Alt Shift 1 is Alt 1"},
    {"\x1b*", 0x7F00, "Alt Shift 8 is Alt 8"},
    {"\x1b)", 0x8100, "Alt Shift 0 is Alt 0"},
    {"\x1b_", 0x8200, "Alt Shift - is Alt -"},
    {"\x1b+", 0x8300, "Alt Shift = is Alt ="},
    {"\x1b:", 0x2700, "Alt Shift ; is Alt ;"},
    {"\x1b\x7f", 0x0E00, "Alt Backspace"},
    {"\x1b\r", 0x1C00, "Alt Enter"},
    {"\x1b\t", keys::kShiftTab, "Linux console Shift Tab"},
    {"\x1b[", 0x1A00, "Alt [ alone"},
    {"\x1bO", 0x1800, "Alt O alone"},
    // xterm cursor keys, plain and modified.
    {"\x1b[A", keys::kUp, "Up"},
    {"\x1bOA", keys::kUp, "Up, application mode"},
    {"\x1b[1;5A", keys::kCtrlUp, "Ctrl Up"},
    {"\x1b[1;3A", keys::kAltUp, "Alt Up"},
    {"\x1b[1;2A", keys::kUp, "Shift Up is Up"},
    {"\x1b[1;7A", keys::kAltUp, "Ctrl Alt Up: Alt wins"},
    {"\x1b[1;9A", keys::kAltUp, "Meta Up counts as Alt Up"},
    {"\x1b[1;5B", keys::kCtrlDown, "Ctrl Down"},
    {"\x1b[1;5D", keys::kCtrlLeft, "Ctrl Left"},
    {"\x1b[1;3C", keys::kAltRight, "Alt Right"},
    {"\x1b[H", keys::kHome, "Home"},
    {"\x1b[1;5H", keys::kCtrlHome, "Ctrl Home"},
    {"\x1b[1;3F", keys::kAltEnd, "Alt End"},
    {"\x1b[5;5~", keys::kCtrlPgUp, "Ctrl PgUp"},
    {"\x1b[6;3~", keys::kAltPgDn, "Alt PgDn"},
    {"\x1b[2;5~", keys::kCtrlIns, "Ctrl Ins"},
    {"\x1b[3;3~", keys::kAltDel, "Alt Del"},
    {"\x1b[E", 0x4C00, "keypad 5"},
    {"\x1b[Z", keys::kShiftTab, "Shift Tab"},
    // Function keys.
    {"\x1bOP", keys::kF1, "F1"},
    {"\x1b[1;2P", keys::kShiftF1, "Shift F1"},
    {"\x1b[1;5S", 0x6100, "Ctrl F4"},
    {"\x1b[15~", 0x3F00, "F5"},
    {"\x1b[21;3~", 0x7100, "Alt F10"},
    {"\x1b[23~", keys::kF11, "F11"},
    {"\x1b[24;2~", 0x8800, "Shift F12"},
    {"\x1b[23;5~", 0x8900, "Ctrl F11"},
    {"\x1b[24;3~", 0x8C00, "Alt F12"},
    {"\x1bO5P", keys::kCtrlF1, "Ctrl F1, old SS3 form"},
    // The Linux console and tmux/screen.
    {"\x1b[[A", keys::kF1, "Linux console F1"},
    {"\x1b[[E", 0x3F00, "Linux console F5"},
    {"\x1b[1~", keys::kHome, "Home as CSI 1 ~"},
    {"\x1b[4~", keys::kEnd, "End as CSI 4 ~"},
    {"\x1b[25~", 0x5600, "Linux console Shift F3"},
    {"\x1b[34~", 0x5D00, "Linux console Shift F10"},
    // rxvt.
    {"\x1b[7~", keys::kHome, "rxvt Home"},
    {"\x1b[11~", keys::kF1, "rxvt F1"},
    {"\x1bOd", keys::kCtrlLeft, "rxvt Ctrl Left"},
    {"\x1b[5^", keys::kCtrlPgUp, "rxvt Ctrl PgUp"},
    {"\x1b\x1b[A", keys::kAltUp, "ESC before a sequence is Alt"},
    // Keys plain bytes cannot carry, in xterm's modifyOtherKeys and the CSI u form.
    {"\x1b[27;5;9~", 0x9400, "Ctrl Tab"},
    {"\x1b[9;3u", 0xA500, "Alt Tab"},
    {"\x1b[13;5u", keys::kCtrlEnter, "Ctrl Enter"},
    {"\x1b[127;5u", keys::kCtrlBackspace, "Ctrl Backspace"},
    {"\x1b[104;5u", 0x2308, "Ctrl H, told apart"},
    {"\x1b[27;3;27~", 0x0100, "Alt Esc"},
    // The rest of the decoder's tables, one row each.
    {"\x1b[2~", keys::kIns, "Ins"},
    {"\x1b[3~", keys::kDel, "Del"},
    {"\x1b[5~", keys::kPgUp, "PgUp"},
    {"\x1b[6~", keys::kPgDn, "PgDn"},
    {"\x1b[8~", keys::kEnd, "rxvt End"},
    {"\x1b[12~", 0x3C00, "rxvt F2"},
    {"\x1b[13~", 0x3D00, "rxvt F3"},
    {"\x1b[14~", 0x3E00, "rxvt F4"},
    {"\x1b[17~", 0x4000, "F6"},
    {"\x1b[18~", 0x4100, "F7"},
    {"\x1b[19~", 0x4200, "F8"},
    {"\x1b[20~", 0x4300, "F9"},
    {"\x1b[21~", keys::kF10, "F10"},
    {"\x1b[24~", keys::kF12, "F12"},
    {"\x1b[26~", 0x5700, "Linux console Shift F4"},
    {"\x1b[28~", 0x5800, "Linux console Shift F5"},
    {"\x1b[29~", 0x5900, "Linux console Shift F6"},
    {"\x1b[31~", 0x5A00, "Linux console Shift F7"},
    {"\x1b[32~", 0x5B00, "Linux console Shift F8"},
    {"\x1b[33~", 0x5C00, "Linux console Shift F9"},
    {"\x1b[11$", keys::kShiftF1, "rxvt Shift F1"},
    {"\x1b[2$", keys::kIns, "rxvt Shift Ins is Ins"},
    {"\x1b[3@", keys::kCtrlDel, "rxvt Ctrl Shift Del: Ctrl wins"},
    {"\x1b[B", keys::kDown, "Down"},
    {"\x1b[C", keys::kRight, "Right"},
    {"\x1b[D", keys::kLeft, "Left"},
    {"\x1b[F", keys::kEnd, "End"},
    {"\x1b[G", 0x4C00, "keypad 5, another form"},
    {"\x1bOQ", 0x3C00, "F2"},
    {"\x1bOR", 0x3D00, "F3"},
    {"\x1bOS", 0x3E00, "F4"},
    {"\x1b[a", keys::kUp, "rxvt Shift Up is Up"},
    {"\x1b[b", keys::kDown, "rxvt Shift Down is Down"},
    {"\x1bOa", keys::kCtrlUp, "rxvt Ctrl Up"},
    {"\x1bOb", keys::kCtrlDown, "rxvt Ctrl Down"},
    {"\x1bOc", keys::kCtrlRight, "rxvt Ctrl Right"},
    {"\x1bOM", keys::kEnter, "keypad Enter"},
    {"\x1bOj", 0x092A, "keypad *"},
    {"\x1bOk", 0x0D2B, "keypad +"},
    {"\x1bOm", 0x0C2D, "keypad -"},
    {"\x1bOn", 0x342E, "keypad ."},
    {"\x1bOo", 0x352F, "keypad /"},
    {"\x1bOp", 0x0B30, "keypad 0"},
    {"\x1bOu", 0x0635, "keypad 5"},
    {"\x1bOy", 0x0A39, "keypad 9"},
    {"\x1d", 0x1B1D, "Ctrl ]"},
    {"\x1e", 0x071E, "Ctrl ^"},
    {"\x1f", 0x0C1F, "Ctrl _"},
    {"\x1b[64;5u", 0x0300, "Ctrl @, told apart"},
    {"\x1b[50;5u", 0x0300, "Ctrl 2 is Ctrl @"},
    {"\x1b[32;5u", 0x0300, "Ctrl Space is Ctrl @"},
    {"\x1b[91;5u", keys::kEsc, "Ctrl [ is Esc"},
    {"\x1b[92;5u", 0x2B1C, "Ctrl backslash, told apart"},
    {"\x1b[93;5u", 0x1B1D, "Ctrl ], told apart"},
    {"\x1b[94;5u", 0x071E, "Ctrl ^, told apart"},
    {"\x1b[54;5u", 0x071E, "Ctrl 6 is Ctrl ^"},
    {"\x1b[95;5u", 0x0C1F, "Ctrl _, told apart"},
    {"\x1b[45;5u", 0x0C1F, "Ctrl - is Ctrl _"},
    {"\x1b[9;2u", keys::kShiftTab, "Shift Tab, CSI u form"},
    {"\x1b[9;5u", 0x9400, "Ctrl Tab, CSI u form"},
    {"\x1b[13;3u", 0x1C00, "Alt Enter, CSI u form"},
    {"\x1b[127;3u", 0x0E00, "Alt Backspace, CSI u form"},
};

TEST(KeyDecoder, DecodesEachKey) {
  for (const Case& c : kCases) {
    // Made from the pointer alone, the view for Ctrl @ would be empty and no key would come out,
    // so that row gets its length of one spelled out.
    std::string_view bytes = c.bytes[0] == '\0' ? std::string_view("\0", 1) : c.bytes;
    // Comparing the whole list also catches surplus keys, such as the tail of a sequence coming
    // through as typed characters.
    EXPECT_EQ(Decode(bytes), std::vector<Key>{c.key}) << c.what;
  }
}

// Every key the installer can ask xterm for comes back as itself.
TEST(KeyDecoder, ReadsBackEveryKeyXtermSends) {
  std::vector<Key> all;
  // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
  for (int scan = 1; scan < 256; ++scan) all.push_back(ExtKey(static_cast<uint8_t>(scan)));
  // Stops at 126. Byte 127 is what the terminal sends for Backspace, and that key is added by its
  // own name below.
  for (int ch = 1; ch < 127; ++ch) all.push_back(KeyOfByte(static_cast<uint8_t>(ch)));
  all.push_back(keys::kBackspace);
  all.push_back(keys::kCtrlBackspace);
  // Counts the keys that were really tried. Without it, an XtermBytes that returned nothing for
  // every key would let the test pass with no check made.
  int sent = 0;
  for (Key k : all) {
    std::string bytes = testing::XtermBytes(k);
    // An empty string means there are no bytes to feed for this key word, so there is nothing to
    // read back.
    if (bytes.empty()) continue;
    ++sent;
    EXPECT_EQ(Decode(bytes), std::vector<Key>{k}) << std::hex << k;
  }
  // F1-F12 in four forms, ten navigation keys in three, Alt letters and digits at least.
  EXPECT_GT(sent, 48 + 30 + 36);
}

TEST(KeyDecoder, EscapeWaitsForTheDelayOnly) {
  KeyDecoder d;
  InputEvent e;
  d.Feed('\x1b');
  // ESC may be a key or the start of a sequence, so the decoder reports that it is waiting and
  // hands out no event until Timeout or more bytes decide it.
  EXPECT_TRUE(d.Waiting());
  EXPECT_FALSE(d.Pop(e));
  d.Timeout();
  ASSERT_TRUE(d.Pop(e));
  EXPECT_EQ(e.key.key, keys::kEsc);
  EXPECT_FALSE(d.Waiting());

  // A sequence that arrives in pieces (a slow link) still decodes while bytes keep coming.
  d.Feed("\x1b[1;");
  // The first piece yields nothing yet and must not be lost. No Timeout comes between the two
  // feeds, because that would give up the unfinished sequence.
  EXPECT_FALSE(d.Pop(e));
  d.Feed("5A");
  ASSERT_TRUE(d.Pop(e));
  EXPECT_EQ(e.key.key, keys::kCtrlUp);
}

TEST(KeyDecoder, SeparatesKeysInOneBurst) {
  // The only bytes with a meaning of their own here are ESC [ B. The letters before and behind it
  // must stay separate keys, in the order they came.
  EXPECT_EQ(Decode("ab\x1b[Bc"), (std::vector<Key>{0x1E61, 0x3062, keys::kDown, 0x2E63}));
  // Esc pressed twice is two Escapes, not Alt Esc.
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<Key>{keys::kEsc, keys::kEsc}));
  // A broken or unknown sequence is dropped without eating the key behind it.
  EXPECT_EQ(Decode("\x1b[99~x"), (std::vector<Key>{0x2D78}));
  // This has the shape of a terminal's answer to a query, not of a key. It has to vanish up to its
  // final c, leaving just the x typed behind it.
  EXPECT_EQ(Decode("\x1b[?1;2cx"), (std::vector<Key>{0x2D78}));
  // rxvt's Shift forms end in '$'; a report with '$' before its final is still dropped whole.
  EXPECT_EQ(Decode("\x1b[3$x"), (std::vector<Key>{keys::kDel, 0x2D78}));
  // Here the $ is not the end, since a y still follows. Stopping at the $ would let that y through
  // as a typed letter. The question mark, or the second parameter in the next case, sets these
  // apart from the plain 3$ above.
  EXPECT_EQ(Decode("\x1b[?1;2$yx"), (std::vector<Key>{0x2D78}));
  EXPECT_EQ(Decode("\x1b[1;2$yx"), (std::vector<Key>{0x2D78}));
  EXPECT_EQ(Decode("\x1b[1;"), std::vector<Key>{});
  // A UTF-8 lead byte with nothing behind it gives no key, even after the delay. In the next case
  // the x cannot continue it, so the lead byte is dropped and the x survives.
  EXPECT_EQ(Decode("\xc3"), std::vector<Key>{});
  EXPECT_EQ(Decode("\xc3x"), (std::vector<Key>{0x2D78}));
  EXPECT_EQ(Decode("\xe2\x82\xac"), std::vector<Key>{});  // the euro sign has no PC code
  // Esc just before a mouse report is Esc, not Alt: the report follows on its own.
  EXPECT_EQ(Decode("\x1b\x1b[<65;3;4M"), (std::vector<Key>{keys::kEsc, keys::kWheelDown}));
  EXPECT_EQ(Decode("\x1b\x1b[<0;3;4M"), (std::vector<Key>{keys::kEsc, keys::kMouseLeft}));
  // Code 35 is motion, which is no key, so the pointer event shows up as 0xFFFF between the Esc
  // and the x.
  EXPECT_EQ(Decode("\x1b\x1b[<35;3;4Mx"), (std::vector<Key>{keys::kEsc, Key{0xFFFF}, 0x2D78}));
  // The older report form has three bytes after the M, each 32 above its value: the backquote is
  // 96, so 64, wheel up, at column 1 and row 5.
  EXPECT_EQ(Decode("\x1b\x1b[M`!%"), (std::vector<Key>{keys::kEsc, keys::kWheelUp}));
  // A quick turn of the wheel comes as one read: every notch counts, a key behind it too.
  EXPECT_EQ(Decode("\x1b[<65;3;4M\x1b[<65;3;4M\x1b[M`!%x"),
            (std::vector<Key>{keys::kWheelDown, keys::kWheelDown, keys::kWheelUp, 0x2D78}));
}

TEST(KeyDecoder, FallsBackToTheTerminalDescription) {
  // One decoder serves several Decode calls below, which works because each call runs the delay
  // out and pops every event before it returns.
  KeyDecoder d;
  d.AddFallback("\x1b[42~", keys::kAltLeft);  // a key only the description knows
  d.AddFallback("\x1b[A", keys::kDown);       // the built-in table wins over the description
  d.AddFallback("x", keys::kUp);              // single bytes are never taken from it
  EXPECT_EQ(Decode("\x1b[42~", &d), std::vector<Key>{keys::kAltLeft});
  // The same bytes give nothing on a decoder without the fallback, which proves that the Alt Left
  // above came from AddFallback.
  EXPECT_EQ(Decode("\x1b[42~"), std::vector<Key>{});
  EXPECT_EQ(Decode("\x1b[A", &d), std::vector<Key>{keys::kUp});
  EXPECT_EQ(Decode("x", &d), std::vector<Key>{0x2D78});
}

// Row comes before column here, while the reports send the column first: 10;5 is row 5, column 10.
// In pointer rows the key is only a filler 0 and is not compared.
struct MouseCase {
  const char* bytes;
  InputEvent::Kind kind;
  Key key;
  int row, col;
  const char* what;
};

// The button code is a sum: 4 for Shift, 16 for Ctrl, 32 for motion, 64 for the wheel and 128 for
// the extra buttons. So 80 is 64 + 16, wheel up with Ctrl, and still a wheel key, while 96 is 64 +
// 32, motion, and only moves the pointer. In the X10 rows each byte is 32 too high: "*+ is 34, 42,
// 43, which is button 2, column 10, row 11.
TEST(KeyDecoder, DecodesMouseReports) {
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", Kind::kKey, keys::kMouseLeft, 5, 10, "SGR left press"},
      {"\x1b[<2;80;25M", Kind::kKey, keys::kMouseRight, 25, 80, "SGR right press"},
      {"\x1b[<0;11;6m", Kind::kPointer, 0, 6, 11, "SGR release moves only"},
      {"\x1b[<35;3;4M", Kind::kPointer, 0, 4, 3, "SGR motion"},
      {"\x1b[<1;3;4M", Kind::kPointer, 0, 4, 3, "middle button is no key"},
      {"\x1b[<64;3;4M", Kind::kKey, keys::kWheelUp, 4, 3, "SGR wheel up"},
      {"\x1b[<65;79;24M", Kind::kKey, keys::kWheelDown, 24, 79, "SGR wheel down"},
      {"\x1b[<80;3;4M", Kind::kKey, keys::kWheelUp, 4, 3, "Ctrl with the wheel is the wheel"},
      {"\x1b[<69;3;4M", Kind::kKey, keys::kWheelDown, 4, 3, "Shift with the wheel too"},
      {"\x1b[<65;3;4m", Kind::kPointer, 0, 4, 3, "a wheel release is no second notch"},
      {"\x1b[<66;3;4M", Kind::kPointer, 0, 4, 3, "sideways wheel is no key"},
      {"\x1b[<67;3;4M", Kind::kPointer, 0, 4, 3, "sideways wheel, other way"},
      {"\x1b[<96;3;4M", Kind::kPointer, 0, 4, 3, "motion with a wheel bit"},
      {"\x1b[<128;3;4M", Kind::kPointer, 0, 4, 3, "button 8 is no left click"},
      {"\x1b[<129;3;4M", Kind::kPointer, 0, 4, 3, "button 9 is no wheel"},
      {"\x1b[<16;3;4M", Kind::kKey, keys::kMouseLeft, 4, 3, "Ctrl click is a click"},
      {"\x1b[M !%", Kind::kKey, keys::kMouseLeft, 5, 1, "X10 left press"},
      {"\x1b[M\"*+", Kind::kKey, keys::kMouseRight, 11, 10, "X10 right press"},
      {"\x1b[M#*+", Kind::kPointer, 0, 11, 10, "X10 release"},
      {"\x1b[M`!%", Kind::kKey, keys::kWheelUp, 5, 1, "X10 wheel up"},
      {"\x1b[Ma*+", Kind::kKey, keys::kWheelDown, 11, 10, "X10 wheel down"},
      {"\x1b[Mp!%", Kind::kKey, keys::kWheelUp, 5, 1, "X10 Ctrl with the wheel"},
      {"\x1b[Mb*+", Kind::kPointer, 0, 11, 10, "X10 sideways wheel"},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder d;
    // No Timeout is called, so a complete report has to yield its event at once, without waiting
    // for the Escape delay.
    d.Feed(c.bytes);
    InputEvent e;
    ASSERT_TRUE(d.Pop(e)) << c.what;
    EXPECT_EQ(e.kind, c.kind) << c.what;
    if (c.kind == Kind::kKey) {
      EXPECT_EQ(e.key.key, c.key) << c.what;
    }
    // Checked for both kinds, since a release or a motion that gives no key must still say where
    // the pointer is.
    EXPECT_EQ(e.key.row, c.row) << c.what;
    EXPECT_EQ(e.key.col, c.col) << c.what;
    // One report gives one event; a second would mean that a click counts twice or that leftover
    // bytes were taken as typing.
    EXPECT_FALSE(d.Pop(e)) << c.what;
  }
}

TEST(KeyDecoder, ScrollLockSubstituteIsNoKey) {
  // Both are F12 with Ctrl and Shift: in the first, 6 is 1 + 1 + 4, and in the second the @ ending
  // says the same in rxvt's form.
  for (const char* bytes : {"\x1b[24;6~", "\x1b[24@"}) {
    KeyDecoder d;
    d.Feed(bytes);
    InputEvent e;
    ASSERT_TRUE(d.Pop(e)) << bytes;
    EXPECT_EQ(e.kind, Kind::kScrollLockToggle);
  }
  EXPECT_EQ(Decode("\x1b[24;5~"), std::vector<Key>{0x8A00});  // Ctrl F12 stays a key
}

TEST(KeyDecoder, CtrlBreakSubstituteIsTheBiosBreakWord) {
  // F11 with Ctrl and Shift, in the xterm and the rxvt form. Unlike the Scroll Lock substitute, it
  // arrives as an ordinary key event with a key word of its own.
  for (const char* bytes : {"\x1b[23;6~", "\x1b[23@"}) {
    KeyDecoder d;
    d.Feed(bytes);
    InputEvent e;
    ASSERT_TRUE(d.Pop(e)) << bytes;
    EXPECT_EQ(e.kind, Kind::kKey);
    EXPECT_EQ(e.key.key, keys::kCtrlBreak);
  }
  // Only the Shift bit separates 5 from 6, so this guards against a decoder that looks at Ctrl
  // alone.
  EXPECT_EQ(Decode("\x1b[23;5~"), std::vector<Key>{0x8900});  // Ctrl F11 stays a key
}

}  // namespace
}  // namespace vxq::platform
