// The demo command table: later tests rely on it being whole and free of clashes.
#include <gtest/gtest.h>

#include "fixtures/keyboard_fixture.h"
#include "keyboard/command_table.h"
#include "keyboard/conflict_check.h"

namespace vxq::keyboard {
namespace {

TEST(DemoCommandTable, EveryListedCommandHasAKeyAndNothingClashes) {
  std::vector<uint8_t> bytes = fixtures::CommandTableBytes(fixtures::DemoKeyAssignments());
  ASSERT_LE(bytes.size() + 4, 2048u);
  TableBuffer table{};
  std::copy(bytes.begin(), bytes.end(), table.begin());
  CommandRecords r;
  InitRecords(r);
  EXPECT_TRUE(DecodeTable(table, r).empty());
  int secondaries = 0, listed = 0;
  for (uint8_t code : kDisplayList) {
    if (code == kSeparator) continue;
    ++listed;
    EXPECT_FALSE(r[code].primary.sequence.empty()) << int(code);
    secondaries += !r[code].secondary.sequence.empty();
  }
  EXPECT_GE(secondaries, listed / 4);
  // Ctrl K Ctrl B is free, so a test can give it to any command.
  for (const CommandRecord& rec : r) {
    EXPECT_NE(rec.primary.sequence, "\x0B\x02");
    EXPECT_NE(rec.primary.sequence, "\x0B");
  }
  const CommandRecords read = r;
  for (CommandRecord& rec : r) rec.primary.changed = rec.secondary.changed = true;
  EXPECT_TRUE(CheckConflicts(r, read));
  // 253 and 254 are in the table but not written back.
  EXPECT_FALSE(r[253].primary.sequence.empty());
  EXPECT_FALSE(r[254].primary.sequence.empty());
  EXPECT_EQ(EncodeTable(r).size(), bytes.size() + 4 - 2 * 5);  // one two-byte entry each
}

}  // namespace
}  // namespace vxq::keyboard
