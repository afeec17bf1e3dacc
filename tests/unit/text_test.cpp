#include "platform/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vxq::platform {
namespace {

TEST(Text, TrimTakesOnlyTheGivenBlanksOffTheEnds) {
  struct Case {
    std::string_view text;
    std::string_view blanks;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", kSpaces, ""},
      {"   ", kSpaces, ""},
      {"a", kSpaces, "a"},
      {"  a b  ", kSpaces, "a b"},    // inner blanks stay
      {" \ta\t ", kSpaces, "\ta\t"},  // a field pads with spaces only
      {" \ta\t ", kSpacesAndTabs, "a"},
      {"\t \t", kSpacesAndTabs, ""},
      {"\na\n", kSpacesAndTabs, "\na\n"},  // a line feed is no blank
      {"Use 2 file names :", " :", "Use 2 file names"},
      {std::string_view("\0a\0", 3), kSpaces, std::string_view("\0a\0", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(c.text, c.blanks), c.trimmed) << '"' << c.text << '"';
}

TEST(Text, TrimEndKeepsTheLeadingBlanks) {
  struct Case {
    std::string_view text;
    std::string_view blanks;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", kSpaces, ""},         {"    ", kSpaces, ""},       {"  name  ", kSpaces, "  name"},
      {"on\r\n", " \r\n", "on"}, {"on \n\r", " ", "on \n\r"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrimEnd(c.text, c.blanks), c.trimmed) << '"' << c.text << '"';
}

TEST(Text, TrimmedViewPointsIntoTheText) {
  const std::string text = "  key = value ";
  const std::string_view t = Trim(text);
  EXPECT_EQ(t.data(), text.data() + 2);
  EXPECT_EQ(t, "key = value");
}

TEST(Text, HexDigitReadsBothCasesAndRefusesTheRest) {
  // The C library's reading of one character is the reference, over every byte value.
  for (int c = 0; c < 256; ++c) {
    const char digit[2] = {static_cast<char>(c), '\0'};
    char* end = nullptr;
    const long value = std::strtol(digit, &end, 16);
    const int want = c != 0 && std::isxdigit(c) && *end == '\0' ? static_cast<int>(value) : -1;
    EXPECT_EQ(HexDigit(static_cast<char>(c)), want) << "character " << c;
  }
  // The neighbours of the ranges, named so a shifted bound shows which one.
  const struct {
    char ch;
    int value;
  } edges[] = {{'/', -1}, {'0', 0},  {'9', 9},  {':', -1}, {'@', -1}, {'A', 10},
               {'F', 15}, {'G', -1}, {'`', -1}, {'a', 10}, {'f', 15}, {'g', -1}};
  for (const auto& e : edges) EXPECT_EQ(HexDigit(e.ch), e.value) << e.ch;
}

}  // namespace
}  // namespace vxq::platform
