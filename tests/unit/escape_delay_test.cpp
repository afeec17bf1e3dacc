// The console's Escape delay, counted by a clock the test moves: each case is decided by the
// time it sets, however slowly the machine runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/terminal_console.h"
#include "platform/text_screen.h"
#include "support/fake_clock.h"

namespace vxq::testing {
namespace {

using std::chrono::milliseconds;
namespace keys = platform::keys;

// A console whose keys come through a pipe the test writes into.
class PipeConsole {
 public:
  PipeConsole(int escape_delay_ms, const platform::Clock& clock) {
    if (pipe2(in_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    out_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
    platform::TerminalOptions o;
    o.in_fd = in_[0];
    o.out_fd = out_;
    o.term = "xterm-256color";
    o.handle_signals = false;
    o.rows = 25;
    o.cols = 80;
    o.escape_delay_ms = escape_delay_ms;
    o.clock = &clock;
    console_ = std::make_unique<platform::TerminalConsole>(screen_, o);
    console_->Start();
  }
  ~PipeConsole() {
    console_.reset();
    close(out_);
    close(in_[0]);
    close(in_[1]);
  }
  PipeConsole(const PipeConsole&) = delete;
  PipeConsole& operator=(const PipeConsole&) = delete;

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(in_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The keys the console has decided so far; none while a sequence still waits.
  std::vector<platform::Key> Keys() {
    std::vector<platform::Key> got;
    while (console_->KeyPending()) got.push_back(console_->ReadKey().key);
    return got;
  }

 private:
  platform::TextScreen screen_;
  int in_[2] = {-1, -1};
  int out_ = -1;
  std::unique_ptr<platform::TerminalConsole> console_;
};

struct Step {
  int advance_ms;                   // the clock moves on by this first
  const char* typed;                // then these bytes arrive
  std::vector<platform::Key> keys;  // and these keys are decided
};
struct Case {
  const char* what;
  int delay_ms;
  std::vector<Step> steps;
};

TEST(EscapeDelay, DecidedByTheClockAlone) {
  const platform::Key ctrl_up = keys::kCtrlUp;
  const platform::Key alt_x = platform::AltOf(platform::CharKey('x'));
  const Case cases[] = {
      {"a lone Esc waits the whole delay",
       50,
       {{0, "\x1b", {}}, {49, "", {}}, {1, "", {keys::kEsc}}}},
      {"the default delay",
       platform::KeyDecoder::kEscapeDelayMs,
       {{0, "\x1b", {}},
        {platform::KeyDecoder::kEscapeDelayMs - 1, "", {}},
        {1, "", {keys::kEsc}}}},
      {"no delay: Esc at once", 0, {{0, "\x1b", {keys::kEsc}}}},
      {"a key within the delay makes Alt with it", 50, {{0, "\x1b", {}}, {49, "x", {alt_x}}}},
      {"a key after the delay is itself, after Esc",
       50,
       {{0, "\x1b", {}}, {50, "", {keys::kEsc}}, {1000, "x", {platform::CharKey('x')}}}},
      {"each byte of a slow sequence starts the delay again",
       50,
       {{0, "\x1b[1;", {}}, {49, "", {}}, {0, "5", {}}, {49, "", {}}, {0, "A", {ctrl_up}}}},
      {"a sequence cut short by the delay makes no key",
       50,
       {{0, "\x1b[1;", {}}, {50, "", {}}, {0, "y", {platform::CharKey('y')}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    PipeConsole console(c.delay_ms, clock);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = c.steps[i];
      clock.Advance(milliseconds(s.advance_ms));
      console.Type(s.typed);
      EXPECT_EQ(console.Keys(), s.keys);
    }
  }
}

}  // namespace
}  // namespace vxq::testing
