#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "keyboard/help_learning.h"
#include "keyboard/help_references.h"
#include "platform/keys.h"

namespace vxq {
namespace {

using platform::FunctionKeyScan;

// The BIOS numbers F1 to F10 in blocks of ten and F11, F12 in pairs after them; worked out
// here from that rule rather than read from the table.
TEST(FunctionKeys, ScanCodesFollowTheBiosBlocks) {
  constexpr int kTenFirst[] = {59, 84, 94, 104};
  for (int modifier = 0; modifier < 4; ++modifier) {
    for (int key = 1; key <= 12; ++key) {
      const int want = key <= 10 ? kTenFirst[modifier] + key - 1 : 133 + 2 * modifier + key - 11;
      EXPECT_EQ(FunctionKeyScan(key, modifier), want) << "F" << key << " modifier " << modifier;
      // The keyboard's help page lists its blocks in the same modifier order.
      EXPECT_EQ(keyboard::PageKeyScan(modifier, key), want) << "F" << key << " block " << modifier;
    }
  }
}

TEST(FunctionKeys, NoScanCodeOutsideTheTwelveKeysAndFourModifiers) {
  const struct {
    int key, modifier;
  } outside[] = {{0, 0}, {13, 0}, {-1, 1}, {1, -1}, {1, 4}, {12, 7}};
  for (const auto& o : outside)
    EXPECT_EQ(FunctionKeyScan(o.key, o.modifier), 0) << o.key << " " << o.modifier;
}

TEST(FunctionKeys, NamedKeysHoldTheirBiosWords) {
  EXPECT_EQ(platform::keys::kF1, 0x3B00);
  EXPECT_EQ(platform::keys::kF10, 0x4400);
  EXPECT_EQ(platform::keys::kF11, 0x8500);
  EXPECT_EQ(platform::keys::kF12, 0x8600);
  EXPECT_EQ(platform::keys::kShiftF1, 0x5400);
  EXPECT_EQ(platform::keys::kCtrlF1, 0x5E00);
  EXPECT_EQ(platform::keys::kAltF1, 0x6800);
}

// The references file keeps its function-key positions in this order.
TEST(FunctionKeys, ReferencesOrderIsPlainThenModifiedTensThenModifiedPairs) {
  std::vector<uint8_t> want;
  for (int s = 59; s <= 68; ++s) want.push_back(static_cast<uint8_t>(s));
  want.push_back(133);
  want.push_back(134);
  for (int s = 84; s <= 113; ++s) want.push_back(static_cast<uint8_t>(s));
  for (int s = 135; s <= 140; ++s) want.push_back(static_cast<uint8_t>(s));
  EXPECT_EQ(
      std::vector<uint8_t>(keyboard::kFunctionKeyOrder.begin(), keyboard::kFunctionKeyOrder.end()),
      want);
}

}  // namespace
}  // namespace vxq
