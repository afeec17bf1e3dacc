#pragma once
// The keyboard installation's own direct screen routines and its five attributes.
// Writes go straight into the text screen's cells, never through the toolkit.

#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/failure_report.h"
#include "platform/text_screen.h"

namespace vxq::keyboard {

struct KbdAttributes {
  uint8_t normal;    // slots without marks, messages on row 1, the mode indicator
  uint8_t frame;     // header, help and frame lines, names, separators, the banner
  uint8_t changed;   // slots the user altered
  uint8_t edit;      // the slot being edited, the editing help line, the conflict message
  uint8_t conflict;  // slots the conflict check marked
};

inline constexpr KbdAttributes kMonoAttributes{0x07, 0x0F, 0x0F, 0x70, 0x70};
inline constexpr KbdAttributes kColourAttributes{0x17, 0x1F, 0x1E, 0x2E, 0x4F};

class KbdScreen {
 public:
  explicit KbdScreen(platform::TextScreen& screen) : screen_(screen) {}

  // Start-up: 40-column modes become their 80-column modes; mode 3 gets the colour
  // attributes, every other mode (7, and the black-and-white mode 2) the monochrome ones.
  void Init();

  platform::TextScreen& Screen() { return screen_; }
  const KbdAttributes& Attr() const { return attr_; }
  bool SnowCheck() const { return snow_check_; }

  // The screen is one run of 80-column rows, as the video buffer was: a text that passes
  // column 80 goes on at the start of the next row (past the last row nothing shows).
  void WriteAt(std::string_view text, int row, int col, uint8_t attr);
  // The cursor at (row, col), a column past 80 counted on into the next row likewise.
  void PlaceCursor(int row, int col);
  // Spaces from col to the end of the row.
  void ClearRow(int col, int row, uint8_t attr);
  // The whole row cleared, then the text centred on it.
  void CentredLine(int row, uint8_t attr, std::string_view text);
  // Ordinary (teletype) output takes the foreground and background of attr, no blink bit.
  void SetTextColours(uint8_t attr);
  // The start-up text attribute back and the screen cleared.
  void NormalScreen();
  // Clears the text window in the current text colours.
  void ClearScreen() { screen_.ClearWindow(); }
  void Tty(std::string_view text) { screen_.TtyWrite(text); }
  void NewLine() { screen_.TtyNewLine(); }

 private:
  platform::TextScreen& screen_;
  KbdAttributes attr_ = kMonoAttributes;
  uint8_t startup_text_attr_ = 0x07;
  bool snow_check_ = false;
};

// The text centred in a field of width fill characters; a text as wide or wider comes back
// unchanged. At most 80 characters.
std::string CentredField(std::string_view text, char fill, int width);
// The text padded with spaces to width; a longer text unchanged. At most 80 characters.
std::string RightPad(std::string_view text, int width);

// Ends the whole program: the normal screen back, then the message (cut to 80 characters)
// after an empty line, exit code 1.
[[noreturn]] void FatalError(KbdScreen& screen, std::string_view message);
// The keyboard installation's report of a failure: FatalError on screen.
FailureReport EndProgramOn(KbdScreen& screen);

}  // namespace vxq::keyboard
