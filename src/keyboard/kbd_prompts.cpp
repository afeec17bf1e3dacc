/*
 * Turns console key events into the answers the installer's questions need. Yes/no, letter and
 * message prompts share the one ReadKey that drops wheel events, while the navigation reader goes
 * to the console itself because there the wheel counts. Letters are upper-cased before they are
 * compared, and a key that fits no answer is dropped silently and the next one read.
 */
#include "keyboard/kbd_prompts.h"

#include <cctype>
#include <string>

namespace vxq::keyboard {
namespace {

// Takes an unsigned byte because toupper is undefined for negative values other than EOF, and a
// plain char from 128 up can be negative.
char Upper(uint8_t ch) { return static_cast<char>(std::toupper(ch)); }

// The codes the reader returns. Ctrl A, Ctrl F, Backspace and "C" are among them, though the
// key editor does nothing with them.
constexpr int kCtrlA = platform::CtrlChar('A'), kCtrlF = platform::CtrlChar('F'),
              kBackspace = platform::chars::kBackspace;
constexpr int kNavigationSet[] = {nav::kUp,    nav::kUpAlt, nav::kDown, nav::kDownAlt, nav::kLeft,
                                  nav::kRight, nav::kPgUp,  nav::kPgDn, nav::kHome,    nav::kEnd,
                                  nav::kEnter, nav::kEsc,   'R',        'C',           kCtrlA,
                                  kCtrlF,      kBackspace};

bool InNavigationSet(int code) {
  for (int c : kNavigationSet)
    if (c == code) return true;
  return false;
}

constexpr int kMessageRow = 1;

}  // namespace

platform::Key KbdPrompts::ReadKey() {
  for (;;) {
    const platform::KeyEvent ev = console_.ReadKey();
    if (!ev.IsWheel()) return ev.key;
  }
}

platform::Key KbdPrompts::MessageKey() {
  platform::AttentionMark first(screen_.Screen(), kMessageRow);
  platform::AttentionMark second(screen_.Screen(), kMessageRow + 1);
  // The marks are locals, so both last until ReadKey has its key.
  return ReadKey();
}

void KbdPrompts::Show() {
  platform::AttentionMark shown(screen_.Screen(), kMessageRow);
  console_.Flush();
}

bool KbdPrompts::YesNo(std::string_view question, char default_letter) {
  std::string text(question);
  text += " (Y/N/<Enter> for ";
  text += default_letter;
  text += ") ";
  screen_.Tty(text);
  char answer = 0;
  // Enter stands for default_letter, so with a default other than Y or N Enter would answer
  // nothing.
  while (answer != 'Y' && answer != 'N') {
    platform::Key k = ReadKey();
    if (platform::IsExtended(k)) continue;
    uint8_t ch = platform::KeyChar(k);
    answer =
        ch == platform::chars::kEnter ? Upper(static_cast<uint8_t>(default_letter)) : Upper(ch);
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
    // The letters must be capitals: a typed y is looked up as Y and would not match a lower-case
    // y.
    if (letters.find(ch) != std::string_view::npos) return ch;
  }
}

int KbdPrompts::NavigationKey() {
  for (;;) {
    const platform::Key k = console_.ReadKey().key;
    if (k == platform::keys::kF1) return nav::kHelp;
    if (k == platform::keys::kWheelUp) return nav::kWheelUp;
    if (k == platform::keys::kWheelDown) return nav::kWheelDown;
    // The cast keeps characters from 128 up positive. A typed r becomes R and passes the set, a 5
    // does not.
    int code = platform::IsExtended(k) ? platform::ctrl_letters::FoldKey(k)
                                       : static_cast<unsigned char>(Upper(platform::KeyChar(k)));
    if (InNavigationSet(code)) return code;
  }
}

}  // namespace vxq::keyboard
