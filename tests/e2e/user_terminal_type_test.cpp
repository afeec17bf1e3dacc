// Terminal types the installer cannot draw on: it must say so and end, not leave the user
// in front of a screen it cannot place a single cell on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fixtures/reader_dir.h"
#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

TEST(TerminalType, WithoutCursorMovementIsRefusedWithItsName) {
  DemoReader reader;
  RunOptions o = reader.Options();
  o.term = "dumb";
  PtyRun run(o);
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_TRUE(run.WaitForText("Unable to use the terminal type dumb")) << run.ScreenText();
  EXPECT_EQ(fixtures::ReadFile(reader / "VX.EXE"), reader.exe);
}

// Started with no terminal at all (no controlling terminal, input and output not
// terminals), the installer must say so and end with 1, not write screen-control codes
// into its output and die of a hang-up.
TEST(TerminalType, NoTerminalAtAllIsRefused) {
  DemoReader reader;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();  // no controlling terminal: /dev/tty cannot be opened
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    if (::chdir(reader.dir.path().c_str()) != 0) ::_exit(126);
    ::execl(VXQ_BINARY, VXQ_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << output;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(output.find("Unable to use the terminal"), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
  EXPECT_EQ(fixtures::ReadFile(reader / "VX.EXE"), reader.exe);
}

}  // namespace
}  // namespace vxq::testing
