#pragma once
// Values as text: how the export writes each kind of setting and how a value written by
// hand is read back. Every value the export writes reads back to the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/settings_table.h"

namespace vxq::cli {

// A setting's value: a number for the numeric kinds (yes/no, group, choice, number,
// attribute, register), bytes for texts and key sequences.
struct Value {
  int64_t number = 0;
  std::string bytes;
  bool operator==(const Value&) const = default;
};

struct ParsedValue {
  std::optional<Value> value;
  // When there is no value: why, as a sentence without the name that quotes the value
  // given. Also set with raw, for when that number is not what the reader holds.
  std::string error;
  // A bare number where the screen shows a word: the export writes the bytes of a damaged
  // record so; it stands only for what the reader already holds.
  bool raw = false;
};

std::string FormatValue(const Setting& s, const Value& v);
// "value 'TEXT' refused: reason": the value itself is often the puzzle, and a comment after
// it the commonest slip, so a value that could not be read at all and holds a # says so.
std::string RefusalSentence(std::string_view text, const std::string& reason, bool unreadable);
ParsedValue ParseValue(const Setting& s, std::string_view text);

// "..." with \" \\ and \xHH for control bytes and bytes above 126.
std::string QuoteText(std::string_view bytes);
// The bytes of a quoted text, as written: the screens upper-case letters as they are typed,
// but a text given here is what the user means to store. nullopt with error set when the
// text is not a whole quoted string.
std::optional<std::string> UnquoteText(std::string_view text, std::string& error);

// The key editor's text for a sequence, with \xHH where that text would not read back.
std::string KeyValueText(std::string_view sequence);
std::optional<std::string> ParseKeyValue(std::string_view text, std::string& error);

// "Intense White on Normal Blue": the palette registers' names of an attribute.
std::string AttributeColours(uint8_t attr);
// An attribute as 0xHH, in decimal, or as AttributeColours writes it, in any case and with
// "Normal" left out where it may be ("white on blue"); nullopt for anything else.
std::optional<int> ParseAttribute(std::string_view text);

}  // namespace vxq::cli
