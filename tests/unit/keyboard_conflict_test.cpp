// The clash test before a write-back: equal or prefix sequences of different commands.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "keyboard/conflict_check.h"

namespace vxq::keyboard {
namespace {

struct Cmd {
  int code;
  std::string primary, secondary = {};
  bool p_changed = false, s_changed = false;
  // The primary as the table had it at the start of the run, when it differs.
  std::optional<std::string> read_primary = std::nullopt;
};
using Mark = std::pair<int, int>;  // code, slot (0 primary, 1 secondary)

struct Case {
  const char* name;
  std::vector<Cmd> cmds;
  bool passes;
  std::set<Mark> marks;
};

const std::string kCtrlK = "\x0B";
const std::string kCtrlKB = "\x0B\x02";

class ConflictTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConflictTest, MarksExactlyTheClashingSlots) {
  const Case& c = GetParam();
  CommandRecords r, read;
  InitRecords(r);
  InitRecords(read);
  for (const Cmd& cmd : c.cmds) {
    r[cmd.code].primary.sequence = cmd.primary;
    r[cmd.code].secondary.sequence = cmd.secondary;
    r[cmd.code].primary.changed = cmd.p_changed;
    r[cmd.code].secondary.changed = cmd.s_changed;
    read[cmd.code].primary.sequence = cmd.read_primary.value_or(cmd.primary);
    read[cmd.code].secondary.sequence = cmd.secondary;
  }
  std::vector<Clash> clashes;
  EXPECT_EQ(CheckConflicts(r, read, {}, &clashes), c.passes);
  std::set<Mark> marks;
  for (int code = 0; code < kCommandCount; ++code) {
    if (r[code].primary.conflict) marks.insert({code, 0});
    if (r[code].secondary.conflict) marks.insert({code, 1});
  }
  EXPECT_EQ(marks, c.marks);
  // The pairs it reports are exactly the marks: what a caller names is what the editor shows.
  std::set<Mark> paired;
  for (const Clash& k : clashes) {
    EXPECT_LT(k.a, k.b);
    paired.insert({k.a.code, k.a.secondary});
    paired.insert({k.b.code, k.b.secondary});
  }
  EXPECT_EQ(paired, c.marks);
  EXPECT_EQ(clashes.empty(), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ConflictTest,
    ::testing::Values(
        Case{"equal_both_changed",
             {{52, kCtrlKB, "", true}, {53, kCtrlKB, "", true}},
             false,
             {{52, 0}, {53, 0}}},
        Case{"equal_one_changed",
             {{52, kCtrlKB, "", true}, {53, "\x01", kCtrlKB}},
             false,
             {{52, 0}, {53, 1}}},
        Case{"changed_is_prefix",
             {{52, kCtrlK, "", true}, {53, kCtrlKB}},
             false,
             {{52, 0}, {53, 0}}},
        Case{"unchanged_is_prefix",
             {{52, kCtrlKB, "", true}, {53, kCtrlK}},
             false,
             {{52, 0}, {53, 0}}},
        Case{"changed_secondary_against_secondary",
             {{52, "\x01", kCtrlKB, false, true}, {53, "\x02", kCtrlK}},
             false,
             {{52, 1}, {53, 1}}},
        Case{
            "own_two_sequences_prefix_passes", {{52, kCtrlK, kCtrlKB + "B", true, true}}, true, {}},
        Case{"different_sequences_pass", {{52, kCtrlKB, "", true}, {53, "\x0B\x03"}}, true, {}},
        Case{"longer_first_byte_differs", {{52, "\x0B\x02\x01", "", true}, {53, "\x02"}}, true, {}},
        Case{"untouched_clash_passes", {{52, kCtrlKB}, {53, kCtrlKB}, {54, kCtrlK}}, true, {}},
        Case{"clash_with_unnamed_code",
             {{52, kCtrlKB, "", true}, {163, kCtrlK}},
             false,
             {{52, 0}, {163, 0}}},
        Case{"clash_with_unlisted_220",
             {{52, kCtrlKB, "", true}, {220, kCtrlKB}},
             false,
             {{52, 0}, {220, 0}}},
        Case{"codes_253_and_254_take_no_part",
             {{52, kCtrlKB, "", true}, {253, kCtrlKB}, {254, kCtrlK}},
             true,
             {}},
        Case{"cleared_slot_clashes_with_nothing", {{52, "", "", true}, {53, kCtrlK}}, true, {}},
        // Edited, then opened again and accepted as it stood: the flag is gone, the key
        // this run gave it is not.
        Case{"unflagged_key_new_in_this_run",
             {{52, kCtrlKB, "", false, false, ""}, {53, "\x01", kCtrlKB}},
             false,
             {{52, 0}, {53, 1}}},
        Case{"unflagged_key_new_in_this_run_is_prefix",
             {{52, kCtrlK, "", false, false, "\x05"}, {53, kCtrlKB}},
             false,
             {{52, 0}, {53, 0}}},
        Case{"code_252_takes_part",
             {{252, kCtrlK, "", true}, {0, kCtrlKB}},
             false,
             {{252, 0}, {0, 0}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Conflict, EqualSecondaryIsEmptiedEvenWithoutChanges) {
  CommandRecords r;
  InitRecords(r);
  r[10].primary.sequence = r[10].secondary.sequence = kCtrlK;
  r[10].secondary.changed = r[10].secondary.conflict = false;
  r[11].primary.sequence = r[11].secondary.sequence = kCtrlKB;
  r[11].secondary.changed = true;  // changed into its own primary: not a clash
  r[253].primary.sequence = r[253].secondary.sequence = "\x01";
  const CommandRecords read = r;
  EXPECT_TRUE(CheckConflicts(r, read));
  EXPECT_EQ(r[10].secondary.sequence, "");
  EXPECT_EQ(r[11].secondary.sequence, "");
  EXPECT_FALSE(r[11].secondary.changed);
  EXPECT_EQ(r[10].primary.sequence, kCtrlK);
  EXPECT_EQ(r[253].secondary.sequence, "\x01");  // outside the check
}

TEST(Conflict, EarlierMarksAreClearedAndProgressCountsEveryCode) {
  CommandRecords r;
  InitRecords(r);
  r[5].primary.conflict = true;
  r[5].primary.sequence = "\x05";
  r[254].primary.conflict = true;  // outside the check: left alone
  std::vector<int> counts;
  EXPECT_TRUE(CheckConflicts(r, r, [&](int n) { counts.push_back(n); }));
  EXPECT_FALSE(r[5].primary.conflict);
  EXPECT_TRUE(r[254].primary.conflict);
  ASSERT_EQ(counts.size(), 253u);
  EXPECT_EQ(counts.front(), 1);
  EXPECT_EQ(counts.back(), 253);
}

// A secondary equal to its primary in the table is emptied by the check itself; that is no
// change of the user's, so the command's old clash with another untouched one still passes,
// at the first check of the run and at every later one.
TEST(Conflict, SecondaryTheCheckEmptiedIsNoChangeOfTheRun) {
  CommandRecords r;
  InitRecords(r);
  r[10].primary.sequence = r[10].secondary.sequence = kCtrlK;
  r[11].primary.sequence = kCtrlKB;  // begins with 10's key: a clash the table already had
  const CommandRecords read = r;
  EXPECT_TRUE(CheckConflicts(r, read));
  EXPECT_EQ(r[10].secondary.sequence, "");
  EXPECT_TRUE(CheckConflicts(r, read));
  EXPECT_FALSE(r[10].primary.conflict);
  EXPECT_FALSE(r[11].primary.conflict);
}

// A changed key is named with each key it clashes with, once, in the table's order; a clash
// the table already had between two untouched commands is no partner of anyone.
TEST(Conflict, PartnersOfAChangedKey) {
  CommandRecords r;
  InitRecords(r);
  r[40].primary.sequence = kCtrlKB;  // the changed command's key begins with 30's
  r[40].primary.changed = true;
  r[30].primary.sequence = kCtrlK;
  r[20].secondary.sequence = kCtrlKB;  // equal, so found from both sides
  r[20].primary.sequence = "\x01";
  r[50].primary.sequence = "\x01\x02";  // clashes with 20 only: both untouched
  const CommandRecords read = [&] {
    CommandRecords t = r;
    t[40].primary.sequence.clear();
    return t;
  }();
  std::vector<Clash> clashes;
  EXPECT_FALSE(CheckConflicts(r, read, {}, &clashes));
  EXPECT_EQ(ClashPartners(clashes, {40, false}), (std::vector<SlotRef>{{20, true}, {30, false}}));
  EXPECT_EQ(ClashPartners(clashes, {30, false}), (std::vector<SlotRef>{{40, false}}));
  EXPECT_TRUE(ClashPartners(clashes, {50, false}).empty());
  EXPECT_FALSE(r[50].primary.conflict);
}

}  // namespace
}  // namespace vxq::keyboard
