#pragma once
// The Scroll Lock state. On the Linux virtual console the keyboard LEDs tell when the key is
// pressed; a terminal emulator cannot, so there Ctrl Shift F12 (which no PC keyboard word
// stands for, and which the installer's screens never read) toggles the state instead.
//
// The console also holds its output while its Scroll Lock is on, which would stop the
// program's next screen write until the key is pressed again. So a press seen on the LEDs
// toggles the state kept here and the hold is released at once (which puts the LED out).

#include <functional>

namespace vxq::platform {

class ScrollLock {
 public:
  // Reads the LED byte of the tty; returns false where the tty has no keyboard LEDs.
  using LedReader = std::function<bool(int fd, unsigned char* leds)>;
  // Releases the console's output hold.
  using HoldRelease = std::function<void(int fd)>;
  static LedReader KernelLeds();           // the KDGETLED ioctl
  static HoldRelease KernelHoldRelease();  // output restarted with tcflow

  ScrollLock(int tty_fd, LedReader reader, HoldRelease release = KernelHoldRelease());

  // Looks at the LEDs (a press toggles the state) and returns the state.
  bool Get();
  // The substitute key was pressed.
  void Toggle() { state_ = !state_; }
  // True once the LEDs answered: the real key works on this terminal.
  bool Real() const { return real_; }

 private:
  int fd_;
  LedReader reader_;
  HoldRelease release_;
  bool real_ = false;
  bool led_was_on_ = false;
  bool state_ = false;
};

}  // namespace vxq::platform
