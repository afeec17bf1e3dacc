#include "keyboard/kbd_prompts.h"

#include <cctype>
#include <string>

namespace vxq::keyboard {
namespace {

char Upper(uint8_t ch) { return static_cast<char>(std::toupper(ch)); }

bool InNavigationSet(int code) {
  switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 13:
    case 18:
    case 19:
    case 20:
    case 23:
    case 24:
    case 26:
    case 27:
    case 'C':
    case 'R':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool KbdPrompts::YesNo(std::string_view question, char default_letter) {
  std::string text(question);
  text += " (Y/N/<Enter> for ";
  text += default_letter;
  text += ") ";
  screen_.Tty(text);
  char answer = 0;
  while (answer != 'Y' && answer != 'N') {
    platform::Key k = ReadKey();
    if (platform::IsExtended(k)) continue;
    uint8_t ch = platform::KeyChar(k);
    answer = ch == 13 ? Upper(static_cast<uint8_t>(default_letter)) : Upper(ch);
  }
  screen_.Tty(std::string(1, answer));
  screen_.NewLine();
  return answer == 'Y';
}

char KbdPrompts::Choice(std::string_view prompt, std::string_view letters) {
  screen_.Tty(prompt);
  for (;;) {
    platform::Key k = ReadKey();
    if (platform::IsExtended(k)) continue;
    char ch = Upper(platform::KeyChar(k));
    if (letters.find(ch) != std::string_view::npos) return ch;
  }
}

int KbdPrompts::NavigationKey() {
  for (;;) {
    platform::Key k = ReadKey();
    int code = -1;
    if (platform::IsExtended(k)) {
      switch (platform::KeyScan(k)) {
        case 0x4B:
          code = nav::kLeft;
          break;
        case 0x4D:
          code = nav::kRight;
          break;
        case 0x48:
          code = nav::kUp;
          break;
        case 0x50:
          code = nav::kDown;
          break;
        case 0x47:
          code = nav::kHome;
          break;
        case 0x49:
          code = nav::kPgUp;
          break;
        case 0x51:
          code = nav::kPgDn;
          break;
        case 0x4F:
          code = nav::kEnd;
          break;
        default:
          break;
      }
    } else {
      code = static_cast<unsigned char>(Upper(platform::KeyChar(k)));
    }
    if (InNavigationSet(code)) return code;
  }
}

}  // namespace vxq::keyboard
