/*
 * Assembles the built-in record from its tables, each copied to its own offset, and cuts the
 * palette part back out of a record.
 */
#include "colours/screen_record.h"

#include <algorithm>

namespace vxq::colours {

namespace {
// The index is the role number, so the order must match the labels and the role constants.
constexpr std::array<uint8_t, kRolesPerSet> kMonoDefaults = {
    0x0F, 0x70, 0x48, 0x01, 0x4A, 0x71, 0x60, 0x78, 0x09, 0x3F, 0x09, 0x39,
    0x3F, 0x78, 0x09, 0x39, 0x1F, 0x14, 0x2F, 0x15, 0x16, 0x1D, 0x1A};
// Role 5, the menu text, is 0x3F here and lands in the record at 23 + 5 = 28.
constexpr std::array<uint8_t, kRolesPerSet> kColourDefaults = {
    0x1F, 0x3F, 0x38, 0x70, 0x4A, 0x3F, 0x3A, 0x7F, 0x31, 0x3F, 0x3E, 0x39,
    0x3F, 0x3E, 0x5F, 0x39, 0x2F, 0x14, 0x7F, 0x15, 0x16, 0x1D, 0x1A};
}  // namespace

areas::ScreenRecord BuiltInScreenRecord() {
  areas::ScreenRecord r{};
  std::copy(kMonoDefaults.begin(), kMonoDefaults.end(), r.begin() + kMonoSetOffset);
  std::copy(kColourDefaults.begin(), kColourDefaults.end(), r.begin() + kColourSetOffset);
  // The built-in palette part is the standard palette: one table for both.
  const auto& standard = platform::TextScreen::StandardPalette();
  std::copy(standard.begin(), standard.end(), r.begin() + kPaletteOffset);
  return r;
}

// Copies 17 bytes from offset 46, so the border register at 62 comes last.
platform::TextScreen::Palette PalettePart(const areas::ScreenRecord& record) {
  platform::TextScreen::Palette p{};
  std::copy_n(record.begin() + kPaletteOffset, kPalettePartSize, p.begin());
  return p;
}

}  // namespace vxq::colours
