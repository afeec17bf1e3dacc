#include <gtest/gtest.h>
#include <signal.h>

#include "platform/signal_hold.h"
#include "platform/terminal_signals.h"

namespace vxq::platform {
namespace {

// What the user sends to end a run; each must wait out a step that has to happen whole, and
// each must find the terminal given back.
constexpr int kUserEnds[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool Blocked(int sig) {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, sig) == 1;
}

bool Caught(int sig) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

TEST(EndingSignals, HeldBackByAHoldAndAnsweredByTheTerminalHandlers) {
  // A runner may start the tests with some of them blocked already.
  sigset_t mine;
  sigemptyset(&mine);
  for (int sig : kUserEnds) sigaddset(&mine, sig);
  sigaddset(&mine, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &mine, nullptr);
  {
    SignalHold hold;
    for (int sig : kUserEnds) EXPECT_TRUE(Blocked(sig)) << sig;
    EXPECT_FALSE(Blocked(SIGTSTP));
    {
      SignalHold stop(true);
      EXPECT_TRUE(Blocked(SIGTSTP));
    }
    EXPECT_FALSE(Blocked(SIGTSTP));  // the inner hold gives back only what it took
    for (int sig : kUserEnds) EXPECT_TRUE(Blocked(sig)) << sig;
  }
  for (int sig : kUserEnds) EXPECT_FALSE(Blocked(sig)) << sig;

  {
    TerminalSignals handlers;
    for (int sig : kUserEnds) EXPECT_TRUE(Caught(sig)) << sig;
  }
  for (int sig : kUserEnds) EXPECT_FALSE(Caught(sig)) << sig;
}

}  // namespace
}  // namespace vxq::platform
