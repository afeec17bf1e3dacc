#pragma once
// The Scroll Lock state. On the Linux virtual console the keyboard LEDs tell it; a terminal
// emulator cannot, so there Ctrl Shift F12 (which no PC keyboard word stands for, and which
// the installer's screens never read) toggles a state kept here instead.

#include <functional>

namespace vxq::platform {

class ScrollLock {
 public:
  // Reads the LED byte of the tty; returns false where the tty has no keyboard LEDs.
  using LedReader = std::function<bool(int fd, unsigned char* leds)>;
  static LedReader KernelLeds();  // the KDGETLED ioctl

  ScrollLock(int tty_fd, LedReader reader);

  // The real state where the LEDs can be read, else the substitute's.
  bool Get();
  // The substitute key was pressed. On the console, where the real key works, it still
  // toggles the kept state, which only counts once the LEDs cannot be read.
  void Toggle() { substitute_ = !substitute_; }
  // True once the LEDs answered; the state then comes from them.
  bool Real() const { return real_; }

 private:
  int fd_;
  LedReader reader_;
  bool real_ = false;
  bool substitute_ = false;
};

}  // namespace vxq::platform
