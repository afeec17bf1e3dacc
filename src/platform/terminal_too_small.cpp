#include "platform/terminal_too_small.h"

#include <cstdlib>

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
  if (f.in_tmux && f.rows < f.need_rows)
    p.push_back(
        "The tmux status line takes one of the window's rows: \"tmux set status off\" gives it "
        "to VXQINST, \"tmux set status on\" brings the status line back.");
  return p;
}

}  // namespace

TooSmallFacts TooSmallNow(int rows, int cols, int need_rows, bool unsaved, bool asked_again) {
  TooSmallFacts f;
  f.rows = rows;
  f.cols = cols;
  f.need_rows = need_rows;
  const char* tmux = std::getenv("TMUX");
  f.in_tmux = tmux != nullptr && *tmux != '\0';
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
  std::string lines;
  for (const std::string& p : SizeParagraphs(f)) lines += (lines.empty() ? "" : "\n") + p;
  if (f.unsaved) lines += "\nLeft without saving: the changes were dropped.";
  return lines;
}

TooSmallKeys::Outcome TooSmallKeys::Take(Key key, bool unsaved) {
  const uint8_t ch = KeyChar(key);
  const bool ctrl_c = ch == 3;
  if (!unsaved) {
    asked_again_ = false;
    const bool leave = ch == 27 || ctrl_c || ch == 'q' || ch == 'Q';
    return leave ? Outcome::kLeave : Outcome::kDropped;
  }
  if (ctrl_c && asked_again_) return Outcome::kLeave;
  asked_again_ = ctrl_c;
  return Outcome::kDropped;
}

}  // namespace vxq::platform
