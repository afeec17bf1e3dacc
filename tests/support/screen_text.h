#pragma once
// Helpers for screen tests: text and attributes at 1-based rows and columns.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "platform/cp437.h"
#include "platform/text_screen.h"
#include "support/utf8.h"

namespace vxq::testing {

// A row's text as WriteStatus leaves it: the text padded with blanks to the screen width.
inline std::string Padded(std::string text, size_t width = 80) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}
// The characters at (row, col), len cells, as CP437 bytes.
inline std::string TextAt(const platform::TextScreen& s, int row, int col, int len) {
  return s.Text(row, col, len);
}
inline uint8_t AttrAt(const platform::TextScreen& s, int row, int col) {
  return s.Get(row, col).attr;
}
inline uint8_t CharAt(const platform::TextScreen& s, int row, int col) {
  return s.Get(row, col).ch;
}
// A rectangle as lines of text joined by '\n'.
inline std::string RectText(const platform::TextScreen& s, const platform::Rect& r) {
  std::string out;
  for (int row = r.top; row <= r.bottom; ++row) {
    if (row != r.top) out.push_back('\n');
    out += s.Text(row, r.left, r.Width());
  }
  return out;
}
// A rectangle as lines of the glyphs a terminal shows for it (UTF-8), joined by '\n': a
// golden block that reads like the screen.
inline std::string GlyphBlock(const platform::TextScreen& s, const platform::Rect& r) {
  std::string out;
  for (int row = r.top; row <= r.bottom; ++row) {
    if (row != r.top) out.push_back('\n');
    for (int col = r.left; col <= r.right; ++col)
      AppendUtf8(out, platform::Cp437ToUnicode(s.Get(row, col).ch));
  }
  return out;
}
// A rectangle's attributes as lines of one letter per cell, joined by '\n', the letters
// from the legend; '?' stands for an attribute the legend lacks.
inline std::string AttrBlock(const platform::TextScreen& s, const platform::Rect& r,
                             const std::map<uint8_t, char>& legend) {
  std::string out;
  for (int row = r.top; row <= r.bottom; ++row) {
    if (row != r.top) out.push_back('\n');
    for (int col = r.left; col <= r.right; ++col) {
      const auto it = legend.find(s.Get(row, col).attr);
      out.push_back(it == legend.end() ? '?' : it->second);
    }
  }
  return out;
}
// True when every cell of the rectangle has the attribute.
inline bool AllAttr(const platform::TextScreen& s, const platform::Rect& r, uint8_t attr) {
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col)
      if (s.Get(row, col).attr != attr) return false;
  return true;
}

}  // namespace vxq::testing
