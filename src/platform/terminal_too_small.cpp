/*
 * Builds the texts for a terminal below the needed size and decides which keys leave there.
 * TooSmallSentence and TooSmallFarewell both start from SizeParagraphs and add an ending that
 * depends on unsaved changes; only the farewell wraps its rows itself. TooSmallKeys keeps one flag
 * between keys: whether the last one was a Ctrl C pressed with changes unsaved.
 */
#include "platform/terminal_too_small.h"

#include <algorithm>

namespace vxq::platform {

namespace {

std::string Count(int n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::vector<std::string> SizeParagraphs(const TooSmallFacts& f) {
  std::vector<std::string> p = {"The terminal is too small: it has " + Count(f.cols, "column") +
                                " and " + Count(f.rows, "row") + ", and VXQINST needs at least " +
                                Count(f.need_cols, "column") + " and " + Count(f.need_rows, "row") +
                                "."};
  const int status = f.tmux_status_rows;
  if (status > 0 && f.rows < f.need_rows) {
    std::string tmux = status == 1 ? "The tmux status line takes one of the window's rows: "
                                     "\"tmux set status off\" gives it to VXQINST, "
                                   : "The tmux status line takes " + std::to_string(status) +
                                         " of the window's rows: \"tmux set status off\" gives "
                                         "them to VXQINST, ";
    tmux += "\"tmux set status on\" brings the status line back.";
    // Rows still missing with the status line off: 24 needed, 22 there and a status line of 1
    // leave 24 - 22 - 1 = 1; with 23 there the result is 0 and the extra sentence is left out.
    const int still = f.need_rows - f.rows - status;
    if (still > 0) tmux += " The terminal needs " + Count(still, "more row") + " even then.";
    p.push_back(tmux);
  }
  return p;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, size_t width) {
  if (width == 0) width = 1;
  std::vector<std::string> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = std::min(width, text.size() - pos);
    if (pos + len < text.size()) {
      // The search includes the character just past the row, so a word ending exactly at the width
      // stays whole: "ab cd" at width 2 gives "ab" and "cd".
      size_t space = text.rfind(' ', pos + len);
      // A blank before pos would make the unsigned subtraction wrap around; without a usable blank
      // the word is cut at the width.
      if (space != std::string::npos && space > pos) len = space - pos;
    }
    rows.push_back(text.substr(pos, len));
    pos += len;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  return rows;
}

TooSmallFacts TooSmallNow(int rows, int cols, int tmux_status_rows, bool unsaved,
                          bool asked_again) {
  TooSmallFacts f;
  f.rows = rows;
  f.cols = cols;
  f.tmux_status_rows = tmux_status_rows;
  f.unsaved = unsaved;
  f.asked_again = asked_again;
  return f;
}

std::vector<std::string> TooSmallSentence(const TooSmallFacts& f) {
  std::vector<std::string> p = SizeParagraphs(f);
  if (!f.unsaved)
    p.push_back("Enlarge the terminal, or press Esc to leave.");
  else if (!f.asked_again)
    p.push_back(
        "Your changes are not saved yet. Enlarge the terminal to go on with them, or press "
        "Ctrl C twice to leave without saving them.");
  else
    p.push_back(
        "Press Ctrl C again to leave without saving your changes, or enlarge the terminal to go "
        "on with them.");
  return p;
}

std::string TooSmallFarewell(const TooSmallFacts& f) {
  std::vector<std::string> paragraphs = SizeParagraphs(f);
  if (f.unsaved) paragraphs.push_back("Left without saving: the changes were dropped.");
  std::string lines;
  // A column count below 1 is raised before the cast, which would turn a negative one into a huge
  // width.
  for (const std::string& p : paragraphs)
    for (const std::string& row : WrapText(p, static_cast<size_t>(std::max(f.cols, 1))))
      lines += (lines.empty() ? "" : "\n") + row;
  return lines;
}

TooSmallKeys::Outcome TooSmallKeys::Take(Key key, bool unsaved) {
  const uint8_t ch = KeyChar(key);
  const bool ctrl_c = ch == CtrlChar('C');
  if (!unsaved) {
    asked_again_ = false;
    const bool leave = ch == chars::kEsc || ctrl_c || ch == 'q' || ch == 'Q';
    return leave ? Outcome::kLeave : Outcome::kDropped;
  }
  if (ctrl_c && asked_again_) return Outcome::kLeave;
  // Another key takes the first press back: after Ctrl C, x, Ctrl C it needs one more Ctrl C to
  // leave.
  asked_again_ = ctrl_c;
  return Outcome::kDropped;
}

}  // namespace vxq::platform
