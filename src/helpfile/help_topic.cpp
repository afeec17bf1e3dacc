/*
 * Lays out an expanded topic in one pass over its bytes, collecting cells into a line and lines
 * into rows, and padding rows at page breaks. Attributes stay open across lines, while a cross
 * reference ends with its line. A last step drops references without cells and renumbers the rest
 * in the cells.
 */
#include "helpfile/help_topic.h"

#include "platform/little_endian.h"

namespace vxq::helpfile {

HelpLayout LayoutTopic(std::span<const uint8_t> text, int width, int page_rows) {
  HelpLayout out;
  // At least one row per page, since Pages divides by this value.
  out.page_rows = page_rows < 1 ? 1 : page_rows;
  std::vector<HelpCell> line;
  std::vector<uint8_t> attrs;  // open attributes, innermost last
  int open_xref = -1;          // index into out.xrefs, or -1 (also for plain-text excess)
  bool in_xref = false;
  size_t page_start = 0;

  auto rows_on_page = [&] { return out.rows.size() - page_start; };
  auto end_line = [&] {
    out.rows.push_back(std::move(line));
    line.clear();
    in_xref = false;
    open_xref = -1;
    // A full page starts the next one by itself, so a page break right after it adds no blank
    // page.
    if (rows_on_page() >= static_cast<size_t>(out.page_rows)) page_start = out.rows.size();
  };

  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = text[i];
    if (b == help_byte::kEnd) break;
    if (b == help_byte::kLineBreak) {
      end_line();
    } else if (b == help_byte::kPageBreak) {
      // Ending the pending line may itself fill the page, so the test for an empty page must come
      // after it.
      if (!line.empty()) end_line();
      if (rows_on_page() == 0) continue;  // at the very start of a page it means nothing
      while (rows_on_page() < static_cast<size_t>(out.page_rows)) out.rows.emplace_back();
      page_start = out.rows.size();
    } else if (help_byte::IsAttribute(b)) {
      // Only the innermost attribute can be closed: 1 2 2 1 returns to plain text, but 1 2 1 opens
      // a third.
      if (!attrs.empty() && attrs.back() == b)
        attrs.pop_back();
      else if (attrs.size() < kMaxAttributeDepth)
        attrs.push_back(b);
    } else if (b == help_byte::kCrossReference) {
      if (in_xref) {
        in_xref = false;
        open_xref = -1;
        continue;
      }
      if (text.size() - i < 3) break;  // the topic number is cut off
      uint16_t topic = platform::LoadLe16(text, i + 1);
      i += 2;
      // Set even past the limit, so that the closing byte 4 is not taken for a new reference.
      in_xref = true;
      if (out.xrefs.size() < kMaxCrossReferences) {
        out.xrefs.push_back(
            {topic, static_cast<int>(out.rows.size()), static_cast<int>(line.size()), 0});
        open_xref = static_cast<int>(out.xrefs.size()) - 1;
      }
    } else {
      if (static_cast<int>(line.size()) >= width) continue;
      HelpCell cell{b, attrs.empty() ? uint8_t{0} : attrs.back(), open_xref};
      if (open_xref >= 0) ++out.xrefs[static_cast<size_t>(open_xref)].length;
      line.push_back(cell);
    }
  }
  if (!line.empty()) end_line();
  // Trailing padding of a last page break shows nothing.
  while (!out.rows.empty() && out.rows.back().empty()) out.rows.pop_back();
  // A reference that shows no cell cannot be chosen.
  std::vector<HelpCrossReference> kept;
  // With three references and the second empty, the new numbers are 0, -1 and 1.
  std::vector<int> renumber(out.xrefs.size(), -1);
  for (size_t x = 0; x < out.xrefs.size(); ++x) {
    if (out.xrefs[x].length > 0 && out.xrefs[x].row < static_cast<int>(out.rows.size())) {
      renumber[x] = static_cast<int>(kept.size());
      kept.push_back(out.xrefs[x]);
    }
  }
  for (auto& row : out.rows)
    for (auto& cell : row)
      if (cell.xref >= 0) cell.xref = renumber[static_cast<size_t>(cell.xref)];
  out.xrefs = std::move(kept);
  return out;
}

}  // namespace vxq::helpfile
