#pragma once
// The keyboard installation's own prompts and its navigation key reader.

#include <string_view>

#include "keyboard/kbd_screen.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace vxq::keyboard {

// The codes the navigation key reader returns: the cursor keys folded into their Ctrl letters,
// so each code is also a Ctrl letter (Up and Ctrl E are both kUp).
namespace nav {
inline constexpr int kEnd = platform::ctrl_letters::kEnd, kPgDn = platform::ctrl_letters::kPgDn,
                     kRight = platform::ctrl_letters::kRight, kUp = platform::ctrl_letters::kUp,
                     kPgUp = platform::ctrl_letters::kPgUp, kLeft = platform::ctrl_letters::kLeft,
                     kHome = platform::ctrl_letters::kHome, kDown = platform::ctrl_letters::kDown;
inline constexpr int kUpAlt = platform::CtrlChar('W'), kDownAlt = platform::CtrlChar('Z');
inline constexpr int kEnter = platform::chars::kEnter, kEsc = platform::chars::kEsc;
// F1 and the wheel have no character: codes above every character stand for them.
inline constexpr int kHelp = 0x100, kWheelUp = 0x101, kWheelDown = 0x102;
}  // namespace nav

class KbdPrompts {
 public:
  KbdPrompts(KbdScreen& screen, platform::Console& console) : screen_(screen), console_(console) {}

  // One keystroke, whole: an extended key's zero byte and scan code together. A notch of the
  // wheel is none: it answers no question and dismisses no message.
  platform::Key ReadKey();
  // One keystroke in answer to the message on the message rows (1 and 2), which stay in
  // sight meanwhile however short the display.
  platform::Key MessageKey();
  // Shows the screen at once: a progress text on the message row before work that can take
  // time.
  void Show();
  // Question + " (Y/N/<Enter> for D) "; echoes the answer and ends the line; true for Y.
  bool YesNo(std::string_view question, char default_letter);
  // Writes the prompt and returns the first key, in upper case, among the letters.
  // Nothing is echoed.
  char Choice(std::string_view prompt, std::string_view letters);
  // One of 1, 2, 3, 4, 5, 6, 8, 13, 18, 19, 20, 23, 24, 26, 27, 'C', 'R', or nav::kHelp
  // (F1), nav::kWheelUp, nav::kWheelDown.
  int NavigationKey();

 private:
  KbdScreen& screen_;
  platform::Console& console_;
};

}  // namespace vxq::keyboard
