// The built-in key table against the terminal descriptions installed here: every key
// that a common terminal's description names decodes to its PC key without any fallback.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/key_decoder.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vxq::platform {
namespace {

struct NamedKey {
  const char* cap;
  Key key;
};

// Keys every terminal below sends as its description says.
constexpr NamedKey kPlainKeys[] = {
    {"kf1", keys::kF1},      {"kf2", 0x3C00},           {"kf3", 0x3D00},
    {"kf4", 0x3E00},         {"kf5", 0x3F00},           {"kf6", 0x4000},
    {"kf7", 0x4100},         {"kf8", 0x4200},           {"kf9", 0x4300},
    {"kf10", keys::kF10},    {"kf11", keys::kF11},      {"kf12", keys::kF12},
    {"kcuu1", keys::kUp},    {"kcud1", keys::kDown},    {"kcub1", keys::kLeft},
    {"kcuf1", keys::kRight}, {"khome", keys::kHome},    {"kend", keys::kEnd},
    {"kpp", keys::kPgUp},    {"knp", keys::kPgDn},      {"kich1", keys::kIns},
    {"kdch1", keys::kDel},   {"kcbt", keys::kShiftTab},
};

// The xterm family also names its modified keys.
constexpr NamedKey kXtermKeys[] = {
    {"kf13", keys::kShiftF1},   {"kf24", 0x8800},
    {"kf25", keys::kCtrlF1},    {"kf36", 0x8A00},
    {"kf49", keys::kAltF1},     {"kf60", 0x8C00},
    {"kLFT5", keys::kCtrlLeft}, {"kRIT5", keys::kCtrlRight},
    {"kUP5", keys::kCtrlUp},    {"kDN5", keys::kCtrlDown},
    {"kHOM5", keys::kCtrlHome}, {"kEND5", keys::kCtrlEnd},
    {"kPRV5", keys::kCtrlPgUp}, {"kNXT5", keys::kCtrlPgDn},
    {"kDC5", keys::kCtrlDel},   {"kLFT3", keys::kAltLeft},
    {"kUP3", keys::kAltUp},     {"kHOM3", keys::kAltHome},
    {"kIC3", keys::kAltIns},    {"kNXT3", keys::kAltPgDn},
};

Key DecodeOne(const std::string& bytes) {
  KeyDecoder d;
  d.Feed(bytes);
  d.Timeout();
  InputEvent e;
  if (!d.Pop(e)) return 0;
  InputEvent extra;
  return d.Pop(extra) ? 0xFFFF : e.key.key;
}

// Loads a terminal description without a terminal; false where it is not installed.
class Description {
 public:
  explicit Description(const char* name) {
    int err = 0;
    before_ = cur_term;
    ok_ = setupterm(name, -1, &err) == OK;
  }
  ~Description() {
    if (!ok_) return;
    TERMINAL* mine = set_curterm(before_);
    del_curterm(mine);
  }
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;
  bool ok() const { return ok_; }
  std::string Cap(const char* name) const {
    char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : std::string(s);
  }

 private:
  TERMINAL* before_ = nullptr;
  bool ok_ = false;
};

TEST(TerminalDescriptionKeys, TableCoversCommonTerminals) {
  int checked = 0;
  for (const char* term : {"xterm-256color", "xterm", "screen-256color", "tmux-256color", "linux",
                           "rxvt-unicode-256color", "rxvt", "vt220"}) {
    Description d(term);
    if (!d.ok()) continue;
    const bool xterm = std::string(term).rfind("xterm", 0) == 0;
    for (const NamedKey& k : kPlainKeys) {
      std::string bytes = d.Cap(k.cap);
      if (bytes.empty()) continue;
      ++checked;
      EXPECT_EQ(DecodeOne(bytes), k.key) << term << " " << k.cap;
    }
    if (!xterm) continue;
    for (const NamedKey& k : kXtermKeys) {
      std::string bytes = d.Cap(k.cap);
      if (bytes.empty()) continue;
      ++checked;
      EXPECT_EQ(DecodeOne(bytes), k.key) << term << " " << k.cap;
    }
  }
  if (checked == 0) GTEST_SKIP() << "no terminal descriptions installed";
}

// Whatever arrives, the decoder keeps going: every byte is used up once the Escape delay
// has passed, and what it makes of noise never blocks the key after it.
TEST(KeyDecoder, SurvivesNoise) {
  std::mt19937 rng(1234);
  const char alphabet[] = "\x1b[O;<0123456789~MmABCDHFPQRSZu\x7f\x08\r\n\xc3\xa9\xe2";
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::string noise;
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) noise += alphabet[rng() % (sizeof alphabet - 1)];
    d.Feed(noise);
    d.Timeout();
    EXPECT_FALSE(d.Waiting()) << round;
    InputEvent e;
    while (d.Pop(e)) {
    }
    d.Feed("q");
    ASSERT_TRUE(d.Pop(e)) << round;
    EXPECT_EQ(e.key.key, 0x1071) << round;
  }
}

}  // namespace
}  // namespace vxq::platform
