#pragma once
// Holds back the signals that end the program for as long as the object lives, so a step
// that must happen whole (a file put in place, a pair of files changed together, the
// terminal given back) is never cut in two by them. They arrive when the hold ends.

#include <signal.h>

namespace vxq::platform {

class SignalHold {
 public:
  // The ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT); with stop_too also SIGTSTP, for steps
  // during which the terminal must not be given back and taken again.
  explicit SignalHold(bool stop_too = false);
  ~SignalHold();  // the mask as it was, so holds nest
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vxq::platform
