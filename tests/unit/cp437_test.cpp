#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace vxq::platform {
namespace {

TEST(Cp437, KnownGlyphs) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {1, 0x263A},   {4, 0x2666},   {7, 0x2022},   {10, 0x25D9},  {13, 0x266A},  {24, 0x2191},
      {27, 0x2190},  {31, 0x25BC},  {65, 'A'},     {127, 0x2302}, {128, 0x00C7}, {176, 0x2591},
      {177, 0x2592}, {179, 0x2502}, {196, 0x2500}, {205, 0x2550}, {213, 0x2552}, {219, 0x2588},
      {225, 0x00DF}, {249, 0x2219}, {250, 0x00B7}, {254, 0x25A0},
  };
  for (auto [code, uni] : cases) EXPECT_EQ(Cp437ToUnicode(code), uni) << int(code);
}

TEST(Cp437, NoControlCharacterReachesTheTerminal) {
  std::set<char32_t> seen;
  for (int i = 0; i < 256; ++i) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(i));
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << i;
    if (i != 0) {
      EXPECT_TRUE(seen.insert(u).second) << "glyph of " << i << " used twice";
    }
    char a = Cp437ToAscii(static_cast<uint8_t>(i));
    EXPECT_TRUE(a >= 32 && a <= 126) << i;
  }
}

// The ASCII stand-ins for the card suits were their code numbers: the text mouse cursor
// (code 4) then showed as a "4" that passes for typed text.
TEST(Cp437, SuitStandInsAreNoDigits) {
  for (int code : {3, 4, 5, 6}) {
    const char a = Cp437ToAscii(static_cast<uint8_t>(code));
    EXPECT_FALSE(a >= '0' && a <= '9') << int(code) << " shows as " << a;
  }
}

TEST(Cp437, MapsBack) {
  for (int i = 1; i < 256; ++i) {
    if (i < 32 || i == 127) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(i))), i);
  }
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), 1);  // a glyph of the low codes can be typed
  EXPECT_EQ(UnicodeToCp437(U'\t'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
}

}  // namespace
}  // namespace vxq::platform
