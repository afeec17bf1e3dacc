/*
 * Get turns LED readings into a toggled state: it flips state_ when the light goes from off to on
 * between two readings, then calls the release function if there is one.
 */
#include "platform/scroll_lock.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <utility>

namespace vxq::platform {

ScrollLock::LedReader ScrollLock::KernelLeds() {
  return [](int fd, unsigned char* leds) {
    char value = 0;
    if (fd < 0 || ioctl(fd, KDGETLED, &value) != 0) return false;
    *leds = static_cast<unsigned char>(value);
    return true;
  };
}

ScrollLock::HoldRelease ScrollLock::KernelHoldRelease() {
  return [](int fd) { tcflow(fd, TCOON); };
}

ScrollLock::ScrollLock(int tty_fd, LedReader reader, HoldRelease release)
    : fd_(tty_fd), reader_(std::move(reader)), release_(std::move(release)) {}

bool ScrollLock::Get() {
  unsigned char leds = 0;
  if (!reader_ || !reader_(fd_, &leds)) {
    // The next reading that succeeds counts as a first look again, so the LED's value then
    // replaces state_.
    real_ = false;
    return state_;
  }
  const bool on = (leds & LED_SCR) != 0;
  if (!real_) {
    // The first look: the key may be on already, as the keyboard flags would say.
    real_ = true;
    led_was_on_ = on;
    state_ = on;
    if (on && release_) release_(fd_);
    return state_;
  }
  // Readings of off, on, on, off flip the state once.
  if (on && !led_was_on_) {
    state_ = !state_;
    if (release_) release_(fd_);
  }
  led_was_on_ = on;
  return state_;
}

}  // namespace vxq::platform
