/*
 * Checks how LayoutTopic turns a topic's bytes into rows of cells, pages and cross references for
 * a given width and page height. Each test builds its raw bytes, passes them through Bytes to get
 * the vector the layout takes, and reads the rows back as text through RowText. Attributes and
 * link numbers are read from the cells themselves, since the text does not show them. The tests
 * share no state and can run in any order.
 */
#include "helpfile/help_topic.h"

#include <gtest/gtest.h>

#include <string>

namespace vxq::helpfile {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A row past the end gives the same empty string as a blank row, so a test that cares which it is
// must check rows.size() as well.
std::string RowText(const HelpLayout& l, size_t row) {
  std::string s;
  if (row < l.rows.size())
    for (const auto& c : l.rows[row]) s.push_back(static_cast<char>(c.ch));
  return s;
}

TEST(HelpTopicLayout, LinesAndPages) {
  struct Case {
    const char* name;
    std::string text;
    int page_rows;
    std::vector<std::string> rows;
  } cases[] = {
      {"line breaks", "a\rb\r\rc", 4, {"a", "b", "", "c"}},
      {"page break pads to the next page",
       "a\x0c"
       "b",
       3,
       {"a", "", "", "b"}},
      {"page break mid-line ends the line",
       "a\rb\x0c"
       "c",
       3,
       {"a", "b", "", "c"}},
      {"page break at the very start is ignored",
       "\x0c"
       "a",
       3,
       {"a"}},
      {"page break after a full page is ignored",
       "a\rb\r\x0c"
       "c",
       2,
       {"a", "b", "c"}},
      {"two page breaks give one",
       "a\x0c\x0c"
       "b",
       2,
       {"a", "", "b"}},
      {"a trailing page break adds nothing", "a\x0c", 3, {"a"}},
      {"end byte stops the topic", std::string("a\0b", 3), 3, {"a"}},
      {"text beyond the width is cut", "abcdefgh", 3, {"abcde"}},
  };
  for (const auto& c : cases) {
    auto l = LayoutTopic(Bytes(c.text), 5, c.page_rows);
    std::vector<std::string> rows;
    for (size_t r = 0; r < l.rows.size(); ++r) rows.push_back(RowText(l, r));
    EXPECT_EQ(rows, c.rows) << c.name;
  }
  // Five lines at two rows a page make 2 + 2 + 1, and the part-filled last page counts, hence 3.
  auto l = LayoutTopic(Bytes("a\rb\rc\rd\re"), 10, 2);
  EXPECT_EQ(l.Pages(), 3);
}

TEST(HelpTopicLayout, CrossReferences) {
  // A cross reference is 0x04, the topic number low byte first, the text, then a closing 0x04. So
  // 2d 01 is 0x012D, or 301, and 34 01 is 308.
  auto l =
      LayoutTopic(Bytes(std::string("See \x04\x2d\x01Load\x04 or \x04\x34\x01Quit\rx")), 40, 11);
  ASSERT_EQ(l.xrefs.size(), 2u);
  EXPECT_EQ(l.xrefs[0].topic, 301);
  EXPECT_EQ(l.xrefs[0].col, 4);
  EXPECT_EQ(l.xrefs[0].length, 4);
  EXPECT_EQ(l.xrefs[1].topic, 308);
  EXPECT_EQ(l.xrefs[1].length, 4);  // closed by the line end
  EXPECT_EQ(RowText(l, 0), "See Load or Quit");
  // The blanks at columns 3 and 8 carry -1, which bounds the first link to the four letters of
  // Load.
  EXPECT_EQ(l.rows[0][3].xref, -1);
  EXPECT_EQ(l.rows[0][4].xref, 0);
  EXPECT_EQ(l.rows[0][8].xref, -1);
  EXPECT_EQ(l.rows[1][0].xref, -1);
}

TEST(HelpTopicLayout, BytesCutOffAtTheEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"cross reference with no topic number", "ab\x04", "ab"},
      {"cross reference with half a topic number", "ab\x04\x01", "ab"},
      {"cross reference with a number and no text", std::string("ab\x04\x01\x00", 5), "ab"},
      {"attribute byte at the very end", "ab\x01", "ab"},
  };
  for (const auto& c : cases) {
    auto l = LayoutTopic(Bytes(c.text), 20, 5);
    // What stood before the cut stays visible, and a reference that never got any text is not
    // listed.
    EXPECT_EQ(RowText(l, 0), c.shown) << c.name;
    EXPECT_TRUE(l.xrefs.empty()) << c.name;
  }
}

TEST(HelpTopicLayout, AtMostFiftyCrossReferences) {
  std::string text;
  // The number's high byte is appended as a char, because a NUL inside the literal would end the
  // string there.
  for (int i = 1; i <= 60; ++i) text += std::string("\x04") + char(i) + '\0' + "x\x04\r";
  auto l = LayoutTopic(Bytes(text), 10, 11);
  ASSERT_EQ(l.xrefs.size(), 50u);
  EXPECT_EQ(l.xrefs.back().topic, 50);
  EXPECT_EQ(RowText(l, 55), "x");  // the 56th is plain text
  EXPECT_EQ(l.rows[55][0].xref, -1);
}

TEST(HelpTopicLayout, AttributesNestFourDeep) {
  // Open 1, 2, 3, 5, then a fifth (1 again) that is ignored; 5 closes the innermost.
  auto l = LayoutTopic(Bytes("\x01"
                             "a\x02"
                             "b\x03"
                             "c\x05"
                             "d\x01"
                             "e\x05"
                             "f\x03"
                             "g\x02"
                             "h\x01"
                             "i\x01"
                             "j"),
                       20, 5);
  std::string attrs;
  for (const auto& c : l.rows[0]) attrs.push_back(static_cast<char>('0' + c.attribute));
  EXPECT_EQ(RowText(l, 0), "abcdefghij");
  // e: the ignored fifth leaves 5 in force; f: 5 closed, 3; g: 2; h: 1; i: closed; j: 1.
  EXPECT_EQ(attrs, "1235532101");
}

}  // namespace
}  // namespace vxq::helpfile
