#pragma once
// The keyboard installation's own prompts and its navigation key reader.

#include <string_view>

#include "keyboard/kbd_screen.h"
#include "platform/console.h"

namespace vxq::keyboard {

// The codes the navigation key reader returns.
namespace nav {
inline constexpr int kEnd = 2, kPgDn = 3, kRight = 4, kUp = 5, kEnter = 13, kPgUp = 18, kLeft = 19,
                     kHome = 20, kUpAlt = 23, kDown = 24, kDownAlt = 26, kEsc = 27;
}  // namespace nav

class KbdPrompts {
 public:
  KbdPrompts(KbdScreen& screen, platform::Console& console) : screen_(screen), console_(console) {}

  // One keystroke, whole: an extended key's zero byte and scan code together.
  platform::Key ReadKey() { return console_.ReadKey().key; }
  // Shows the screen at once: a progress text before work that can take time.
  void Show() { console_.Flush(); }
  // Question + " (Y/N/<Enter> for D) "; echoes the answer and ends the line; true for Y.
  bool YesNo(std::string_view question, char default_letter);
  // Writes the prompt and returns the first key, in upper case, among the letters.
  // Nothing is echoed.
  char Choice(std::string_view prompt, std::string_view letters);
  // One of 1, 2, 3, 4, 5, 6, 8, 13, 18, 19, 20, 23, 24, 26, 27, 'C', 'R'.
  int NavigationKey();

 private:
  KbdScreen& screen_;
  platform::Console& console_;
};

}  // namespace vxq::keyboard
