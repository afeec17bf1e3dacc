/*
 * Checks the built-in screen record byte by byte, the widths of the colour names and role labels,
 * and the choice of colour set by video mode. The record has 63 bytes: 23 for the monochrome set,
 * 23 for the colour set and 17 for the palette, the last of them the border.
 */
#include <gtest/gtest.h>

#include <vector>

#include "colours/screen_record.h"

namespace vxq::colours {
namespace {

TEST(ScreenRecord, BuiltInBytes) {
  const std::vector<uint8_t> expect = {
      // monochrome set
      0x0F, 0x70, 0x48, 0x01, 0x4A, 0x71, 0x60, 0x78, 0x09, 0x3F, 0x09, 0x39, 0x3F, 0x78, 0x09,
      0x39, 0x1F, 0x14, 0x2F, 0x15, 0x16, 0x1D, 0x1A,
      // colour set
      0x1F, 0x3F, 0x38, 0x70, 0x4A, 0x3F, 0x3A, 0x7F, 0x31, 0x3F, 0x3E, 0x39, 0x3F, 0x3E, 0x5F,
      0x39, 0x2F, 0x14, 0x7F, 0x15, 0x16, 0x1D, 0x1A,
      // palette registers 0-15, border
      0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63, 0};
  auto r = BuiltInScreenRecord();
  EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.end()), expect);
  auto p = PalettePart(r);
  EXPECT_EQ(p, platform::TextScreen::StandardPalette());
}

TEST(ScreenRecord, NamesAndLabelsHaveTheirWidths) {
  for (auto name : kColourNames) EXPECT_EQ(name.size(), 14u) << name;
  for (auto label : kRoleLabels) {
    EXPECT_EQ(label[0], ' ') << label;
    EXPECT_LE(label.size(), 22u) << label;  // a role-list line holds 22 cells after the mark
  }
}

// Index 0 is the monochrome set, 1 the colour set. Mode 7 gives 0 although it is odd, so parity
// alone cannot decide.
TEST(ScreenRecord, ActiveSetFollowsVideoMode) {
  struct Case {
    int mode;
    size_t index;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {7, 0}};
  for (const auto& c : cases) {
    platform::TextScreen s(25, c.mode);
    EXPECT_EQ(ActiveSetIndex(s), c.index) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace vxq::colours
