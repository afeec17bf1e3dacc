/*
 * Turns the text of a data file into checked field positions, one line at a time, and stops at the
 * first line it refuses. Comments and blank lines are skipped, and the other lines add either a
 * run for one command slot or the place of one function key. Checks that need the whole file, such
 * as a complete set of function keys, come after the last line. The key order defined here serves
 * both that check and the rewriting of the page.
 */
#include "keyboard/help_references.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/plain_text.h"

namespace vxq::keyboard {

// The loops give 12 + 3 * 10 + 3 * 2 = 48 entries, exactly kFunctionKeyCount; a change to one of
// them must keep that sum, as order[n++] is not bounds-checked.
const std::array<uint8_t, kFunctionKeyCount> kFunctionKeyOrder = [] {
  std::array<uint8_t, kFunctionKeyCount> order{};
  size_t n = 0;
  // F1-F12, then Shift, Ctrl and Alt F1-F10, then Shift, Ctrl and Alt F11-F12.
  for (int key = 1; key <= 12; ++key) order[n++] = platform::FunctionKeyScan(key, 0);
  for (int modifier = 1; modifier <= 3; ++modifier)
    for (int key = 1; key <= 10; ++key) order[n++] = platform::FunctionKeyScan(key, modifier);
  for (int modifier = 1; modifier <= 3; ++modifier)
    for (int key = 11; key <= 12; ++key) order[n++] = platform::FunctionKeyScan(key, modifier);
  return order;
}();

// Returns the first match; in parsed references there is at most one, because a repeated scan code
// is refused.
std::optional<uint32_t> HelpReferences::FunctionKeyPosition(uint8_t scan) const {
  for (const auto& [s, pos] : function_keys)
    if (s == scan) return pos;
  return std::nullopt;
}

std::string HelpReferencesName(const std::string& help_name) { return help_name + ".REF"; }

namespace {

// Into a vector kept across the lines, so that a line costs no allocation.
void Words(std::string_view line, std::vector<std::string_view>& words) {
  // The words are views into the line, so they are valid only as long as the text being parsed.
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks bring i to the end with nothing after them, and this test keeps that from
    // adding an empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

}  // namespace

HelpReferencesParse ParseHelpReferences(std::string_view text, uint64_t help_size) {
  HelpReferencesParse result;
  HelpReferences refs;
  // Marks the runs already given, by code and slot, so that a second line cannot silently extend
  // the first.
  std::array<std::array<bool, 2>, kReferencedCodes> seen{};
  int line_no = 0;
  auto refuse = [&](std::string reason) {
    result.line = line_no;
    result.reason = std::move(reason);
    return result;
  };
  std::vector<std::string_view> words;
  for (std::string_view line : platform::SplitLines(text, platform::CarriageReturns::kDrop)) {
    ++line_no;
    // A comment may also follow data on the same line; a line holding nothing else becomes empty,
    // but has already been counted for messages.
    if (size_t hash = line.find('#'); hash != line.npos) line = line.substr(0, hash);
    Words(line, words);
    if (words.empty()) continue;
    auto position = [&](std::string_view word, uint32_t& pos) -> std::string {
      const std::optional<uint64_t> v = platform::ParseDecimal(word, 0xFFFFFFFFu);
      if (!v) return "not a position: " + std::string(word);
      // Only the field's first byte is checked here. With a help file of 1000 bytes, 990 passes,
      // but HelpPatches later rejects it because 990 + 20 is past the end; 980 is the last
      // position that fits.
      if (*v >= help_size)
        return "position " + std::to_string(*v) + " past the end of the help file";
      pos = static_cast<uint32_t>(*v);
      return {};
    };
    if (words[0] == "primary" || words[0] == "secondary") {
      const int slot = words[0] == "primary" ? 0 : 1;
      const std::optional<uint64_t> parsed =
          words.size() < 2 ? std::nullopt : platform::ParseDecimal(words[1], kReferencedCodes - 1);
      if (!parsed) return refuse("unknown command code");
      const uint64_t code = *parsed;
      if (seen[code][static_cast<size_t>(slot)]) return refuse("second line for the same run");
      // Cannot wrap below zero, since a line with fewer than two words was refused above. "primary
      // 12 100 200" gives a count of 2.
      const size_t count = words.size() - 2;
      if (count < 1 || count > static_cast<size_t>(kMaxRunLength))
        return refuse("a run holds 1 to 4 positions");
      seen[code][static_cast<size_t>(slot)] = true;
      refs.positions[code][static_cast<size_t>(slot)].reserve(count);
      for (size_t w = 2; w < words.size(); ++w) {
        uint32_t pos = 0;
        if (std::string why = position(words[w], pos); !why.empty()) return refuse(why);
        refs.positions[code][static_cast<size_t>(slot)].push_back(pos);
      }
    } else if (words[0] == "fkey") {
      const std::optional<uint64_t> parsed =
          words.size() != 3 ? std::nullopt : platform::ParseDecimal(words[1], 255);
      // Scan codes outside kFunctionKeyOrder are refused, because the page is written by walking
      // that list and such an entry would never be used.
      if (!parsed || std::find(kFunctionKeyOrder.begin(), kFunctionKeyOrder.end(), *parsed) ==
                         kFunctionKeyOrder.end())
        return refuse("not a function key line");
      const uint64_t scan = *parsed;
      if (refs.FunctionKeyPosition(static_cast<uint8_t>(scan)))
        return refuse("second line for the same function key");
      uint32_t pos = 0;
      if (std::string why = position(words[2], pos); !why.empty()) return refuse(why);
      refs.function_keys.emplace_back(static_cast<uint8_t>(scan), pos);
    } else {
      return refuse("unknown line: " + std::string(words[0]));
    }
  }
  ++line_no;
  // Without any fkey line the page is left as it is; with some, every key must be there.
  if (refs.function_keys.empty()) {
    // Without a function-key page at least one run is required, so an empty file or one of
    // comments alone is refused.
    bool any = false;
    for (const auto& runs : refs.positions) any = any || !runs[0].empty() || !runs[1].empty();
    if (!any) return refuse("no positions in the file");
  } else {
    // HelpPatches gives up on the whole update when a key has no position, so a partial page is
    // refused here, with the missing scan code named.
    for (uint8_t scan : kFunctionKeyOrder)
      if (!refs.FunctionKeyPosition(scan))
        return refuse("function key with scan code " + std::to_string(scan) + " missing");
  }
  // The only place where result.refs is set, so a refusal never carries half-read positions.
  result.refs = std::move(refs);
  return result;
}

}  // namespace vxq::keyboard
