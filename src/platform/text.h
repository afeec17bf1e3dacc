#pragma once
// Small pieces of text handling that the screens, the command line and the help source
// all need alike.

#include <string_view>

namespace vxq::platform {

// The blanks Trim takes off. Fields and labels pad with spaces only; a line typed into a
// settings file by hand may also carry tabs.
inline constexpr std::string_view kSpaces = " ";
inline constexpr std::string_view kSpacesAndTabs = " \t";

// s without the blanks at either end; an all-blank s is empty. The view points into s.
constexpr std::string_view Trim(std::string_view s, std::string_view blanks = kSpaces) {
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// s without the blanks at its end, for text padded on the right only.
constexpr std::string_view TrimEnd(std::string_view s, std::string_view blanks = kSpaces) {
  const size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace vxq::platform
