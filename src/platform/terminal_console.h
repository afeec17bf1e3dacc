#pragma once
// The console on a real terminal, through ncursesw.

#include "platform/console.h"

namespace vxq::platform {

// What start-up learns of the terminal before it takes the screen over.
struct TerminalInfo {
  int rows = 25;        // 25, 43 or 50, from the terminal's height
  int video_mode = 3;   // 3 colour, 7 monochrome (NO_COLOR or fewer than 8 colours)
  DisplayClass display_class = DisplayClass::kVga;
};
TerminalInfo ProbeTerminal();

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(TextScreen& screen);
  ~TerminalConsole() override;

  // Takes the terminal over: alternate screen, keys raw, signal keys off, mouse on.
  void Start();
  // Gives the terminal back as it was; safe to call twice, and on every way out.
  void Stop();

  KeyEvent ReadKey() override;
  bool WaitForKey(int timeout_ms) override;
  bool KeyPending() override;
  bool ScrollLock() override;
  void Bell() override;
  void Flush() override;
  bool HasMouse() const override;
  bool CanChangePalette() const override;
};

}  // namespace vxq::platform
