/*
 * Tests the help file reader and its text expansion on small files compiled from source text in
 * memory. Most tests open such bytes, often after overwriting a word at a known offset, and then
 * ask for names, index and topic texts. Damage to the signature or to the sizes of the tables
 * stops the file from opening; a bad entry inside a table costs only what depends on it.
 */
#include "helpfile/help_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files.h"
#include "support/help_fixture.h"

namespace vxq::helpfile {
namespace {

using testing::CompileHelp;
using testing::Get16;
using testing::OffsetsOf;
using testing::Set16;

// Takes the bytes by value, so a caller can keep its good copy. The returned pointer is null when
// opening fails; pass status to learn the code.
std::unique_ptr<HelpFile> OpenBytes(std::vector<uint8_t> bytes, int* status = nullptr) {
  std::unique_ptr<HelpFile> file;
  int rc = HelpFile::FromBytes(std::move(bytes), &file);
  if (status) *status = rc;
  return file;
}

// Table entries chosen so that no entry equals its own code.
constexpr ExpansionTable kTable = {'e', 't', 'a', 'o', 'i', 'n',  ' ', 's',
                                   'h', 'r', 'd', 'l', 'u', '\r', 'c', 0};

// Each byte holds two codes, the low half first. Code 15 escapes a literal byte whose low four
// bits come before its high four: 1F 04 reads as F, 1, 4, 0, which gives 41h, 'A', and then entry
// 0, 'e'. An escape that runs out of halves yields nothing.
TEST(HelpExpansion, EveryCodeAndTheLiteralEscape) {
  struct Case {
    const char* name;
    std::vector<uint8_t> packed;
    size_t limit;
    std::vector<uint8_t> expect;
  } cases[] = {
      {"codes 0 and 1, low half first", {0x10}, 100, {'e', 't'}},
      {"codes 13 and 14", {0xED}, 100, {'\r', 'c'}},
      {"literal: escape, low four bits, high four bits", {0x1F, 0x04}, 100, {'A', 'e'}},
      {"literal split across bytes", {0x0E, 0x3F, 0x14}, 100, {'c', 'e', 'C', 't'}},
      {"literal of a byte above 127", {0xEF, 0x0E}, 100, {0xEE, 'e'}},
      {"escape as padding in the last half gives nothing", {0xF0}, 100, {'e'}},
      {"escape with one code left gives nothing", {0x5F}, 100, {}},
      {"stops at the topic buffer size", {0x10, 0x32}, 3, {'e', 't', 'a'}},
      {"a zero buffer gives nothing", {0x10}, 0, {}},
      {"no packed bytes", {}, 100, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandPacked(c.packed, kTable, c.limit), c.expect) << c.name;
  }
  // Each of the codes 0 to 14 stands for its own table entry.
  for (uint8_t code = 0; code < 15; ++code) {
    // The high half is an escape with nothing after it, so only the code under test produces
    // output.
    std::vector<uint8_t> packed = {static_cast<uint8_t>(0xF0 | code)};
    EXPECT_EQ(ExpandPacked(packed, kTable, 10), std::vector<uint8_t>{kTable[code]})
        << "code " << int{code};
  }
}

// The source skips topic 2 to leave a gap below the highest number. Asking for an absent topic or
// one above the highest gives an empty name, not an error.
TEST(HelpFile, NamesAreStoredInvertedAndIndexKeepsItsOrder) {
  auto file =
      OpenBytes(CompileHelp(":topic 1 First\nOne\n:topic 3 Third topic\nThree\n:topic 4\nno name\n"
                            ":index 3 0 1 4\n"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->HighestTopic(), 4);
  EXPECT_EQ(file->Name(1), "First");
  EXPECT_EQ(file->Name(3), "Third topic");
  EXPECT_EQ(file->Name(4), "");
  EXPECT_EQ(file->Name(2), "");  // absent topic
  EXPECT_EQ(file->Name(5), "");  // above the highest
  // The index keeps the order of the source and its 0 entry; it is not sorted by topic.
  EXPECT_EQ(file->Index(), (std::vector<uint16_t>{3, 0, 1, 4}));
  // 11 is the length of "Third topic", the longest name here.
  EXPECT_EQ(file->Header().index_width, 11);
  EXPECT_FALSE(file->Exists(2));
  EXPECT_FALSE(file->TopicText(2));
  EXPECT_TRUE(file->Exists(3));
  auto three = file->TopicText(3);
  ASSERT_TRUE(three);
  EXPECT_EQ(std::string(three->begin(), three->end()), "Three");
}

TEST(HelpFile, NameBytesOnDisk) {
  auto bytes = CompileHelp(":topic 1 Ab\nx\n");
  auto off = OffsetsOf(bytes);
  ASSERT_EQ(Get16(bytes, 34), 0);  // the first name at offset 0 of the name area
  // A name is a length byte followed by its characters, each with all bits inverted: 2 is stored
  // as FDh and 'A' (41h) as BEh.
  EXPECT_EQ(bytes[off.names], static_cast<uint8_t>(~2));
  EXPECT_EQ(bytes[off.names + 1], static_cast<uint8_t>(~'A'));
  EXPECT_EQ(bytes[off.names + 2], static_cast<uint8_t>(~'b'));
}

// The signature is judged before the header: 3 bytes are not a help file at all, while 20 bytes
// with a good signature are a help file cut short.
TEST(HelpFile, DamagedFilesGiveACodeOrWhatCanBeShown) {
  const std::string source =
      ":topic 1 One\nfirst topic\n:topic 2 Two\nsecond topic text\n:index 1 2\n";
  const auto good = CompileHelp(source);
  const auto off = OffsetsOf(good);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int status;
  } cases[] = {
      {"foreign signature", [](auto& b) { b[3] = '2'; }, kNotHelpFile},
      {"shorter than the signature", [](auto& b) { b.resize(3); }, kNotHelpFile},
      {"empty file", [](auto& b) { b.clear(); }, kNotHelpFile},
      {"signature but a cut header", [](auto& b) { b.resize(20); }, platform::kShortTransfer},
      {"topic count beyond the file", [](auto& b) { Set16(b, 4, 0xFFFF); },
       platform::kShortTransfer},
      {"name area beyond the file", [](auto& b) { Set16(b, 10, 0xFFF0); },
       platform::kShortTransfer},
      {"index count beyond the file", [](auto& b) { Set16(b, 8, 0x8000); },
       platform::kShortTransfer},
      {"records cut off", [&](auto& b) { b.resize(off.records + 7); }, platform::kShortTransfer},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so one case's change cannot carry over into the next.
    auto bytes = good;
    c.damage(bytes);
    int status = -1;
    auto file = OpenBytes(bytes, &status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_FALSE(file) << c.name;
  }
}

TEST(HelpFile, DamagedTablesShowWhatTheyCan) {
  const auto good =
      CompileHelp(":topic 1 One\nfirst topic\n:topic 2 Two\nsecond topic text\n:index 1 2\n");
  const auto off = OffsetsOf(good);

  {  // A name offset beyond the name area: the topic has no name.
    auto b = good;
    // The name offsets start at byte 34 with two bytes for each topic, so this is topic 1's and 36
    // is topic 2's.
    Set16(b, 34, 0x7000);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Name(1), "");
    EXPECT_EQ(file->Name(2), "Two");
  }
  {  // A name length reaching past the name area is cut at its end.
    auto b = good;
    size_t second = off.names + Get16(b, 36);
    // The length byte now claims 127 characters. "Two" is the last name in the area, so cutting at
    // the area's end gives back exactly that name.
    b[second] = static_cast<uint8_t>(~0x7F);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Name(2), "Two");
  }
  {  // An index entry above the highest topic is dropped.
    auto b = good;
    // Overwrites the first of the two entries, 1 and 2; the entry after it must survive.
    Set16(b, off.index, 99);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Index(), std::vector<uint16_t>{2});
  }
  {  // A topic position beyond the end: that topic cannot be shown, the other can.
    auto b = good;
    // The two words make a position far past this small file, but not the FFFFh/FFFFh that marks
    // an absent topic.
    Set16(b, off.records, 0xFFF0);
    Set16(b, off.records + 2, 0x0000);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Exists(1));
    EXPECT_FALSE(file->TopicText(1));
    EXPECT_TRUE(file->TopicText(2));
  }
  {  // A packed length reaching past the end of the file.
    auto b = good;
    // Skips topic 1's six-byte record and the four-byte position of topic 2 to reach its packed
    // length.
    Set16(b, off.records + 6 + 4, 0xFFFF);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->TopicText(2));
  }
  {  // A topic buffer smaller than the texts: expansion stops at its size.
    auto b = good;
    // The word at 6 is the topic buffer size. With 5, "second topic text" is cut to "secon" and
    // the file still opens.
    Set16(b, 6, 5);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    auto text = file->TopicText(2);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), "secon");
  }
  {  // A record position of FFFFh/FFFFh marks an absent topic.
    auto b = good;
    Set16(b, off.records + 6, 0xFFFF);
    Set16(b, off.records + 8, 0xFFFF);
    auto file = OpenBytes(b);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Exists(2));
  }
}

TEST(HelpFile, OpenReadsFromDiskAndReportsAMissingFile) {
  std::unique_ptr<HelpFile> file;
  // A failed open comes back as the system's own error number, through the same kind of int result
  // that FromBytes uses for its codes.
  EXPECT_EQ(HelpFile::Open("/nonexistent/VXQINST.HLP", &file), ENOENT);
}

}  // namespace
}  // namespace vxq::helpfile
