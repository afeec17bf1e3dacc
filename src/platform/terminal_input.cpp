// Bytes from the terminal to keys: the decoder with the keys the terminal description names,
// the Escape wait, the pointer's cell from mouse reports, and the Scroll Lock state from the
// keyboard LEDs or the substitute key.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

#include "platform/terminal_parts.h"

// ncurses after the standard headers: its macros must not meet them.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vxq::platform {

namespace {

// Terminal description keys that the built-in table may lack, with the PC key each is.
struct NamedKey {
  const char* cap;
  Key key;
};
constexpr NamedKey kTerminfoKeys[] = {
    {"kcuu1", keys::kUp},        {"kcud1", keys::kDown},
    {"kcub1", keys::kLeft},      {"kcuf1", keys::kRight},
    {"khome", keys::kHome},      {"kend", keys::kEnd},
    {"kpp", keys::kPgUp},        {"knp", keys::kPgDn},
    {"kich1", keys::kIns},       {"kdch1", keys::kDel},
    {"kcbt", keys::kShiftTab},   {"kUP5", keys::kCtrlUp},
    {"kDN5", keys::kCtrlDown},   {"kLFT5", keys::kCtrlLeft},
    {"kRIT5", keys::kCtrlRight}, {"kHOM5", keys::kCtrlHome},
    {"kEND5", keys::kCtrlEnd},   {"kPRV5", keys::kCtrlPgUp},
    {"kNXT5", keys::kCtrlPgDn},  {"kIC5", keys::kCtrlIns},
    {"kDC5", keys::kCtrlDel},    {"kUP3", keys::kAltUp},
    {"kDN3", keys::kAltDown},    {"kLFT3", keys::kAltLeft},
    {"kRIT3", keys::kAltRight},  {"kHOM3", keys::kAltHome},
    {"kEND3", keys::kAltEnd},    {"kPRV3", keys::kAltPgUp},
    {"kNXT3", keys::kAltPgDn},   {"kIC3", keys::kAltIns},
    {"kDC3", keys::kAltDel},     {"kb2", 0x4C00},
};

// The function keys by number: kf1-12 plain, kf13-24 Shift, kf25-36 Ctrl, kf49-60 Alt.
Key FunctionKey(int n) {
  // kf37-48 (Ctrl Shift) have no PC key.
  constexpr int kModifierOfDozen[5] = {0, 1, 2, -1, 3};
  const int dozen = (n - 1) / 12;
  if (n < 1 || dozen > 4 || kModifierOfDozen[dozen] < 0) return 0;
  const uint8_t scan = FunctionKeyScan((n - 1) % 12 + 1, kModifierOfDozen[dozen]);
  return scan == 0 ? 0 : ExtKey(scan);
}

}  // namespace

int EscapeDelayMs(const char* escdelay) {
  // A whole non-negative decimal number, or the value does not count.
  if (escdelay == nullptr || *escdelay == '\0') return KeyDecoder::kEscapeDelayMs;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(escdelay, &end, 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > INT_MAX) return KeyDecoder::kEscapeDelayMs;
  return static_cast<int>(v);
}

TerminalInput::TerminalInput(const TerminalOptions& options)
    : escape_delay_ms_(options.escape_delay_ms >= 0
                           ? options.escape_delay_ms
                           : platform::EscapeDelayMs(std::getenv("ESCDELAY"))),
      clock_(options.clock != nullptr ? *options.clock : Clock::Steady()),
      scroll_lock_(-1, platform::ScrollLock::KernelLeds()) {}

void AddTerminfoFallbacks(KeyDecoder& decoder, const std::string& term) {
  TERMINAL* const previous = cur_term;
  if (!term.empty()) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int err = 0;
    const bool found = setupterm(term.c_str(), null_fd, &err) == OK;
    if (null_fd >= 0) close(null_fd);
    if (!found) {
      set_curterm(previous);
      return;
    }
  }
  for (const NamedKey& k : kTerminfoKeys) decoder.AddFallback(Cap(k.cap), k.key);
  for (int n = 1; n <= 60; ++n) {
    std::string name = "kf" + std::to_string(n);
    if (Key k = FunctionKey(n)) decoder.AddFallback(Cap(name.c_str()), k);
  }
  if (!term.empty()) {
    TERMINAL* const own = cur_term;
    set_curterm(previous);
    if (own != previous) del_curterm(own);
  }
}

void TerminalInput::AddTerminalKeys() { AddTerminfoFallbacks(decoder_); }

void TerminalInput::Attach(int in_fd) {
  scroll_lock_ = platform::ScrollLock(in_fd, platform::ScrollLock::KernelLeds());
  scroll_state_ = scroll_lock_.Get();  // also learns whether the real key can be seen here
}

void TerminalInput::Feed(const std::string& bytes) {
  if (bytes.empty()) return;
  last_byte_at_ = clock_.Now();
  decoder_.Feed(bytes);
  Deliver();
}

void TerminalInput::Deliver() {
  InputEvent e;
  while (decoder_.Pop(e)) {
    switch (e.kind) {
      case InputEvent::Kind::kKey:
        if (e.key.IsMouse()) {
          pointer_row_ = e.key.row;
          pointer_col_ = e.key.col;
          // A click lands on the screen row the terminal showed there.
          e.key.row += view_top_ - 1;
        }
        keys_.push_back(e.key);
        break;
      case InputEvent::Kind::kPointer:
        pointer_row_ = e.key.row;
        pointer_col_ = e.key.col;
        break;
      case InputEvent::Kind::kScrollLockToggle:
        scroll_lock_.Toggle();
        scroll_state_ = !scroll_state_;
        scroll_toggled_ = true;
        break;
    }
  }
}

void TerminalInput::Pump(const TerminalSession& session, int timeout_ms) {
  if (!session.Started()) return;
  pollfd fds[2] = {{session.InFd(), POLLIN, 0}, {session.WakeFd(), POLLIN, 0}};
  // Bytes of a sequence wait at most the Escape delay, counted from the last byte that came,
  // however often the program looks.
  int wait = timeout_ms;
  if (decoder_.Waiting()) {
    const int left = std::max(0, escape_delay_ms_ - static_cast<int>(SinceLastByteMs()));
    if (wait < 0 || wait > left) wait = left;
  }
  // On the Linux console the Scroll Lock key sends nothing: its LED is looked at instead.
  constexpr int kLedLookMs = 50;
  const bool leds = scroll_lock_.Real();
  if (leds && (wait < 0 || wait > kLedLookMs)) wait = kLedLookMs;
  int n = poll(fds, 2, wait);
  if (leds) {
    const bool before = scroll_state_;
    scroll_state_ = scroll_lock_.Get();
    if (scroll_state_ != before) scroll_toggled_ = true;
  }
  if (n < 0) return;  // a signal: the caller flushes and comes back
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    unsigned char buf[512];
    ssize_t got = read(session.InFd(), buf, sizeof buf);
    if (got > 0) {
      last_byte_at_ = clock_.Now();
      for (ssize_t i = 0; i < got; ++i) decoder_.Feed(buf[i]);
      Deliver();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal went away: end as a hang-up does, terminal given back on the way.
      std::raise(SIGHUP);
    }
  }
  // The clock decides, not the poll: a poll cut short by the LED look or a signal's wake, or
  // one that asked for no wait, must not end a sequence early, and with no delay at all the
  // bytes just read are decided at once.
  if (decoder_.Waiting() && SinceLastByteMs() >= escape_delay_ms_) {
    decoder_.Timeout();
    Deliver();
  }
}

int64_t TerminalInput::SinceLastByteMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - last_byte_at_)
      .count();
}

}  // namespace vxq::platform
