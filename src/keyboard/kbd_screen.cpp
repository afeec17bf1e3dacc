/*
 * Places text by row and column on an 80-column text screen, in colours chosen once from the video
 * mode, and shapes strings to fixed widths. Init has to run before NormalScreen or FatalError if
 * they are to bring back the text attribute found at start-up; until then 0x07 stands in for it.
 */
#include "keyboard/kbd_screen.h"

#include <algorithm>

#include "platform/fatal.h"
#include "platform/plain_text.h"

namespace vxq::keyboard {

void KbdScreen::Init() {
  int mode = screen_.VideoMode();
  // A 40-column mode would cut every row of the editor in half.
  if (mode == 0 || mode == 1) {
    mode += 2;
    screen_.SetVideoMode(mode);
  }
  if (mode == 7) {
    snow_check_ = false;
    attr_ = kMonoAttributes;
  } else {
    // Only a plain colour adapter shows snow on direct writes.
    snow_check_ = screen_.Class() < platform::DisplayClass::kEga &&
                  screen_.Class() != platform::DisplayClass::kMono;
    attr_ = mode == 3 ? kColourAttributes : kMonoAttributes;
  }
  startup_text_attr_ = screen_.TextAttr();
}

void KbdScreen::WriteAt(std::string_view text, int row, int col, uint8_t attr) {
  for (char ch : text) {
    // Tested before each character, so a text that ends in column 80 leaves the next row alone.
    if (col > 80) {
      ++row;
      col = 1;
    }
    screen_.Put(row, col++, static_cast<uint8_t>(ch), attr);
  }
}

void KbdScreen::PlaceCursor(int row, int col) {
  // Column 80 stays on its row; column 81 gives row + 1, column 1.
  screen_.SetCursor(row + (col - 1) / 80, (col - 1) % 80 + 1);
}

void KbdScreen::ClearRow(int col, int row, uint8_t attr) {
  // From column 82 on the count below would be negative, and the cast would make it a huge length.
  if (col > 80) return;
  WriteAt(std::string(static_cast<size_t>(81 - col), ' '), row, col, attr);
}

void KbdScreen::CentredLine(int row, uint8_t attr, std::string_view text) {
  text = text.substr(0, 80);
  ClearRow(1, row, attr);
  // A text of 80 characters starts at 41 - 40 = column 1, one of 10 at column 36.
  WriteAt(text, row, 41 - static_cast<int>(text.size() / 2), attr);
}

void KbdScreen::SetTextColours(uint8_t attr) { screen_.SetTextAttr(attr & 0x7F); }

void KbdScreen::NormalScreen() {
  screen_.SetTextAttr(startup_text_attr_);
  screen_.ClearWindow();
}

std::string CentredField(std::string_view text, char fill, int width) {
  width = std::min(width, 80);
  text = text.substr(0, 80);
  if (static_cast<int>(text.size()) >= width) return std::string(text);
  std::string out(static_cast<size_t>(width), fill);
  // Two characters in a width of 5 start at offset (5 - 2) / 2 = 1; the odd fill character goes to
  // the right.
  out.replace(static_cast<size_t>(width - static_cast<int>(text.size())) / 2, text.size(), text);
  return out;
}

std::string RightPad(std::string_view text, int width) {
  std::string out(text.substr(0, 80));
  if (static_cast<int>(out.size()) < width)
    out.resize(static_cast<size_t>(std::min(width, 80)), ' ');
  return out;
}

void FatalError(KbdScreen& screen, std::string_view message) {
  // Each line of the message is cut like the single line it normally is.
  const std::vector<std::string_view> lines = platform::SplitLines(message);
  std::string cut;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) cut += '\n';
    cut += lines[i].substr(0, 80);
  }
  screen.NormalScreen();
  platform::Fatal(cut, /*blank_line_first=*/true);
}

FailureReport EndProgramOn(KbdScreen& screen) {
  // The report holds a reference, so the screen must outlive it.
  return [&screen](const std::string& line) { FatalError(screen, line); };
}

}  // namespace vxq::keyboard
