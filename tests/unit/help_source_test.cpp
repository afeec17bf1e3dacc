#include "helpfile/help_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "colours/colour_help_topics.h"
#include "helpfile/help_topic.h"
#include "keyboard/key_editor.h"
#include "options/option_fields.h"
#include "platform/files.h"
#include "support/help_fixture.h"

namespace vxq::helpfile {
namespace {

using testing::CompileHelp;

std::unique_ptr<HelpFile> Open(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<HelpFile> file;
  EXPECT_EQ(HelpFile::FromBytes(bytes, &file), kHelpOk);
  return file;
}

std::string Text(HelpFile& f, int topic) {
  auto t = f.TopicText(topic);
  return t ? std::string(t->begin(), t->end()) : "<absent>";
}

TEST(HelpSource, MarkupBecomesTheFileBytes) {
  auto file =
      Open(CompileHelp(":# a comment\n"
                       ":topic 7 Seven\n"
                       "^1Title^1 and ^2two^2 ^3three^3 ^5five^5\n"
                       "See ^[300 the menu^] now\n"
                       "^P\n"
                       "caret ^^ and ^x41^xfe\n"
                       "\n\n"
                       ":topic 9\n"
                       "^x3A starts with a colon\n"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->HighestTopic(), 9);
  EXPECT_EQ(Text(*file, 7),
            "\x01Title\x01 and \x02two\x02 \x03three\x03 \x05"
            "five\x05\r"
            "See \x04\x2c\x01the menu\x04 now\r\x0c"
            "caret ^ and A\xfe");
  EXPECT_EQ(Text(*file, 9), ": starts with a colon");
  EXPECT_EQ(Text(*file, 8), "<absent>");
  EXPECT_EQ(file->Index(), std::vector<uint16_t>{7});  // named topics, source order
}

TEST(HelpSource, FaultsNameTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"text\n", "line 1: text before the first :topic"},
      {":topic 0\n", "line 1: :topic needs a number from 1 to 65535"},
      {":topic 70000\n", "line 1: :topic needs a number from 1 to 65535"},
      {":topic 2\n:topic 2\n", "line 2: topic 2 appears twice"},
      {":topic 1 a^q\n", "line 1: a topic name takes only ^^ and ^xHH as markup"},
      {":topic 1 a^\n", "line 1: a topic name takes only ^^ and ^xHH as markup"},
      {":topic 1 a^x4\n", "line 1: a topic name takes only ^^ and ^xHH as markup"},
      {":topic 1\nabc^\n", "line 2: a caret ends the line (write ^^ for a caret)"},
      {":topic 1\n^q\n", "line 2: unknown markup ^q"},
      {":topic 1\n^xZ1\n", "line 2: ^x needs two hexadecimal digits"},
      {":topic 1\n^[12x^]\n", "line 2: ^[ needs a topic number and a blank"},
      {":topic 1\n^[1 a ^[2 b^]\n", "line 2: a cross reference inside a cross reference"},
      {":topic 1\nx^]\n", "line 2: ^] without a cross reference"},
      {":topic 1\n:what\n", "line 2: unknown directive (write ^x3A for a leading colon)"},
      {":topic 1\n:index 1 5\n", "the index names topic 5, which does not exist"},
  };
  for (const auto& c : cases) {
    HelpSourceParse parsed = ParseHelpSource(c.source);
    EXPECT_FALSE(parsed.doc) << c.source;
    EXPECT_EQ(parsed.Sentence(), c.error) << c.source;
  }
  // Lines are measured by what they show, without the markup.
  const std::string too_wide = "the line shows 65 characters; the help window holds 64";
  HelpSourceParse wide = ParseHelpSource(":topic 1\n" + std::string(64, 'w') + "^1^[3 ^]^^\n");
  EXPECT_FALSE(wide.doc);
  EXPECT_EQ(wide.line, 2);
  EXPECT_EQ(wide.reason, too_wide);
  HelpSourceParse fits =
      ParseHelpSource(":topic 1\n" + std::string(63, 'w') + "^1^[3 ^]^^\n:topic 3\n");
  EXPECT_TRUE(fits.doc) << fits.Sentence();
  // A control byte written as ^x shows as a glyph, unless it has a meaning of its own.
  HelpSourceParse glyph = ParseHelpSource(":topic 1\n" + std::string(64, 'w') + "^x10\n");
  EXPECT_FALSE(glyph.doc);
  EXPECT_EQ(glyph.Sentence(), "line 2: " + too_wide);
  HelpSourceParse markup = ParseHelpSource(":topic 1\n" + std::string(64, 'w') + "^x01^x0C\n");
  EXPECT_TRUE(markup.doc) << markup.Sentence();
}

// Sizes are no single line's fault: the refusal names no line.
TEST(HelpSource, SizesBeyondTheFormatAreRefused) {
  std::string source = ":topic 1\n";
  for (int i = 0; i < 1100; ++i) source += std::string(60, 'w') + "\n";  // 67099 bytes of text
  HelpSourceParse long_topic = ParseHelpSource(source);
  EXPECT_FALSE(long_topic.doc);
  EXPECT_EQ(long_topic.line, 0);
  EXPECT_EQ(long_topic.Sentence(), "topic 1 is too long");

  HelpDocument doc;
  doc.topics.push_back({1, "One", std::vector<uint8_t>(0x10000, 'w')});
  doc.index = {1};
  HelpFileBuild built = BuildIndexedHelpFile(doc);
  EXPECT_FALSE(built.bytes);
  EXPECT_EQ(built.Sentence(), "the help text does not fit the format");
  doc.topics[0].text.resize(0xFFFF);
  built = BuildIndexedHelpFile(doc);
  ASSERT_TRUE(built.bytes) << built.Sentence();
  EXPECT_EQ(Text(*Open(*built.bytes), 1).size(), 0xFFFFu);
}

TEST(HelpSource, ExpansionTableTakesTheFifteenMostFrequent) {
  // 'j' 4 times up to 'z' 20 times, one letter a line, so 16 line breaks tie with 'v';
  // a tie goes to the lower code.
  std::string text;
  for (int i = 0; i < 17; ++i)
    text += std::string(static_cast<size_t>(4 + i), static_cast<char>('j' + i)) + "\n";
  HelpSourceParse parsed = ParseHelpSource(":topic 1\n" + text);
  ASSERT_TRUE(parsed.doc) << parsed.Sentence();
  const HelpDocument& doc = *parsed.doc;
  ExpansionTable t = ChooseExpansionTable(doc);
  EXPECT_EQ(t[0], 'z');
  EXPECT_EQ(t[4], '\r');
  EXPECT_EQ(t[5], 'v');
  EXPECT_EQ(t[14], 'm');
  EXPECT_EQ(t[15], 0);
  // Everything packs and expands back, the two rare letters through the literal escape.
  auto packed = PackText(doc.topics[0].text, t);
  EXPECT_EQ(ExpandPacked(packed, t, 1000), doc.topics[0].text);
}

TEST(HelpSource, DumpCompilesBackToTheSameFile) {
  const std::string source =
      ":topic 1 Overview\n"
      "^1Heading^1\n"
      "^P\n"
      "\n"
      "See ^[2 Two^] and ^[1 itself\n"
      ":colon? no: ^x3A at the start\n"
      "^5nested ^1two^1^5 ^^ caret ^xB0\n"
      ":topic 2 Two\n"
      "^P\n"
      "starts with a page break\n"
      "^P\n"
      ":topic 5\n"
      "\n"
      ":index 2 0 1\n";
  std::string fixed = source;
  fixed.replace(fixed.find(":colon"), 1, "^x3A");
  auto first = CompileHelp(fixed);
  auto file = Open(first);
  ASSERT_TRUE(file);
  std::string dumped = DumpHelpFile(*file);
  EXPECT_EQ(CompileHelp(dumped), first) << dumped;
  EXPECT_EQ(DumpHelpFile(*Open(CompileHelp(dumped))), dumped);
}

// A name from a damaged or foreign file may hold any byte; the dump writes it as markup,
// so no control byte reaches the terminal and the dump still compiles to the same file.
TEST(HelpSource, DumpWritesTheOddBytesOfANameAsMarkup) {
  auto bytes = CompileHelp(":topic 1 Name\ntext\n");
  size_t name = testing::OffsetsOf(bytes).names;
  bytes[name + 1] = static_cast<uint8_t>(~0x1B);
  bytes[name + 2] = static_cast<uint8_t>(~'^');
  bytes[name + 4] = static_cast<uint8_t>(~0xE9);
  auto file = Open(bytes);
  ASSERT_TRUE(file);
  std::string dumped = DumpHelpFile(*file);
  for (char c : dumped) {
    auto b = static_cast<uint8_t>(c);
    EXPECT_TRUE(c == '\n' || (b >= 32 && b < 127)) << "byte " << int{b} << " in\n" << dumped;
  }
  EXPECT_NE(dumped.find(":topic 1 ^x1B^^m^xE9\n"), std::string::npos) << dumped;
  EXPECT_EQ(CompileHelp(dumped), bytes) << dumped;
  EXPECT_EQ(Open(CompileHelp(":topic 1 a^^b^x41\nx\n"))->Name(1), "a^bA");
}

// The installer's own help text: what the screens ask for is there, and it holds up.
class InstallerHelpText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = platform::DirectoryOf(__FILE__) + "/../../help/vxqinst_help.txt";
    auto bytes = platform::ReadWholeFile(path);
    ASSERT_TRUE(bytes) << path;
    compiled = CompileHelp(std::string(bytes->begin(), bytes->end()));
    file = Open(compiled);
    ASSERT_TRUE(file);
  }
  std::vector<uint8_t> compiled;
  std::unique_ptr<HelpFile> file;
};

TEST_F(InstallerHelpText, EveryTopicTheScreensAskFor) {
  std::vector<int> wanted = {301, 302, 303, 304, 305, 306, 308,  // main menu
                             201, 202, 203, 204, 205, 206,       // external editor
                             89,  90,  91,  92,  93};            // its swap fields
  // The colour screens and the key editor.
  for (int topic : {colours::help_topic::kColourScreen, colours::help_topic::kRoleList,
                    colours::help_topic::kChooser, colours::help_topic::kPaletteEditor,
                    keyboard::kKeyEditorHelpTopic})
    wanted.push_back(topic);
  // The options fields: their rows are their help numbers.
  for (auto [from, to] : {std::pair{3, 40}, {44, 55}, {59, 69}, {73, 85}, {89, 94}})
    for (int row = from; row <= to; ++row) wanted.push_back(row);
  std::set<int> in_index(file->Index().begin(), file->Index().end());
  for (int topic : wanted) {
    auto text = file->TopicText(topic);
    ASSERT_TRUE(text) << "topic " << topic;
    EXPECT_FALSE(file->Name(topic).empty()) << "topic " << topic;
    EXPECT_TRUE(in_index.count(topic)) << "topic " << topic;
    std::string s(text->begin(), text->end());
    if (topic < 300) {  // every field says its default (the screens' topics are above)
      EXPECT_NE(s.find("Default:"), std::string::npos) << "topic " << topic;
    }
  }
  for (int topic : {301, 302, 303, 304, 305, 306, 308}) EXPECT_TRUE(file->Exists(topic));
}

TEST_F(InstallerHelpText, CrossReferencesLeadToTopicsAndTheOverviewHasThem) {
  for (int t = 1; t <= file->HighestTopic(); ++t) {
    auto text = file->TopicText(t);
    if (!text) continue;
    auto layout = LayoutTopic(*text, kHelpTextWidth, kHelpWindowRows);
    for (const auto& x : layout.xrefs) {
      EXPECT_TRUE(file->Exists(x.topic)) << "in topic " << t;
    }
    if (t == 1) {
      EXPECT_GE(layout.xrefs.size(), 7u);
    }
  }
  for (uint16_t t : file->Index()) {
    if (t != 0) {
      EXPECT_TRUE(file->Exists(t)) << t;
    }
  }
}

// A page ends where the text breaks it, never because the window ran out of rows: text that
// runs over leaves a key or its "See also" alone behind "PgDn for more".
TEST_F(InstallerHelpText, EveryPageFitsTheWindow) {
  for (int t = 1; t <= file->HighestTopic(); ++t) {
    auto text = file->TopicText(t);
    if (!text) continue;
    const auto breaks = std::count(text->begin(), text->end(), help_byte::kPageBreak);
    const auto layout = LayoutTopic(*text, kHelpTextWidth, kHelpWindowRows);
    EXPECT_LE(layout.Pages(), breaks + 1)
        << "topic " << t << " " << file->Name(t) << ": " << layout.rows.size() << " rows";
  }
}

TEST_F(InstallerHelpText, EveryOptionsFieldHasATopicNamedByItsLabel) {
  for (const auto& field : options::kOptionFields) {
    EXPECT_TRUE(file->Exists(field.row)) << field.label;
    EXPECT_EQ(file->Name(field.row), field.label);
  }
}

TEST_F(InstallerHelpText, DumpRoundTrip) { EXPECT_EQ(CompileHelp(DumpHelpFile(*file)), compiled); }

}  // namespace
}  // namespace vxq::helpfile
