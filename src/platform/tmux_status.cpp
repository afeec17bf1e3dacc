#include "platform/tmux_status.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace vxq::platform {

int TmuxStatusRowsFromValue(std::string_view v) {
  v = TrimEnd(v, " \r\n");
  if (v == "on") return 1;
  if (v.size() == 1 && v[0] >= '2' && v[0] <= '5') return v[0] - '0';
  return 0;
}

namespace {

// Reads what the child writes until it closes its end or the time is up.
bool ReadAnswer(int fd, int timeout_ms, std::string& out) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    char buf[64];
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (out.size() < 256) out.append(buf, static_cast<size_t>(got));
  }
}

}  // namespace

int TmuxStatusRows(int timeout_ms) {
  const char* tmux = std::getenv("TMUX");
  if (tmux == nullptr || *tmux == '\0') return 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  char prog[] = "tmux", verb[] = "display-message", print[] = "-p", format[] = "#{status}";
  char* argv[] = {prog, verb, print, format, nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own process group, so that a tmux that hangs goes with everything it started;
    // no terminal to read from, and none of the program's held signals.
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0 || dup2(fds[1], STDOUT_FILENO) < 0 ||
        dup2(null_fd, STDERR_FILENO) < 0)
      _exit(127);
    execvp(prog, argv);
    _exit(127);
  }
  close(fds[1]);
  if (null_fd >= 0) close(null_fd);
  if (pid < 0) {
    close(fds[0]);
    return 0;
  }
  setpgid(pid, pid);  // either side may get there first
  std::string answer;
  const bool whole = ReadAnswer(fds[0], timeout_ms, answer);
  close(fds[0]);
  // A tmux that closed its output but lingers gets as long again to end.
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; whole && done == 0 && waited < timeout_ms; waited += 5) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(5000);
  }
  if (done <= 0) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return TmuxStatusRowsFromValue(answer);
}

}  // namespace vxq::platform
