#include "platform/scroll_lock.h"

#include <gtest/gtest.h>
#include <linux/kd.h>

namespace vxq::platform {
namespace {

TEST(ScrollLock, ReadsTheConsoleLedsWhereThereAreAny) {
  unsigned char leds = 0;
  ScrollLock s(7, [&](int fd, unsigned char* out) {
    EXPECT_EQ(fd, 7);
    *out = leds;
    return true;
  });
  EXPECT_FALSE(s.Get());
  leds = LED_SCR | LED_NUM;
  EXPECT_TRUE(s.Get());
  EXPECT_TRUE(s.Real());
  leds = LED_CAP | LED_NUM;
  EXPECT_FALSE(s.Get());
  s.Toggle();  // the substitute key does not override the real key
  EXPECT_FALSE(s.Get());
}

TEST(ScrollLock, SubstituteWhereTheLedsCannotBeRead) {
  ScrollLock s(-1, [](int, unsigned char*) { return false; });
  EXPECT_FALSE(s.Get());
  EXPECT_FALSE(s.Real());
  s.Toggle();
  EXPECT_TRUE(s.Get());
  s.Toggle();
  EXPECT_FALSE(s.Get());
  // A pseudo-terminal has no keyboard LEDs: the kernel's answer leads to the substitute.
  ScrollLock kernel(-1, ScrollLock::KernelLeds());
  kernel.Toggle();
  EXPECT_TRUE(kernel.Get());
  EXPECT_FALSE(kernel.Real());
}

}  // namespace
}  // namespace vxq::platform
