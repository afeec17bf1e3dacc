/*
 * Gives the terminal back when a signal ends or stops the process or it exits, and takes it again
 * after a stop. Activate copies the descriptor, both sets of modes and both byte strings into the
 * one process-wide g_state, from which the handlers work, so a single TerminalSignals is meant to
 * exist at a time. Handlers that must tell the main loop something set a flag and write a byte to
 * the wake pipe; the loop watches WakeFd and then collects the flags with TakeResized and
 * TakeResumed.
 */
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/ending_signals.h"

namespace vxq::platform {
namespace {

constexpr size_t kMaxBytes = 512;

// Everything a handler reads is here, in plain storage it can touch safely.
struct State {
  int fd = -1;
  termios saved{};
  termios running{};
  char leave[kMaxBytes] = {};
  size_t leave_len = 0;
  char enter[kMaxBytes] = {};
  size_t enter_len = 0;
  int wake[2] = {-1, -1};
  // 1 while the terminal is held. Leave does nothing at 0, so the leaving bytes go out once per
  // activation.
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
};
State g_state;

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_end[kEndingSignals.size()];
struct sigaction g_old_fatal[kFatalSignals.size()];
struct sigaction g_old_tstp, g_old_winch, g_old_cont;

// The flag is set before this is called. If the pipe is full the byte is lost, but those already
// in it still wake the reader.
void Wake() {
  if (g_state.wake[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(g_state.wake[1], &c, 1);
    (void)ignored;
  }
}

}  // namespace

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// At most 8 reads of 256 bytes, ending early after 10 ms of quiet; the flush drops what is left,
// so late answers don't reach the shell as typing. The flags go back after each read because other
// descriptors may share them.
void DrainTerminalReplies(int fd) {
  char buf[256];
  pollfd p{fd, POLLIN, 0};
  for (int round = 0; round < 8 && poll(&p, 1, 10) > 0; ++round) {
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ssize_t n = read(fd, buf, sizeof buf);
    fcntl(fd, F_SETFL, flags);
    if (n <= 0) break;
  }
  tcflush(fd, TCIFLUSH);
}

namespace {

// How long the way out waits for a terminal to take its bytes: one that has stopped reading
// must not hold an ending signal for ever.
constexpr long kDrainMs = 1000;

// Negative once the deadline has passed. With a deadline of 5 s 200 ms and now 4 s 700 ms: 1000 -
// 500 = 500.
long MsLeft(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

// Writes what the terminal takes before the deadline; safe inside a signal handler.
void WriteWithin(int fd, const char* p, size_t n, const timespec& deadline) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    const long left = MsLeft(deadline);
    if (w == 0 || errno != EAGAIN || left <= 0) return;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left));
  }
}

// Clearing active first keeps a second signal, or AtExit, from starting this again. One deadline
// covers both the write and the wait for the output queue, and TCSANOW is used because a draining
// change could block on a stopped terminal.
void Leave() {
  if (!g_state.active) return;
  g_state.active = 0;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += kDrainMs / 1000;
  const int fd = g_state.fd;
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  WriteWithin(fd, g_state.leave, g_state.leave_len, deadline);
  // The modes change once the bytes are out, or once the wait is over.
  int queued = 0;
  while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && MsLeft(deadline) > 0)
    poll(nullptr, 0, 10);
  fcntl(fd, F_SETFL, flags);
  tcsetattr(fd, TCSANOW, &g_state.saved);
  DrainTerminalReplies(fd);
}

// Lets the signal do what it would have done without the handler.
void RaiseWithDefault(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // A signal is normally blocked during its own handler, so without this the raise would stay
  // pending until the handler returned.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnEnd(int sig) {
  const int saved_errno = errno;
  Leave();
  RaiseWithDefault(sig);
  errno = saved_errno;
}

// Leave has cleared active, so OnCont does nothing on the SIGCONT that ends this stop, and the
// terminal is retaken here. The handler must be installed again because RaiseWithDefault left the
// default in place.
void OnStop(int) {
  const int saved_errno = errno;
  const bool was_active = g_state.active;
  Leave();
  RaiseWithDefault(SIGTSTP);  // stops here until SIGCONT
  struct sigaction sa {};
  sa.sa_handler = &OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (was_active) {
    tcsetattr(g_state.fd, TCSADRAIN, &g_state.running);
    WriteAll(g_state.fd, g_state.enter, g_state.enter_len);
    g_state.active = 1;
    g_state.resumed = 1;
    Wake();
  }
  errno = saved_errno;
}

void OnWinch(int) {
  const int saved_errno = errno;
  g_state.resized = 1;
  Wake();
  errno = saved_errno;
}

void OnCont(int) {
  // A stop this handler did not see (SIGSTOP): the screen may have been drawn over.
  const int saved_errno = errno;
  if (g_state.active) {
    tcsetattr(g_state.fd, TCSADRAIN, &g_state.running);
    g_state.resumed = 1;
    Wake();
  }
  errno = saved_errno;
}

void AtExit() { Leave(); }

void Install(int sig, void (*handler)(int), struct sigaction* old, int flags = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, old);
}

// Returns the length kept, which the handlers use instead of a terminator: 600 bytes give 512.
size_t CopyBytes(char* dst, const std::string& src) {
  size_t n = src.size() < kMaxBytes ? src.size() : kMaxBytes;
  std::memcpy(dst, src.data(), n);
  return n;
}

}  // namespace

TerminalSignals::TerminalSignals() {
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(&AtExit);  // an exit() from deep inside still gives the terminal back
    at_exit_registered = true;
  }
  g_state.active = 0;
  if (pipe2(g_state.wake, O_CLOEXEC | O_NONBLOCK) != 0) g_state.wake[0] = g_state.wake[1] = -1;
  g_state.resized = 0;
  g_state.resumed = 0;
  for (size_t i = 0; i < kEndingSignals.size(); ++i)
    Install(kEndingSignals[i], &OnEnd, &g_old_end[i]);
  // With these flags a second fault inside the handler takes the default action instead of
  // entering it again.
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    Install(kFatalSignals[i], &OnEnd, &g_old_fatal[i], SA_RESETHAND | SA_NODEFER);
  Install(SIGTSTP, &OnStop, &g_old_tstp);
  Install(SIGWINCH, &OnWinch, &g_old_winch, SA_RESTART);
  Install(SIGCONT, &OnCont, &g_old_cont, SA_RESTART);
}

void TerminalSignals::Activate(int tty_fd, const termios& saved, const termios& running,
                               const std::string& leave, const std::string& enter) {
  // Off during the copying, so a handler that interrupts it does not use half-replaced strings.
  // May be called again to replace them.
  g_state.active = 0;
  g_state.fd = tty_fd;
  g_state.saved = saved;
  g_state.running = running;
  g_state.leave_len = CopyBytes(g_state.leave, leave);
  g_state.enter_len = CopyBytes(g_state.enter, enter);
  g_state.active = 1;
}

// The old handlers return before the pipe closes, so Wake cannot write to a closed or reused
// descriptor.
TerminalSignals::~TerminalSignals() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i)
    sigaction(kEndingSignals[i], &g_old_end[i], nullptr);
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
  sigaction(SIGTSTP, &g_old_tstp, nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  sigaction(SIGCONT, &g_old_cont, nullptr);
  g_state.active = 0;
  for (int& fd : g_state.wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_state.fd = -1;
}

int TerminalSignals::WakeFd() const { return g_state.wake[0]; }

// Empties the pipe before looking at the flag, so a resize arriving in between leaves a byte for
// the next wait. This also takes the bytes sent for a resume, so TakeResumed has to be asked in
// the same pass.
bool TerminalSignals::TakeResized() {
  char buf[64];
  while (g_state.wake[0] >= 0 && read(g_state.wake[0], buf, sizeof buf) > 0) {
  }
  if (!g_state.resized) return false;
  g_state.resized = 0;
  return true;
}

bool TerminalSignals::TakeResumed() {
  if (!g_state.resumed) return false;
  g_state.resumed = 0;
  return true;
}

// The handlers stay installed but no longer touch the terminal, so the session can give it back
// itself without the bytes going out twice.
void TerminalSignals::Deactivate() { g_state.active = 0; }

}  // namespace vxq::platform
