#include "platform/scroll_lock.h"

#include <gtest/gtest.h>
#include <linux/kd.h>

namespace vxq::platform {
namespace {

// A console whose Scroll Lock key holds output and lights the LED, as the Linux console does.
struct FakeConsole {
  bool held = false;
  bool releases_work = true;
  int releases = 0;
  void Press() { held = !held; }
  ScrollLock Make() {
    return ScrollLock(
        7,
        [this](int fd, unsigned char* leds) {
          EXPECT_EQ(fd, 7);
          *leds = static_cast<unsigned char>(LED_NUM | (held ? LED_SCR : 0));
          return true;
        },
        [this](int fd) {
          EXPECT_EQ(fd, 7);
          ++releases;
          if (releases_work) held = false;
        });
  }
};

TEST(ScrollLock, EachPressOnTheConsoleTogglesAndReleasesTheHold) {
  FakeConsole con;
  ScrollLock s = con.Make();
  EXPECT_FALSE(s.Get());
  EXPECT_TRUE(s.Real());
  con.Press();
  EXPECT_TRUE(s.Get());
  EXPECT_FALSE(con.held);  // output flows again
  EXPECT_TRUE(s.Get());    // and the state stays on with the LED out
  con.Press();
  EXPECT_FALSE(s.Get());
  EXPECT_FALSE(con.held);
  EXPECT_EQ(con.releases, 2);
}

TEST(ScrollLock, AHoldThatCannotBeReleasedCountsOnce) {
  FakeConsole con;
  con.releases_work = false;
  ScrollLock s = con.Make();
  con.Press();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Get()) << i;  // no flapping while the LED stays lit
  con.Press();                                            // the user puts it out
  EXPECT_TRUE(s.Get());
  con.Press();
  EXPECT_FALSE(s.Get());
}

TEST(ScrollLock, OnAtStartIsOn) {
  FakeConsole con;
  con.held = true;
  ScrollLock s = con.Make();
  EXPECT_TRUE(s.Get());
  EXPECT_FALSE(con.held);
  EXPECT_TRUE(s.Get());
  con.Press();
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
