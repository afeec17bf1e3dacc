#pragma once
// The video memory of the installer: rows x 80 cells of (CP437 code, attribute),
// the cursor, the video mode, the palette registers and the blink switch.
// Pure memory: every character the program shows is written here, and the
// console shows it. Rows and columns are 1-based, as a PC text screen counts them: row 1,
// column 1 is the top left cell.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vxq::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kNormal, kHidden, kHalf, kBlock };

// Adapter classes in the order the colour code compares them.
enum class DisplayClass { kMono = 0, kCga = 1, kMcga = 2, kEga = 3, kVga = 4 };

struct Rect {
  int top = 1;
  int left = 1;
  int bottom = 25;
  int right = 80;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Contains(int row, int col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
  bool operator==(const Rect&) const = default;
};

// A saved rectangle of cells; restoring puts back exactly what was there.
struct SavedRect {
  Rect rect;
  std::vector<Cell> cells;
};

class TextScreen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kPaletteSize = 17;
  using Palette = std::array<uint8_t, kPaletteSize>;

  // rows is 25, 43 or 50; video_mode 3 (colour) or 7 (monochrome) on a terminal.
  explicit TextScreen(int rows = 25, int video_mode = 3,
                      DisplayClass display_class = DisplayClass::kVga);

  int Rows() const { return rows_; }
  int Cols() const { return kCols; }
  bool InRange(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= kCols;
  }

  // Cell access; out-of-range coordinates read a blank and write nothing.
  Cell Get(int row, int col) const;
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  void PutChar(int row, int col, uint8_t ch);    // keeps the attribute
  void PutAttr(int row, int col, uint8_t attr);  // keeps the character
  // Writes CP437 bytes from (row, col) to the right; clipped at the row's end.
  void Write(int row, int col, std::string_view text, uint8_t attr);
  void Fill(const Rect& r, uint8_t ch, uint8_t attr);
  void FillAttr(const Rect& r, uint8_t attr);
  void Clear(uint8_t attr = 0x07) { Fill(Rect{1, 1, rows_, kCols}, ' ', attr); }

  // Text of a row or part of it, as CP437 bytes (for tests and the status line).
  std::string Text(int row, int col = 1, int len = kCols) const;

  SavedRect Save(const Rect& r) const;
  void Restore(const SavedRect& saved);

  // Cursor.
  void SetCursor(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }
  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }
  void SetCursorShape(CursorShape s) { cursor_shape_ = s; }
  CursorShape GetCursorShape() const { return cursor_shape_; }
  // The normal shape for this display (scan lines 6-7, 11-12 on mode 7, 5-7 on 43/50 rows
  // all show as the terminal's normal cursor).
  void SetNormalCursor() { cursor_shape_ = CursorShape::kNormal; }

  // Video mode and display.
  int VideoMode() const { return video_mode_; }
  void SetVideoMode(int mode) { video_mode_ = mode; }
  // The one colour-or-monochrome decision: modes 0, 2 and 7 count as monochrome.
  bool IsColour() const { return video_mode_ != 0 && video_mode_ != 2 && video_mode_ != 7; }
  DisplayClass Class() const { return display_class_; }
  void SetClass(DisplayClass c) { display_class_ = c; }

  // Palette registers 0-15 and the border register, EGA 6-bit values.
  const Palette& GetPalette() const { return palette_; }
  void LoadPalette(const Palette& p) {
    palette_ = p;
    ++palette_loads_;
  }
  int PaletteLoads() const { return palette_loads_; }
  static const Palette& StandardPalette();
  bool Blink() const { return blink_; }  // true: bit 7 blinks; false: intense background
  void SetBlink(bool on) { blink_ = on; }

  // The text-mode mouse cursor; the console draws it at the pointer when shown.
  bool MouseCursorShown() const { return mouse_shown_; }
  void ShowMouseCursor(bool shown) { mouse_shown_ = shown; }
  uint8_t MouseCursorChar() const { return 4; }
  uint8_t MouseCursorAttr() const { return IsColour() ? 0x4F : 0x70; }

  // The text window and teletype output, as the BIOS and the run-time library gave them:
  // writes at the cursor, wraps at the window's right edge and scrolls its rows.
  void SetWindow(const Rect& r);
  const Rect& Window() const { return window_; }
  void SetTextAttr(uint8_t attr) { text_attr_ = attr; }
  uint8_t TextAttr() const { return text_attr_; }
  void ClearWindow();  // blanks in the text attribute, cursor to the window's top left
  void TtyWrite(std::string_view text);  // CP437 bytes; 13 and 10 move the cursor
  void TtyNewLine();
  void ScrollWindowUp(const Rect& r, int lines, uint8_t attr);
  void ScrollWindowDown(const Rect& r, int lines, uint8_t attr);

  // Bumped on every change, so a console can tell that nothing changed.
  uint64_t Generation() const { return generation_; }

  // A new height (25, 43 or 50) for the next screen drawn: the cells are blanked, the text
  // window becomes the whole screen and the marks below are dropped.
  void SetRows(int rows);

  // Rows that hold a prompt or message waiting for the user. A display shorter than the
  // screen keeps them in sight; marks nest, and the one marked last counts most.
  void MarkAttention(int row) { attention_.push_back(row); }
  void ClearAttention(int row);
  const std::vector<int>& AttentionRows() const { return attention_; }
  // A row whose text belongs with the cursor (the status line's prompt for the field being
  // edited): kept in sight beside the cursor where both fit. Any other write to the row
  // drops it, since the row then holds something else.
  void SetHintRow(int row) { hint_row_ = row; }
  int HintRow() const { return hint_row_; }

 private:
  int Index(int row, int col) const { return (row - 1) * kCols + (col - 1); }

  int rows_;
  int video_mode_;
  DisplayClass display_class_;
  std::vector<Cell> cells_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  CursorShape cursor_shape_ = CursorShape::kNormal;
  Palette palette_;
  int palette_loads_ = 0;
  bool blink_ = true;
  bool mouse_shown_ = false;
  Rect window_;
  uint8_t text_attr_ = 0x07;
  uint64_t generation_ = 0;
  std::vector<int> attention_;
  int hint_row_ = 0;
};

// A row marked for attention while the mark lives (a prompt that waits for its key).
class AttentionMark {
 public:
  AttentionMark(TextScreen& s, int row) : screen_(s), row_(row) { screen_.MarkAttention(row_); }
  ~AttentionMark() { screen_.ClearAttention(row_); }
  AttentionMark(const AttentionMark&) = delete;
  AttentionMark& operator=(const AttentionMark&) = delete;

 private:
  TextScreen& screen_;
  int row_;
};

// Puts back the parts of the screen state a piece of code borrowed, when it goes out of
// scope: the cells of a rectangle, the text window, the text attribute, the cursor's
// position, its shape. Only what was kept is restored, so the guard says what its user
// changes and nothing else.
class ScreenStateGuard {
 public:
  explicit ScreenStateGuard(TextScreen& s) : screen_(s) {}
  ~ScreenStateGuard();
  ScreenStateGuard(const ScreenStateGuard&) = delete;
  ScreenStateGuard& operator=(const ScreenStateGuard&) = delete;

  ScreenStateGuard& KeepCells(const Rect& r) { return KeepCells(screen_.Save(r)); }
  // Cells saved beforehand, where saving them may fail and the caller answers that.
  ScreenStateGuard& KeepCells(SavedRect saved) {
    cells_ = std::move(saved);
    return *this;
  }
  ScreenStateGuard& KeepWindow() {
    window_ = screen_.Window();
    return *this;
  }
  ScreenStateGuard& KeepTextAttr() {
    text_attr_ = screen_.TextAttr();
    return *this;
  }
  ScreenStateGuard& KeepCursor() {
    cursor_ = {screen_.CursorRow(), screen_.CursorCol()};
    return *this;
  }
  ScreenStateGuard& KeepCursorShape() {
    cursor_shape_ = screen_.GetCursorShape();
    return *this;
  }
  // Takes the hint row away until the guard ends: a window over the screen has nothing to
  // do with the status line's text, which would otherwise pull a short view after it.
  ScreenStateGuard& SetHintRowAside() {
    hint_row_ = screen_.HintRow();
    screen_.SetHintRow(0);
    return *this;
  }

 private:
  TextScreen& screen_;
  std::optional<SavedRect> cells_;
  std::optional<Rect> window_;
  std::optional<uint8_t> text_attr_;
  std::optional<std::pair<int, int>> cursor_;  // row, column
  std::optional<CursorShape> cursor_shape_;
  std::optional<int> hint_row_;
};

}  // namespace vxq::platform
