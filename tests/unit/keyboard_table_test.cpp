// Decoding the command key table into command records and encoding it back.
#include <gtest/gtest.h>

#include "keyboard/command_table.h"

namespace vxq::keyboard {
namespace {

// One table entry in readable form; Bytes turns it into the stored layout.
struct Entry {
  std::string keys;
  int code;
};

// Writes each entry as a length byte, the keys, the command code and a zero byte, so an entry
// takes its key count plus 3 bytes. {"\x0B\x02", 52} becomes 2, 0x0B, 0x02, 52, 0. No closing
// zeros are added here; Buffer supplies them.
std::vector<uint8_t> Bytes(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out;
  for (const Entry& e : entries) {
    out.push_back(static_cast<uint8_t>(e.keys.size()));
    out.insert(out.end(), e.keys.begin(), e.keys.end());
    out.push_back(static_cast<uint8_t>(e.code));
    out.push_back(0);
  }
  return out;
}

// The braces zero the whole buffer first, so a zero length byte follows the entries wherever they
// leave room. The copy does not check the size: the caller must pass no more bytes than the buffer
// holds.
TableBuffer Buffer(const std::vector<uint8_t>& bytes) {
  TableBuffer b{};
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

// Gives each test its own records with names set and key slots empty, so nothing decoded in one
// test reaches another.
CommandRecords Fresh() {
  CommandRecords r;
  InitRecords(r);
  return r;
}

TEST(InitRecords, NamesColumnsAndEmptySlots) {
  CommandRecords r = Fresh();
  EXPECT_EQ(r[0].name, "Character left");
  EXPECT_EQ(r[163].name, "");
  EXPECT_EQ(r[125].name, "Bulk write to default fold");  // cut to the 26 a record holds
  EXPECT_EQ(r[7].primary, (KeySlot{false, false, "", 31, 52}));
  EXPECT_EQ(r[7].secondary, (KeySlot{false, false, "", 57, 79}));
}

// The slot depends only on the order of entries for the same command, not on their neighbours:
// commands 52 and 0 are interleaved here, and each still gets its first entry as primary and its
// second as secondary.
TEST(Decode, FirstEntryPrimarySecondEntrySecondaryInTableOrder) {
  CommandRecords r = Fresh();
  auto warnings = DecodeTable(Buffer(Bytes({{"\x0B\x02", 52},
                                            {std::string("\0\x4B", 2), 0},
                                            {"\x13", 0},
                                            {"\x0B"
                                             "B",
                                             52}})),
                              r);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(r[0].primary.sequence, std::string("\0\x4B", 2));
  EXPECT_EQ(r[0].secondary.sequence, "\x13");
  EXPECT_EQ(r[52].primary.sequence, "\x0B\x02");
  EXPECT_EQ(r[52].secondary.sequence,
            "\x0B"
            "B");
  EXPECT_FALSE(r[0].primary.changed || r[0].primary.conflict || r[52].secondary.changed);
}

// Each case puts a good entry for command 6 behind the bad ones. It is decoded only if the walk
// steps over a dropped entry by its full length, so a wrong step shows up even when the warning is
// right. Each surplus entry warns separately, and an unnamed command leaves the end of the warning
// blank.
TEST(Decode, DroppedEntriesWarnAndDecodingGoesOn) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"third_for_named",
       {{"\x01", 5}, {"\x02", 5}, {"\x03", 5}, {"\x04", 6}},
       {"Warning: more than 2 definitions for command Line down"}},
      {"third_and_fourth_for_unnamed",
       {{"\x01", 163}, {"\x02", 163}, {"\x03", 163}, {"\x05", 163}, {"\x04", 6}},
       {"Warning: more than 2 definitions for command ",
        "Warning: more than 2 definitions for command "}},
      {"seven_key_bytes",
       {{"\x01\x02\x03\x04\x05\x06\x07", 5}, {"\x04", 6}},
       {"Warning: key sequence too long for command Line down"}},
      {"code_255",
       {{"\x01", 255}, {"\x04", 6}},
       {"Warning: definition for unknown command 255 dropped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRecords r = Fresh();
    EXPECT_EQ(DecodeTable(Buffer(Bytes(c.entries)), r), c.warnings);
    EXPECT_EQ(r[6].primary.sequence, "\x04");  // the entry behind the dropped ones
  }
}

TEST(Decode, CodesAboveTheWrittenOnesAreDecoded) {
  CommandRecords r = Fresh();
  DecodeTable(Buffer(Bytes({{"\x01", 253}, {"\x02", 254}})), r);
  EXPECT_EQ(r[253].primary.sequence, "\x01");
  EXPECT_EQ(r[254].primary.sequence, "\x02");
}

TEST(Decode, TableFillingAllBytesStopsAtTheEnd) {
  // 227 entries of 9 bytes (2043 bytes), then a 5-byte entry that ends exactly at 2048.
  std::vector<Entry> entries;
  // The codes run from 0 to 199 and then 0 to 26 again, so no command gets a third entry and 201
  // stays free for the last one. The key bytes stay within 1 to 26 and are never zero.
  for (int i = 0; i < 227; ++i)
    entries.push_back({std::string(6, static_cast<char>(1 + i % 26)), i % 200});
  std::vector<uint8_t> bytes = Bytes(entries);
  std::vector<uint8_t> last = Bytes({{"\x09\x09", 201}});
  bytes.insert(bytes.end(), last.begin(), last.end());
  ASSERT_EQ(bytes.size(), 2048u);
  CommandRecords r = Fresh();
  DecodeTable(Buffer(bytes), r);
  EXPECT_EQ(r[201].primary.sequence, "\x09\x09");

  // The same table with its last entry one byte longer: it would cross the end and is not
  // taken, and the walk never reads the zero behind the 2048 bytes as a length.
  bytes.resize(2043);
  last = Bytes({{"\x09\x09\x09", 201}});
  // The longer entry needs 6 bytes but only 5 are left. Its length, keys and code all fit and just
  // the closing zero falls outside, which is the tightest case that must still be refused.
  bytes.insert(bytes.end(), last.begin(), last.end() - 1);
  ASSERT_EQ(bytes.size(), 2048u);
  CommandRecords r2 = Fresh();
  DecodeTable(Buffer(bytes), r2);
  EXPECT_EQ(r2[201].primary.sequence, "");
  EXPECT_EQ(r2[199].primary.sequence, r[199].primary.sequence);
}

// The entries go in out of order to show that the output is sorted by code. Within a command the
// decoding order survives: 0x13 came first for command 0, so it is primary and is written first.
// Commands 253 and 254 are decoded but left out of the output.
TEST(Encode, CodeOrderPrimaryFirstClosingZerosWithout253And254) {
  CommandRecords r = Fresh();
  DecodeTable(Buffer(Bytes({{"\x02", 254},
                            {"\x0B"
                             "B",
                             52},
                            {"\x03", 253},
                            {"\x13", 0},
                            {"\x0B\x02", 52},
                            {std::string("\0\x4B", 2), 0},
                            {"\x07", 252}})),
              r);
  EXPECT_EQ(EncodeTable(r), (std::vector<uint8_t>{1, 0x13, 0,    0,      // 0 primary
                                                  2, 0,    0x4B, 0,  0,  // 0 secondary
                                                  2, 0x0B, 'B',  52, 0,  // 52 primary
                                                  2, 0x0B, 0x02, 52, 0,  // 52 secondary
                                                  1, 0x07, 252,  0,      // 252
                                                  0, 0,    0,    0}));
  CommandRecords empty = Fresh();
  EXPECT_EQ(EncodeTable(empty), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// An entry takes its key count plus 3 bytes, so the two entries need 5 and 4, and the four closing
// zeros bring the total to 13. The closing zeros count towards the limit, which is why 12 is
// refused although the entries alone would fit.
TEST(Encode, ZeroFillToLenAndRefusalWhenTheTableDoesNotFit) {
  CommandRecords r = Fresh();
  r[3].primary.sequence = "\x01\x02";
  r[3].secondary.sequence = "\x05";  // used size 5 + 4 + 4 = 13
  std::optional<TableBuffer> b = EncodeForArea(r, 20);
  ASSERT_TRUE(b);
  const std::vector<uint8_t> head(b->begin(), b->begin() + 9);
  EXPECT_EQ(head, (std::vector<uint8_t>{2, 1, 2, 3, 0, 1, 5, 3, 0}));
  for (size_t i = 9; i < b->size(); ++i) ASSERT_EQ((*b)[i], 0) << i;

  EXPECT_TRUE(EncodeForArea(r, 13));   // exactly fits
  EXPECT_FALSE(EncodeForArea(r, 12));  // one byte short: nothing, rather than a cut table
  EXPECT_FALSE(EncodeForArea(r, 0));
  EXPECT_FALSE(EncodeForArea(r, -1));
}

// With both slots at the full six keys, each command takes 18 bytes, 4558 in all with the closing
// zeros. EncodeTable still returns the whole table; it is EncodeForArea that refuses it for 2048
// bytes.
TEST(Encode, TableLargerThanTheBufferIsRefusedNotOverflowed) {
  CommandRecords r = Fresh();
  // Stops at 252 because the codes above it are not written and would not add to the size.
  for (int c = 0; c <= 252; ++c) {
    r[c].primary.sequence = "\x01\x02\x03\x04\x05\x06";
    r[c].secondary.sequence = "\x06\x05\x04\x03\x02\x01";
  }
  EXPECT_EQ(EncodeTable(r).size(), 253u * 18 + 4);
  EXPECT_FALSE(EncodeForArea(r, 2048));
}

}  // namespace
}  // namespace vxq::keyboard
