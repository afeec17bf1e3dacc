/*
 * Keeps the screen as an array of cells, row after row, and changes it on request. Single-cell
 * writes go through Put, PutChar and PutAttr, which ignore positions off the screen and bump the
 * generation; the rectangle, text and scroll methods are loops over them, while SetRows replaces
 * the whole array. Teletype output adds a cursor, a window and a text attribute that persist
 * between calls. ScreenStateGuard hands borrowed state back through the same public methods.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <iterator>

namespace vxq::platform {

TextScreen::TextScreen(int rows, int video_mode, DisplayClass display_class)
    : rows_(rows),
      video_mode_(video_mode),
      display_class_(display_class),
      cells_(static_cast<size_t>(rows * kCols)),
      palette_(StandardPalette()),
      window_{1, 1, rows, kCols} {}

const TextScreen::Palette& TextScreen::StandardPalette() {
  static const Palette kStandard = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63, 0};
  return kStandard;
}

Cell TextScreen::Get(int row, int col) const {
  if (!InRange(row, col)) return Cell{};
  return cells_[static_cast<size_t>(Index(row, col))];
}

void TextScreen::SetRows(int rows) {
  rows_ = rows;
  cells_.assign(static_cast<size_t>(rows * kCols), Cell{});
  window_ = Rect{1, 1, rows, kCols};
  attention_.clear();
  hint_row_ = 0;
  ++generation_;
}

// Searches from the back, so the newest mark of the row goes and older ones stay: {5, 9, 5}
// without 5 becomes {5, 9}. A row with no mark changes nothing. next(it).base() is the forward
// iterator to the element the reverse one points at.
void TextScreen::ClearAttention(int row) {
  auto it = std::find(attention_.rbegin(), attention_.rend(), row);
  if (it != attention_.rend()) attention_.erase(std::next(it).base());
}

void TextScreen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!InRange(row, col)) return;
  if (row == hint_row_) hint_row_ = 0;
  cells_[static_cast<size_t>(Index(row, col))] = Cell{ch, attr};
  ++generation_;
}

void TextScreen::PutChar(int row, int col, uint8_t ch) {
  if (!InRange(row, col)) return;
  if (row == hint_row_) hint_row_ = 0;
  cells_[static_cast<size_t>(Index(row, col))].ch = ch;
  ++generation_;
}

// The row's text stays as it was, so a hint on it survives, unlike in Put and PutChar.
void TextScreen::PutAttr(int row, int col, uint8_t attr) {
  if (!InRange(row, col)) return;
  cells_[static_cast<size_t>(Index(row, col))].attr = attr;
  ++generation_;
}

void TextScreen::Write(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Columns left of 1 are dropped by Put but still counted, so a text written at column -1 shows
    // from its third character on.
    int c = col + static_cast<int>(i);
    if (c > kCols) break;
    Put(row, c, static_cast<uint8_t>(text[i]), attr);
  }
}

void TextScreen::Fill(const Rect& r, uint8_t ch, uint8_t attr) {
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) Put(row, col, ch, attr);
}

void TextScreen::FillAttr(const Rect& r, uint8_t attr) {
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) PutAttr(row, col, attr);
}

std::string TextScreen::Text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= kCols; ++c)
    out.push_back(static_cast<char>(Get(row, c).ch));
  return out;
}

// Cells outside the screen are saved as blanks, which keeps the list in step with the row-by-row
// order Restore reads it in.
SavedRect TextScreen::Save(const Rect& r) const {
  SavedRect saved{r, {}};
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) saved.cells.push_back(Get(row, col));
  return saved;
}

void TextScreen::Restore(const SavedRect& saved) {
  size_t i = 0;
  for (int row = saved.rect.top; row <= saved.rect.bottom; ++row)
    for (int col = saved.rect.left; col <= saved.rect.right; ++col) {
      if (i >= saved.cells.size()) return;
      const Cell& c = saved.cells[i++];
      Put(row, col, c.ch, c.attr);
    }
}

void TextScreen::SetWindow(const Rect& r) {
  // Each far edge is clamped against the near edge already set, so the window holds at least one
  // cell: on 25 rows, top 30 and bottom 10 both become 25.
  window_.top = std::clamp(r.top, 1, rows_);
  window_.bottom = std::clamp(r.bottom, window_.top, rows_);
  window_.left = std::clamp(r.left, 1, kCols);
  window_.right = std::clamp(r.right, window_.left, kCols);
}

void TextScreen::ClearWindow() {
  Fill(window_, ' ', text_attr_);
  SetCursor(window_.top, window_.left);
}

void TextScreen::ScrollWindowUp(const Rect& r, int lines, uint8_t attr) {
  for (int i = 0; i < lines; ++i) {
    // Runs downwards so that each row is read before it is overwritten; the other way round, the
    // bottom row would be copied into all of them.
    for (int row = r.top; row < r.bottom; ++row)
      for (int col = r.left; col <= r.right; ++col) {
        Cell c = Get(row + 1, col);
        Put(row, col, c.ch, c.attr);
      }
    Fill(Rect{r.bottom, r.left, r.bottom, r.right}, ' ', attr);
  }
}

void TextScreen::ScrollWindowDown(const Rect& r, int lines, uint8_t attr) {
  for (int i = 0; i < lines; ++i) {
    // Runs upwards for the same reason, as the rows now move down.
    for (int row = r.bottom; row > r.top; --row)
      for (int col = r.left; col <= r.right; ++col) {
        Cell c = Get(row - 1, col);
        Put(row, col, c.ch, c.attr);
      }
    Fill(Rect{r.top, r.left, r.top, r.right}, ' ', attr);
  }
}

void TextScreen::TtyNewLine() {
  cursor_col_ = window_.left;
  if (cursor_row_ >= window_.bottom) {
    cursor_row_ = window_.bottom;
    ScrollWindowUp(window_, 1, text_attr_);
  } else {
    ++cursor_row_;
  }
}

void TextScreen::TtyWrite(std::string_view text) {
  // Keep the cursor inside the window even if someone moved it out.
  cursor_row_ = std::clamp(cursor_row_, window_.top, window_.bottom);
  // One column past the right edge is a valid place: the wrap waits for the next character, so
  // filling the window's last cell does not scroll it yet, and a line feed after a full row gives
  // one new line, not two.
  cursor_col_ = std::clamp(cursor_col_, window_.left, window_.right + 1);
  for (char raw : text) {
    auto ch = static_cast<uint8_t>(raw);
    if (ch == 13) {
      cursor_col_ = window_.left;
      continue;
    }
    if (ch == 10) {
      TtyNewLine();
      continue;
    }
    if (cursor_col_ > window_.right) TtyNewLine();
    Put(cursor_row_, cursor_col_, ch, text_attr_);
    ++cursor_col_;
  }
}

ScreenStateGuard::~ScreenStateGuard() {
  if (cells_) screen_.Restore(*cells_);
  if (window_) screen_.SetWindow(*window_);
  if (text_attr_) screen_.SetTextAttr(*text_attr_);
  if (cursor_) screen_.SetCursor(cursor_->first, cursor_->second);
  if (cursor_shape_) screen_.SetCursorShape(*cursor_shape_);
  // After the cells, whose return would drop it again.
  if (hint_row_) screen_.SetHintRow(*hint_row_);
}

}  // namespace vxq::platform
