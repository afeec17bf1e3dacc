/*
 * Paints the parts of a framed window straight onto the text screen, working from the interior
 * rectangle with the border one cell outside it. The header functions write into the row of the
 * top border, so they must run after DrawFrame or its horizontal line would cover them. FramedArea
 * gives the rectangle to save before any of this is drawn.
 */
#include "toolkit/frame.h"

#include <algorithm>

namespace vxq::toolkit {

using platform::Rect;
using platform::TextScreen;

void DrawFrame(TextScreen& s, const Rect& in, uint8_t attr, const FrameChars& c) {
  int top = in.top - 1, bottom = in.bottom + 1, left = in.left - 1, right = in.right + 1;
  s.Put(top, left, c.top_left, attr);
  s.Put(top, right, c.top_right, attr);
  s.Put(bottom, left, c.bottom_left, attr);
  s.Put(bottom, right, c.bottom_right, attr);
  for (int col = in.left; col <= in.right; ++col) {
    s.Put(top, col, c.horizontal, attr);
    s.Put(bottom, col, c.horizontal, attr);
  }
  for (int row = in.top; row <= in.bottom; ++row) {
    s.Put(row, left, c.vertical, attr);
    s.Put(row, right, c.vertical, attr);
  }
}

void DrawHeaderCentred(TextScreen& s, const Rect& in, std::string_view text, uint8_t attr) {
  int width = in.Width();
  std::string_view t = text.substr(0, static_cast<size_t>(std::max(0, width)));
  // With in.left 10, a width of 20 and 5 characters the text starts at 10 + 15 / 2 = 17; an odd
  // blank goes to the right.
  int col = in.left + (width - static_cast<int>(t.size())) / 2;
  s.Write(in.top - 1, col, t, attr);
}

void DrawHeaderRight(TextScreen& s, const Rect& in, std::string_view text, uint8_t attr) {
  int width = in.Width();
  std::string_view t = text.substr(0, static_cast<size_t>(std::max(0, width)));
  s.Write(in.top - 1, in.right + 1 - static_cast<int>(t.size()), t, attr);
}

void DrawShadow(TextScreen& s, const Rect& in, uint8_t attr) {
  int top = in.top - 1, bottom = in.bottom + 1, left = in.left - 1, right = in.right + 1;
  for (int col = left + 2; col <= right + 2; ++col) s.PutAttr(bottom + 1, col, attr);
  for (int row = top + 1; row <= bottom + 1; ++row) {
    s.PutAttr(row, right + 1, attr);
    s.PutAttr(row, right + 2, attr);
  }
}

Rect FramedArea(const Rect& in, bool with_shadow) {
  Rect r{in.top - 1, in.left - 1, in.bottom + 1, in.right + 1};
  if (with_shadow) {
    r.bottom += 1;
    r.right += 2;
  }
  r.top = std::max(r.top, 1);
  r.left = std::max(r.left, 1);
  r.right = std::min(r.right, TextScreen::kCols);
  return r;
}

void DrawVerticalScrollBar(TextScreen& s, int col, int top, int bottom, int pos, int count,
                           uint8_t attr) {
  int height = bottom - top + 1;
  if (height <= 0) return;
  for (int row = top; row <= bottom; ++row) s.Put(row, col, 176, attr);
  int slider = top;
  // Position 0 lands on the top row and count - 1 on the bottom row: rows 10 to 19 with pos 2 of 5
  // give 10 + 2 * 9 / 4 = 14. A count of 1 would divide by zero, so the slider then stays at the
  // top.
  if (count > 1) slider = top + (std::clamp(pos, 0, count - 1) * (height - 1)) / (count - 1);
  s.Put(slider, col, 178, attr);
}

}  // namespace vxq::toolkit
