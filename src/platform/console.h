#pragma once
// The input side of the machine and the hand-over to a real display. A console is
// bound to the TextScreen it shows; ReadKey shows the screen before it waits.

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace vxq::platform {

class Console {
 public:
  explicit Console(TextScreen& screen) : screen_(screen) {}
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen& Screen() { return screen_; }

  // Shows the screen and waits for one key or mouse button.
  virtual KeyEvent ReadKey() = 0;
  // Shows the screen and waits up to timeout_ms for input; true when a key is waiting.
  // Waits that must notice a Scroll Lock change poll with this.
  virtual bool WaitForKey(int timeout_ms) = 0;
  // True when a key is waiting; never blocks.
  virtual bool KeyPending() = 0;
  // Scroll Lock state: the real one where the platform can tell it, else the substitute's.
  virtual bool ScrollLock() = 0;
  // The 700 Hz, 100 ms beep.
  virtual void Bell() = 0;
  // Shows the current screen.
  virtual void Flush() = 0;
  virtual bool HasMouse() const = 0;
  // True where the display can really show the palette registers.
  virtual bool CanChangePalette() const = 0;

 protected:
  TextScreen& screen_;
};

}  // namespace vxq::platform
