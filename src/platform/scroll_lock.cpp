#include "platform/scroll_lock.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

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

ScrollLock::ScrollLock(int tty_fd, LedReader reader) : fd_(tty_fd), reader_(std::move(reader)) {}

bool ScrollLock::Get() {
  unsigned char leds = 0;
  if (reader_ && reader_(fd_, &leds)) {
    real_ = true;
    return (leds & LED_SCR) != 0;
  }
  real_ = false;
  return substitute_;
}

}  // namespace vxq::platform
