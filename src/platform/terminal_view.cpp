#include "platform/terminal_view.h"

#include <algorithm>

namespace vxq::platform {

int ScreenRowsFor(int terminal_rows) {
  return terminal_rows >= 50 ? 50 : terminal_rows >= 43 ? 43 : 25;
}

namespace {

// The rows that must be in sight, lowest and highest; empty while nothing is added.
class RowSpan {
 public:
  RowSpan(int height, int screen_rows) : height_(height), screen_rows_(screen_rows) {}
  // Takes the row in where the span still fits the view; false where it does not.
  bool Add(int row) {
    if (row < 1 || row > screen_rows_) return false;
    const int lo = empty() ? row : std::min(lo_, row);
    const int hi = empty() ? row : std::max(hi_, row);
    if (hi - lo + 1 > height_) return false;
    lo_ = lo;
    hi_ = hi;
    return true;
  }
  bool empty() const { return lo_ == 0; }
  int lo() const { return lo_; }
  int hi() const { return hi_; }

 private:
  int height_, screen_rows_;
  int lo_ = 0, hi_ = 0;
};

}  // namespace

int ChooseViewTop(const ViewFacts& f) {
  const int height = f.view_rows;
  if (height <= 0 || height >= f.screen_rows) return 1;
  const int last_top = f.screen_rows - height + 1;
  RowSpan span(height, f.screen_rows);
  for (auto row = f.attention.rbegin(); row != f.attention.rend(); ++row) span.Add(*row);
  const bool cursor = span.Add(f.cursor_row);
  if (cursor) span.Add(f.hint_row);
  // Then the first row, where every screen has its title or header.
  span.Add(1);
  int top = std::clamp(f.previous_top, 1, last_top);
  // The least move that brings the span into sight.
  if (span.lo() < top) top = span.lo();
  if (span.hi() > top + height - 1) top = span.hi() - height + 1;
  return std::clamp(top, 1, last_top);
}

}  // namespace vxq::platform
