/*
 * Pins the byte layout of the main record and the functions that read and write it. The field
 * table is checked to cover the record without gaps, and the built-in record is then read back at
 * fixed offsets, so a shifted field shows up in both places. The group, string and integer writers
 * are tried on a zeroed or built-in record, with neighbouring bytes checked where a write could
 * spill over. Each test builds its own record, so the tests share no state and can run in any
 * order.
 */
#include "areas/main_record.h"

#include <gtest/gtest.h>

#include <set>

#include "areas/main_record_fields.h"

namespace vxq::areas {
namespace {

// Every byte of the record belongs to exactly one row (groups live inside their word).
TEST(MainRecordFields, RowsTileTheRecordWithoutGaps) {
  // The first byte no row has covered yet. Rows must come in offset order, and a group row must
  // follow the word it lives in, since its offset is checked against the bytes already covered.
  size_t next = 0;
  for (const MainField& f : kMainFields) {
    if (f.type == FieldType::kGroup) {
      EXPECT_LT(f.offset, next) << f.label << " lies outside a word";
      continue;
    }
    EXPECT_EQ(f.offset, next) << "gap or overlap before offset " << f.offset;
    next = f.offset + f.width;
  }
  EXPECT_EQ(next, kMainRecordSize);
}

// Rows may have an empty label and are skipped here, so 80 counts the labelled rows and not the
// whole table.
TEST(MainRecordFields, LabelsAreUnique) {
  std::set<std::string_view> seen;
  for (const MainField& f : kMainFields)
    if (!f.label.empty()) {
      EXPECT_TRUE(seen.insert(f.label).second) << f.label;
    }
  EXPECT_EQ(seen.size(), 80u);
}

TEST(MainRecord, BuiltInValuesAtTheirOffsets) {
  MainRecord r = BuiltInMainRecord();
  struct Case {
    size_t offset;
    int width;  // 1, 2 or 4 bytes
    int32_t value;
  } cases[] = {
      {51, 2, 20},   {57, 2, 8},    {59, 1, 1},   {60, 1, 0},  {191, 1, 0},    {688, 2, 0x0FFF},
      {693, 1, 3},   {694, 1, 2},   {695, 1, 1},  {696, 1, 1}, {698, 1, 1},    {700, 1, 1},
      {704, 1, 1},   {706, 2, 1},   {708, 2, 70}, {710, 2, 3}, {712, 2, 8},    {714, 2, 95},
      {718, 1, 1},   {720, 4, 300}, {725, 1, 1},  {791, 2, 0}, {793, 1, 1},    {796, 1, 1},
      {797, 2, 128}, {799, 2, 96},  {802, 1, 1},  {804, 1, 1}, {829, 2, 0x0F}, {831, 1, 1},
      {835, 1, 1},   {836, 2, 16},  {838, 2, 8},  {840, 2, 8},
  };
  for (const Case& c : cases) {
    // One-byte fields are read straight from the record; the wider ones go through the readers, so
    // these cases test the readers along with the values.
    int32_t got = c.width == 1   ? r[c.offset]
                  : c.width == 2 ? ReadInt16(r, c.offset)
                                 : ReadInt32(r, c.offset);
    EXPECT_EQ(got, c.value) << "offset " << c.offset;
  }
  // Little-endian byte order, checked on the raw bytes.
  EXPECT_EQ(r[720], 0x2C);
  EXPECT_EQ(r[721], 0x01);
  // 0x0FFF is stored low byte first, as 0xFF and then 0x0F.
  EXPECT_EQ(r[688], 0xFF);
  EXPECT_EQ(r[689], 0x0F);

  // A string field starts with its length byte, and the text follows. "PLAIN.PDF" has 9 characters
  // at 62 to 70, so 71 is the first unused position.
  EXPECT_EQ(ReadString(r, 61), "PLAIN.PDF");
  EXPECT_EQ(ReadString(r, 726), ";VXSWAP.$$$");
  EXPECT_EQ(ReadString(r, 806), "@Initials>");
  EXPECT_EQ(ReadString(r, kSupportPathOffset), "");
  EXPECT_EQ(ReadString(r, kWorkPathOffset), "");
  // Unused string positions and reserved bytes are zero.
  EXPECT_EQ(r[61 + 1 + 9], 0);
  // Each pair is a half-open range: the second number is the first byte no longer checked.
  for (auto [from, to] : {std::pair{0, 51}, {195, 199}, {537, 558}})
    for (int i = from; i < to; ++i) EXPECT_EQ(r[static_cast<size_t>(i)], 0) << i;
}

TEST(MainRecord, BuiltInGroupsReadAsTheirInitialValues) {
  MainRecord r = BuiltInMainRecord();
  for (const MainField& f : kMainFields)
    if (f.type == FieldType::kGroup) {
      EXPECT_EQ(ReadGroup(r, f.offset, f.group), f.initial) << f.label;
    }
}

// Some options require another one. Each line has the form "not A, or B", which fails only when A
// is on while the B it depends on is off.
TEST(MainRecord, BuiltInRecordSatisfiesTheChains) {
  MainRecord r = BuiltInMainRecord();
  auto on = [&](size_t off) { return r[off] == 1; };
  EXPECT_TRUE(!on(701) || on(716));  // right justify -> compress wrap
  EXPECT_TRUE(!on(716) || on(700));  // compress wrap -> word wrap
  EXPECT_TRUE(!on(705) || on(704));  // tab line -> fixed tabs
  EXPECT_TRUE(!on(794) || on(793));  // update markers only -> place markers
  EXPECT_TRUE(!on(719) || on(724));  // smart swap -> disk swap
}

// Group g uses bits 2g and 2g+1 of the word. The low bit turns the value on and the high bit
// raises it from 1 to 2, so 0x000C, with bits 2 and 3 set, reads as 2 for group 1 and 0 for group
// 0.
TEST(MainRecord, GroupReadTable) {
  struct Case {
    uint16_t word;
    int group;
    int value;
  } cases[] = {
      {0x0000, 0, 0}, {0x0001, 0, 1}, {0x0002, 0, 0},  // high bit alone reads as No
      {0x0003, 0, 2}, {0x3000, 6, 2}, {0x1000, 6, 1},
      {0x2000, 6, 0}, {0xFFFF, 6, 2}, {0xC000, 6, 0},  // bits 14-15 belong to no group
      {0x000C, 1, 2}, {0x000C, 0, 0},
  };
  for (const Case& c : cases) {
    MainRecord r{};
    WriteInt16(r, 688, static_cast<int16_t>(c.word));
    EXPECT_EQ(ReadGroup(r, 688, c.group), c.value) << std::hex << c.word << " group " << c.group;
  }
}

// The values 0, 1 and 2 are stored as the bit pairs 00, 01 and 11. Writing 1 to group 1 of 0xFFF0
// sets bit 2 and clears bit 3, giving 0xFFF4.
TEST(MainRecord, GroupWriteChangesOnlyItsTwoBits) {
  struct Case {
    uint16_t before;
    int group;
    int value;
    uint16_t after;
  } cases[] = {
      {0x0000, 0, 1, 0x0001}, {0x0000, 0, 2, 0x0003}, {0x0003, 0, 0, 0x0000},
      {0x0002, 0, 1, 0x0001},  // a stray high bit is cleared by writing 1
      {0xFFFF, 6, 0, 0xCFFF}, {0xFFFF, 6, 1, 0xDFFF}, {0xC000, 6, 2, 0xF000},
      {0xFFF0, 1, 1, 0xFFF4}, {0xFFFF, 0, 0, 0xFFFC},
  };
  for (const Case& c : cases) {
    MainRecord r{};
    // Marker bytes on both sides of the word at 688 and 689 show whether a write reaches past it.
    r[687] = 0xA5;
    r[690] = 0x5A;
    WriteInt16(r, 688, static_cast<int16_t>(c.before));
    WriteGroup(r, 688, c.group, c.value);
    // Cast back to unsigned, since a word with its top bit set, such as 0xCFFF, reads as negative.
    EXPECT_EQ(static_cast<uint16_t>(ReadInt16(r, 688)), c.after)
        << std::hex << c.before << " group " << c.group << " := " << c.value;
    EXPECT_EQ(ReadGroup(r, 688, c.group), c.value);
    EXPECT_EQ(r[687], 0xA5);
    EXPECT_EQ(r[690], 0x5A);
  }
}

// Earlier versions' records end on field boundaries of this layout.
TEST(MainRecordFields, ShorterRecordsEndOnFieldBoundaries) {
  struct Case {
    size_t length;
    std::string_view last_label;
  } cases[] = {
      {803, "Use custom fonts (EGA/VGA)"},
      {829, "Use external editor"},
      {831, ""},  // the word of the two saved-QWK groups
      {832, "Use custom pallet"},
      {836, "Display log screens"},
      {842, "Mouse menu multiplier"},
  };
  for (const Case& c : cases) {
    const MainField* last = nullptr;
    bool boundary = false;
    for (const MainField& f : kMainFields) {
      // A group row has no bytes of its own, so it cannot mark where a shorter record ends.
      if (f.type == FieldType::kGroup) continue;
      if (f.offset + f.width == c.length) {
        last = &f;
        boundary = true;
      }
    }
    ASSERT_TRUE(boundary) << c.length;
    EXPECT_EQ(last->label, c.last_label) << c.length;
    // The label is empty here and would match another unlabelled row, so the type is checked as
    // well.
    if (c.length == 831) {
      EXPECT_EQ(last->type, FieldType::kGroupWord);
    }
  }
}

TEST(MainRecord, StringWriteKeepsPositionsBeyondTheLength) {
  MainRecord r = BuiltInMainRecord();
  WriteString(r, 61, 64, "AB");
  EXPECT_EQ(r[61], 2);
  EXPECT_EQ(ReadString(r, 61), "AB");
  EXPECT_EQ(r[64], 'A');  // old "PLAIN.PDF" tail stays: "ABAIN.PDF"
  EXPECT_EQ(r[65], 'I');
  // The field has room for 3 characters, at 54 to 56 behind its length byte. Without the cut, the
  // 7 characters would run over the integer at 57.
  WriteString(r, 53, 3, "TOOLONG");
  EXPECT_EQ(ReadString(r, 53), "TOO");
  EXPECT_EQ(r[57], 8);  // the next field is untouched
}

TEST(MainRecord, NegativeAndLargeIntegersRoundTrip) {
  MainRecord r{};
  // As a 16-bit value -2 is 0xFFFE, so the low byte 0xFE comes first; reading it back must extend
  // the sign and not give 65534.
  WriteInt16(r, 51, -2);
  EXPECT_EQ(r[51], 0xFE);
  EXPECT_EQ(r[52], 0xFF);
  EXPECT_EQ(ReadInt16(r, 51), -2);
  WriteInt32(r, 720, 0x12345678);
  EXPECT_EQ(r[720], 0x78);
  EXPECT_EQ(r[723], 0x12);
  EXPECT_EQ(ReadInt32(r, 720), 0x12345678);
}

}  // namespace
}  // namespace vxq::areas
