// Replays every input kept beside the fuzz targets (inputs that once broke a parser, and
// the hand-made seeds) through the same bodies the fuzzers run, in the normal build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/reader_dir.h"
#include "fuzz/fuzz_target_list.h"
#include "platform/terminal_console.h"

namespace vxq::testing::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(__FILE__).parent_path().parent_path() / "fuzz";

class KeptInputs : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(KeptInputs, RunCleanly) {
  const FuzzTarget& t = GetParam();
  int replayed = 0;
  for (const char* kind : {"regressions", "seeds"}) {
    fs::path dir = kFuzzDir / kind / t.name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      std::vector<uint8_t> bytes = fixtures::ReadFile(e.path().string());
      // A failed check inside a body aborts, which fails this test with its message.
      EXPECT_EQ(t.body(bytes.data(), bytes.size()), 0);
      ++replayed;
    }
  }
  // Bodies also meet the empty input and a single byte of each kind.
  EXPECT_EQ(t.body(nullptr, 0), 0);
  for (int b : {0, 0x1B, 0xFF}) {
    uint8_t one = static_cast<uint8_t>(b);
    EXPECT_EQ(t.body(&one, 1), 0);
  }
  RecordProperty("replayed", replayed);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, KeptInputs, ::testing::ValuesIn(kFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& p) {
                           return std::string(p.param.name);
                         });

// Faults the fuzzers found, each where it can be seen without them.

// A key the console reports as waiting must be one ReadKey returns at once. On a terminal
// too small for the screen, keys are dropped; before the console had drawn anything it
// still reported them, and ReadKey, which draws first, dropped them and then waited.
TEST(FuzzFindings, NoKeyPendingWhileTheTerminalIsTooSmall) {
  struct Case {
    int rows, cols;
    bool shown;
  };
  for (const Case c : {Case{23, 80, false}, Case{25, 79, false}, Case{24, 80, true}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    {
      platform::TextScreen screen;
      platform::TerminalOptions o;
      o.in_fd = fds[0];
      o.out_fd = out;
      o.term = "xterm";
      o.handle_signals = false;
      o.rows = c.rows;
      o.cols = c.cols;
      platform::TerminalConsole console(screen, o);
      console.Start();
      EXPECT_EQ(console.KeyPending(), c.shown);
      if (c.shown) {
        EXPECT_EQ(platform::KeyChar(console.ReadKey().key), 'a');
        EXPECT_TRUE(console.KeyPending());
        EXPECT_EQ(platform::KeyChar(console.ReadKey().key), 'b');
      }
      EXPECT_FALSE(console.KeyPending());
      console.Stop();
    }
    close(out);
    close(fds[0]);
    close(fds[1]);
  }
}

}  // namespace
}  // namespace vxq::testing::fuzz
