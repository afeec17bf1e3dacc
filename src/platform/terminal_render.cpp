// The text screen on the terminal: only the cells that changed since the last flush go out,
// each PC character as its glyph, PC colour numbers as the terminal's, bit 7 as blink or an
// intense background; the palette registers where the terminal can change its colours; the
// text mouse cursor and the cursor's shape. A terminal too small for the screen shows a
// sentence instead; a terminal shorter than the screen shows the rows the view chose.
#include <algorithm>

#include "platform/cp437.h"
#include "platform/terminal_parts.h"
#include "platform/terminal_too_small.h"

// ncurses after the standard headers: its macros must not meet them.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vxq::platform {

namespace {

// The PC's colour number to the terminal's: red and blue trade places.
int AnsiColour(int ibm) { return (ibm & 0xA) | ((ibm & 1) << 2) | ((ibm & 4) >> 2); }

// An EGA palette value (rgbRGB: bits 5-3 one third, bits 2-0 two thirds of red, green,
// blue) as ncurses' 0-1000 components.
void EgaToRgb(uint8_t v, short* r, short* g, short* b) {
  auto part = [v](int high_bit, int low_bit) {
    int level = ((v >> high_bit) & 1) * 2 + ((v >> low_bit) & 1);
    return static_cast<short>(level * 1000 / 3);
  };
  *r = part(2, 5);
  *g = part(1, 4);
  *b = part(0, 3);
}

}  // namespace

void TerminalRenderer::Invalidate(bool palette_too) {
  full_redraw_ = true;
  if (palette_too) palette_loaded_ = false;
  shown_shape_.reset();
}

bool TerminalRenderer::TooSmall(const TerminalSession& session) const {
  return session.Rows() < kMinTerminalRows || session.Cols() < kMinTerminalCols;
}

void TerminalRenderer::DrawSentence(const TerminalSession& session,
                                    const std::vector<std::string>& paragraphs) {
  attrset(A_NORMAL);
  erase();
  // Each paragraph word-wrapped into whatever width there is, a blank row between them
  // where the height allows.
  const size_t width = session.Cols() > 0 ? static_cast<size_t>(session.Cols()) : 1;
  std::vector<std::string> wrapped;
  for (const std::string& text : paragraphs) {
    if (!wrapped.empty()) wrapped.emplace_back();
    for (std::string& row : WrapText(text, width)) wrapped.push_back(std::move(row));
  }
  if (static_cast<int>(wrapped.size()) > session.Rows())
    wrapped.erase(std::remove(wrapped.begin(), wrapped.end(), std::string()), wrapped.end());
  for (int row = 0; row < session.Rows() && row < static_cast<int>(wrapped.size()); ++row)
    mvaddnstr(row, 0, wrapped[static_cast<size_t>(row)].c_str(),
              static_cast<int>(wrapped[static_cast<size_t>(row)].size()));
  curs_set(0);
  cursor_hidden_ = true;
}

void TerminalRenderer::LoadPalette() {
  const TextScreen::Palette& p = screen_.GetPalette();
  if (palette_loaded_ && p == loaded_) return;
  for (int i = 0; i < 16; ++i) {
    short r, g, b;
    EgaToRgb(p[i], &r, &g, &b);
    init_color(static_cast<short>(AnsiColour(i)), r, g, b);
  }
  loaded_ = p;
  palette_loaded_ = true;
}

// row and col are the terminal's (1-based).
void TerminalRenderer::DrawCell(const TerminalSession& session, int row, int col, Cell cell) {
  const TerminalCaps& caps = session.Caps();
  const uint8_t a = cell.attr;
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  uint8_t ch = cell.ch;
  if (a & 0x80) {
    if (screen_.Blink())
      attrs |= A_BLINK;
    else
      bg |= 8;
  }
  if (!screen_.IsColour() || !caps.use_colour) {
    // The monochrome adapter's attributes: reverse, underline, intense, invisible.
    if ((bg & 7) == 7 && (fg & 7) == 0)
      attrs |= A_REVERSE;
    else if ((fg & 7) == 0 && (bg & 7) == 0)
      ch = ' ';
    else if ((fg & 7) == 1 && (bg & 7) == 0)
      attrs |= A_UNDERLINE;
    if (fg & 8) attrs |= A_BOLD;
  } else if (caps.colour16) {
    pair = static_cast<short>((AnsiColour(fg) ^ 7) * 16 + AnsiColour(bg));
  } else {
    pair = static_cast<short>((AnsiColour(fg & 7) ^ 7) * 8 + AnsiColour(bg & 7));
    if (fg & 8) attrs |= A_BOLD;
  }
  const bool utf8 = session.Options().utf8;
  wchar_t text[2] = {
      utf8 ? static_cast<wchar_t>(Cp437ToUnicode(ch)) : static_cast<wchar_t>(Cp437ToAscii(ch)), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, col - 1, &cc);  // the bottom right cell reports an error but is drawn
}

void TerminalRenderer::ShowCursor(const TerminalSession& session, int top, int height) {
  const CursorShape shape = screen_.GetCursorShape();
  const int row = screen_.CursorRow(), col = screen_.CursorCol();
  const int shown_row = row - top + 1;
  if (shape == CursorShape::kHidden || !screen_.InRange(row, col) || shown_row < 1 ||
      shown_row > height) {
    if (!cursor_hidden_) curs_set(0);
    cursor_hidden_ = true;
    return;
  }
  move(shown_row - 1, col - 1);
  if (!cursor_hidden_ && shown_shape_ == shape) return;
  // Without cursor styles the terminal still has a normal and a very visible cursor.
  curs_set(session.Caps().cursor_style.empty() && shape != CursorShape::kNormal ? 2 : 1);
  cursor_hidden_ = false;
}

void TerminalRenderer::SendCursorStyle(const TerminalSession& session) {
  const CursorShape shape = screen_.GetCursorShape();
  const std::string& style_cap = session.Caps().cursor_style;
  if (!style_cap.empty() && !cursor_hidden_ && shown_shape_ != shape) {
    // A blinking underline for the normal cursor, as the PC's cursor blinks; a blinking and
    // a steady block for the other two.
    const int style = shape == CursorShape::kNormal ? 3 : shape == CursorShape::kHalf ? 1 : 2;
    const char* s = tiparm(style_cap.c_str(), style);
    if (s) WriteAll(session.OutFd(), s, std::char_traits<char>::length(s));
  }
  if (!cursor_hidden_) shown_shape_ = shape;
}

void TerminalRenderer::Flush(const TerminalSession& session, int top, int pointer_row,
                             int pointer_col, const std::vector<std::string>& too_small) {
  if (TooSmall(session)) {
    if (!too_small_ || full_redraw_ || too_small != shown_sentence_) {
      DrawSentence(session, too_small);
      shown_sentence_ = too_small;
      clearok(curscr, TRUE);
      wnoutrefresh(stdscr);
      doupdate();
    }
    too_small_ = true;
    full_redraw_ = false;
    last_.clear();
    return;
  }
  if (too_small_) full_redraw_ = true;
  too_small_ = false;
  shown_sentence_.clear();
  const TerminalCaps& caps = session.Caps();
  if (caps.use_colour && caps.palette_ok && screen_.IsColour()) LoadPalette();

  // The terminal's rows show the screen's from top on; a terminal taller than the screen
  // keeps its rows below the screen blank.
  const int height = std::min(session.Rows(), screen_.Rows());
  const size_t n = static_cast<size_t>(height * TextScreen::kCols);
  // Every cell is drawn after a full redraw: no cell value can stand for "not shown yet".
  const bool draw_all = full_redraw_ || last_.size() != n || last_colour_ != screen_.IsColour() ||
                        last_blink_ != screen_.Blink();
  if (draw_all) {
    attrset(A_NORMAL);
    erase();
    clearok(curscr, TRUE);
    last_.assign(n, Cell{});
    full_redraw_ = false;
  }
  last_colour_ = screen_.IsColour();
  last_blink_ = screen_.Blink();
  const bool mouse_drawn = screen_.MouseCursorShown() && pointer_row >= 1 &&
                           pointer_row <= height && pointer_col >= 1 &&
                           pointer_col <= TextScreen::kCols;
  for (int shown = 1; shown <= height; ++shown) {
    const int r = top + shown - 1;
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      Cell want = screen_.Get(r, c);
      if (mouse_drawn && shown == pointer_row && c == pointer_col)
        want = Cell{screen_.MouseCursorChar(), screen_.MouseCursorAttr()};
      Cell& had = last_[static_cast<size_t>((shown - 1) * TextScreen::kCols + (c - 1))];
      if (!draw_all && want == had) continue;
      DrawCell(session, shown, c, want);
      had = want;
    }
  }
  ShowCursor(session, top, height);
  wnoutrefresh(stdscr);
  doupdate();
  SendCursorStyle(session);
}

void TerminalRenderer::Bell() { beep(); }

void TerminalRenderer::Resumed() {
  // The terminal was given back with its cursor shown; tell the library so.
  curs_set(0);
  curs_set(1);
  cursor_hidden_ = false;
}

}  // namespace vxq::platform
