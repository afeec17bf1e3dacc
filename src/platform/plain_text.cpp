/*
 * Breaks text into lines, reads bounded decimal numbers and joins lists for sentences; the lines
 * are views into the caller's text, which must outlive them.
 */
#include "platform/plain_text.h"

namespace vxq::platform {

std::string Refusal::Sentence() const {
  return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
}

std::vector<std::string_view> SplitLines(std::string_view text, CarriageReturns cr) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (cr == CarriageReturns::kDrop && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without a final line feed, end is text.size(), so start passes it and the loop ends.
    start = end + 1;
  }
  return lines;
}

std::optional<uint64_t> ParseDecimal(std::string_view text, size_t* pos, uint64_t max) {
  const size_t start = *pos;
  uint64_t v = 0;
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
    // With max 255 and v at 25, digit 5 passes since 250 / 10 is 25; digit 6 is refused since 249
    // / 10 is 24.
    const uint64_t digit = static_cast<uint64_t>(text[*pos] - '0');
    // Tested before it is computed, so that no max lets the value wrap around.
    if (digit > max || v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
    ++*pos;
  }
  if (*pos == start) return std::nullopt;
  return v;
}

std::optional<uint64_t> ParseDecimal(std::string_view word, uint64_t max) {
  size_t pos = 0;
  std::optional<uint64_t> v = ParseDecimal(word, &pos, max);
  // A refused digit leaves pos short of the end; an empty word passes here with v already empty.
  if (pos != word.size()) return std::nullopt;
  return v;
}

std::string Listed(const std::vector<std::string>& items, std::string_view last_word) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // Two items get last_word alone, with no comma.
    if (i > 0) text += i + 1 == items.size() ? " " + std::string(last_word) + " " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace vxq::platform
