/*
 * Checks the text helpers against tables: a row holds an input with its expected result, and a
 * loop at the end of the test compares the two, so a new case is a new row. The rows fix the edges
 * where callers could differ: a last line feed opens no empty line, a number above its maximum
 * gives no value rather than a clipped one, and an empty list gives empty text.
 */
#include "platform/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vxq::platform {
namespace {

TEST(PlainText, SplitLinesEndsALineAtEachLineFeed) {
  struct Case {
    std::string text;
    CarriageReturns cr;
    // These expected views refer to string literals, which live as long as the program, so the
    // table needs no storage for them.
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", CarriageReturns::kKeep, {}},
      {"\n", CarriageReturns::kKeep, {""}},
      {"a", CarriageReturns::kKeep, {"a"}},
      {"a\nb\n", CarriageReturns::kKeep, {"a", "b"}},  // no empty line after the last
      {"a\n\n\nb", CarriageReturns::kKeep, {"a", "", "", "b"}},
      {"\nb", CarriageReturns::kKeep, {"", "b"}},
      {"a\r\nb\r", CarriageReturns::kKeep, {"a\r", "b\r"}},
      {"a\r\nb\r", CarriageReturns::kDrop, {"a", "b"}},
      {"a\r\r\n\r", CarriageReturns::kDrop, {"a\r", ""}},  // one CR per line, at its end
      {"a\rb", CarriageReturns::kDrop, {"a\rb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text, c.cr), c.lines) << c.text;
}

TEST(PlainText, ParseDecimalReadsTheDigitsAtThePosition) {
  struct Case {
    std::string_view text;
    size_t from;
    // The maximum is itself allowed: with 0xFFFF, 65535 is read and 65536 gives no value.
    uint64_t max;
    std::optional<uint64_t> value;
    size_t to;  // where the position stands after a number
  };
  const Case cases[] = {
      {"12 34", 0, 0xFFFF, 12, 2},
      {"12 34", 3, 0xFFFF, 34, 5},
      {"^[7 x", 2, 0xFFFF, 7, 3},
      {"007", 0, 0xFFFF, 7, 3},
      {"65535", 0, 0xFFFF, 65535, 5},
      {"65536", 0, 0xFFFF, std::nullopt, 0},
      {"", 0, 0xFFFF, std::nullopt, 0},
      {" 1", 0, 0xFFFF, std::nullopt, 0},
      {"-1", 0, 0xFFFF, std::nullopt, 0},
      {"+1", 0, 0xFFFF, std::nullopt, 0},
      {"18446744073709551615", 0, UINT64_MAX, UINT64_MAX, 20},
      {"18446744073709551616", 0, UINT64_MAX, std::nullopt, 0},  // would wrap around
      {"99999999999999999999999", 0, 0xFFFFFFFF, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, since the call moves the position: "12 34" from 3 gives 34 and
    // leaves it at 5, the end of the text.
    size_t pos = c.from;
    EXPECT_EQ(ParseDecimal(c.text, &pos, c.max), c.value) << c.text;
    // Rows without a number carry a 0 in the last column that is never compared; the test leaves
    // open where the position stands after a failure.
    if (c.value) {
      EXPECT_EQ(pos, c.to) << c.text;
    }
  }
}

// Without a position the whole word must be digits: "12a" gives no value, whereas the form above
// reads 12 from "12 34" and stops at the space.
TEST(PlainText, ParseDecimalOfAWordTakesNothingElse) {
  struct Case {
    std::string_view word;
    uint64_t max;
    std::optional<uint64_t> value;
  };
  const Case cases[] = {
      {"253", 253, 253},
      {"254", 253, std::nullopt},
      {"0", 0, 0},
      {"", 255, std::nullopt},
      {"12a", 255, std::nullopt},
      {"0x10", 255, std::nullopt},
      {"4294967295", 0xFFFFFFFF, 0xFFFFFFFF},
      {"4294967296", 0xFFFFFFFF, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.word, c.max), c.value) << c.word;
}

// Only the last two items take the word; the others a comma.
TEST(PlainText, ListedJoinsItemsAsASentenceDoes) {
  struct Case {
    std::vector<std::string> items;
    std::string_view last_word;
    std::string text;
  };
  const Case cases[] = {
      {{}, "and", ""},
      {{"a"}, "and", "a"},
      {{"a", "b"}, "and", "a and b"},
      {{"a", "b", "c"}, "and", "a, b and c"},
      {{"a", "b", "c", "d"}, "or", "a, b, c or d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(c.items, c.last_word), c.text) << c.text;
}

}  // namespace
}  // namespace vxq::platform
