#pragma once
// The 256 characters of the PC's character set as Unicode, and a plain ASCII stand-in for
// each, for terminals that cannot show Unicode. Codes 0 to 31 and 127 are glyphs too:
// the screen never sends a control byte.

#include <cstdint>

namespace vxq::platform {

char32_t Cp437ToUnicode(uint8_t code);
// A printable ASCII character (32 to 126) that looks most like the glyph.
char Cp437ToAscii(uint8_t code);
// The code whose glyph is the Unicode character; -1 when the set has none. Codes 0 to 31
// and 127 are never returned for the control characters themselves.
int UnicodeToCp437(char32_t c);

}  // namespace vxq::platform
