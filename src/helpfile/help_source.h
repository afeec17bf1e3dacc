#pragma once
// The plain-text source of a help file, and the way between it and the file format:
// parsing, packing with the 15 most frequent characters, writing, and printing a help
// file back as source.
//
// Source format, one line at a time:
//   :topic N [name]   starts topic N (1..65535); the name is listed in the topic index
//                     and is taken as written, but for ^^ and ^xHH
//   :index N N ...    appends topics to the index in this order; 0 is a separator.
//                     Without any :index line the index lists the named topics in
//                     source order
//   :# ...            a comment
// Every other line belongs to the current topic; its line ends are line breaks (none
// after the topic's last line, and trailing empty lines are dropped). In the text:
//   ^1 ^2 ^3 ^5       switch text attribute 1, 2, 3 or 5 on, or off again
//   ^[N text^]        a cross reference to topic N showing "text" (it also ends with
//                     its line)
//   ^P                alone on a line: a page break
//   ^^                a caret;  ^xHH  the byte with hexadecimal code HH
// A line may show at most 64 characters, the width of the help window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_file.h"
#include "platform/plain_text.h"

namespace vxq::helpfile {

constexpr int kHelpTextWidth = 64;
constexpr int kHelpWindowRows = 11;

struct HelpTopicSource {
  uint16_t number = 0;
  std::string name;
  std::vector<uint8_t> text;  // expanded text
};

struct HelpDocument {
  std::vector<HelpTopicSource> topics;  // in source order
  std::vector<uint16_t> index;
};

struct HelpSourceParse : platform::Refusal {
  std::optional<HelpDocument> doc;  // there when nothing was refused
};
HelpSourceParse ParseHelpSource(std::string_view source);
// The 15 most frequent bytes of all topic texts, most frequent first (ties: lower code
// first); unused entries and entry 15 are 0.
ExpansionTable ChooseExpansionTable(const HelpDocument& doc);
// Packs text into four-bit codes, low half first; an odd count is padded with an
// escape code, which expands to nothing.
std::vector<uint8_t> PackText(std::span<const uint8_t> text, const ExpansionTable& table);
// The help file bytes; topics missing between 1 and the highest are marked absent.
// Refused when a size does not fit the format.
struct HelpFileBuild : platform::Refusal {
  std::optional<std::vector<uint8_t>> bytes;
};
HelpFileBuild BuildIndexedHelpFile(const HelpDocument& doc);

// Parse and build as a flag and the refusal's sentence in *error, for the callers that
// still take that form.
inline bool ParseHelpSource(std::string_view source, HelpDocument* doc, std::string* error) {
  HelpSourceParse parsed = ParseHelpSource(source);
  if (!parsed.doc) *error = parsed.Sentence();
  if (parsed.doc) *doc = std::move(*parsed.doc);
  return parsed.doc.has_value();
}
inline bool BuildIndexedHelpFile(const HelpDocument& doc, std::vector<uint8_t>* out,
                                 std::string* error) {
  HelpFileBuild built = BuildIndexedHelpFile(doc);
  if (!built.bytes) *error = built.Sentence();
  if (built.bytes) *out = std::move(*built.bytes);
  return built.bytes.has_value();
}
// The help file as source that parses back to the same file.
std::string DumpHelpFile(HelpFile& file);

}  // namespace vxq::helpfile
