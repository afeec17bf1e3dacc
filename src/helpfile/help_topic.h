#pragma once
// The layout of an expanded help topic: rows of cells for the help window, with the
// text attributes and the cross references. Page breaks pad the rows up to the next
// multiple of the page height, so a page is always page_rows rows of the list and
// paging, scrolling and the scroll bar share one row count.

#include <cstdint>
#include <span>
#include <vector>

namespace vxq::helpfile {

constexpr int kMaxCrossReferences = 50;
constexpr int kMaxAttributeDepth = 4;

// Bytes of an expanded topic with a meaning of their own.
namespace help_byte {
constexpr uint8_t kEnd = 0;
constexpr uint8_t kCrossReference = 4;
constexpr uint8_t kPageBreak = 12;
constexpr uint8_t kLineBreak = 13;
constexpr bool IsAttribute(uint8_t b) { return b == 1 || b == 2 || b == 3 || b == 5; }
}  // namespace help_byte

struct HelpCell {
  uint8_t ch = ' ';
  uint8_t attribute = 0;  // 0 plain text, else the attribute byte 1, 2, 3 or 5 in force
  int xref = -1;          // index of the cross reference the cell belongs to
};

struct HelpCrossReference {
  uint16_t topic = 0;
  int row = 0;  // 0-based row of the layout
  int col = 0;  // 0-based column of its first cell
  int length = 0;
};

struct HelpLayout {
  std::vector<std::vector<HelpCell>> rows;
  std::vector<HelpCrossReference> xrefs;
  int page_rows = 1;
  int Pages() const {
    return rows.empty() ? 1 : (static_cast<int>(rows.size()) + page_rows - 1) / page_rows;
  }
};

// A cross reference runs from its byte 4 and topic number to the next byte 4 or the
// end of its line. Beyond the 50th, references are shown as plain text. Text beyond
// width columns is cut. An attribute byte equal to the innermost open one closes it;
// a fifth open one is ignored.
HelpLayout LayoutTopic(std::span<const uint8_t> text, int width, int page_rows);

}  // namespace vxq::helpfile
