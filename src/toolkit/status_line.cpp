#include "toolkit/status_line.h"

#include <cctype>

#include "platform/keys.h"
#include "toolkit/colour_set.h"

namespace vxq::toolkit {

using platform::KeyEvent;

uint8_t StatusColour(const platform::TextScreen& s) { return Colour(s, kStatusLine); }

namespace {

std::string Padded(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<size_t>(width)));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

// Column just behind the text without its trailing characters of code 32 or less.
int CursorColumnAfter(const std::string& s) {
  size_t len = s.size();
  while (len > 0 && static_cast<uint8_t>(s[len - 1]) <= 32) --len;
  return static_cast<int>(len) + 2;
}

// Writes the padded line with the mouse cursor hidden, then shows it as it was.
void WriteRow(Ui& ui, const std::string& line, int row) {
  bool mouse = ui.screen.MouseCursorShown();
  ui.screen.ShowMouseCursor(false);
  ui.screen.Write(row, 1, line, StatusColour(ui.screen));
  ui.screen.ShowMouseCursor(mouse);
}

}  // namespace

// The status line's own text (a field's prompt, a menu item's description) goes with the
// cursor: a display shorter than the screen keeps it in sight beside the cursor.
void WriteStatus(Ui& ui, std::string_view text, int row) {
  WriteRow(ui, Padded(text, ui.screen.Cols()), row);
  if (row == ui.StatusRow()) ui.screen.SetHintRow(row);
}

void WriteProgress(Ui& ui, std::string_view text) {
  WriteStatus(ui, text, ui.StatusRow());
  platform::AttentionMark shown(ui.screen, ui.StatusRow());
  ui.console.Flush();
}

void ShowMessage(Ui& ui, std::string_view text) {
  platform::ScreenStateGuard keep(ui.screen);
  keep.KeepCursor().KeepCursorShape();
  int row = ui.StatusRow();
  std::string saved = ui.screen.Text(row);
  const bool hint = ui.screen.HintRow() == row;
  std::string line = Padded(std::string(text) + ". Press any key...", ui.screen.Cols());
  WriteRow(ui, line, row);
  ui.screen.SetCursor(row, CursorColumnAfter(line));
  ui.screen.SetNormalCursor();
  ui.console.Bell();
  {
    platform::AttentionMark waiting(ui.screen, row);
    // A turn of the wheel is no answer: the message would go unread.
    while (ui.console.ReadKey().IsWheel()) {
    }
  }
  WriteRow(ui, saved, row);
  if (hint) ui.screen.SetHintRow(row);
}

bool AskYesNo(Ui& ui, std::string_view prompt, char default_letter) {
  platform::ScreenStateGuard keep(ui.screen);
  keep.KeepCursor().KeepCursorShape();
  int row = ui.StatusRow();
  platform::AttentionMark waiting(ui.screen, row);
  std::string line = Padded(std::string(prompt) + " [" + default_letter + "]", ui.screen.Cols());
  WriteRow(ui, line, row);
  ui.screen.SetCursor(row, CursorColumnAfter(line));
  ui.screen.SetNormalCursor();
  for (;;) {
    KeyEvent e = ui.console.ReadKey();
    if (e.key == platform::keys::kMouseLeft) return std::toupper(default_letter) == 'Y';
    if (e.IsMouse()) continue;
    int ch = std::toupper(platform::KeyChar(e.key));
    if (ch == 'Y') return true;
    if (ch == 'N' || ch == platform::chars::kEsc) return false;
    if (ch == platform::chars::kEnter) return std::toupper(default_letter) == 'Y';
  }
}

void ReportNoMemory(Ui& ui) { ShowMessage(ui, "Insufficient memory"); }

void ReportToolkitError(Ui& ui, int code, std::string_view message) {
  if (message.empty()) {
    ShowMessage(ui, "Internal error " + std::to_string(code));
  } else {
    ShowMessage(ui, message);
  }
}

}  // namespace vxq::toolkit
