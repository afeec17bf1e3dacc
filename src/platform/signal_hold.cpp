/*
 * Adds the chosen signals to those already blocked, and on destruction restores the whole saved
 * mask, so an outer hold stays in force.
 */
#include "platform/signal_hold.h"

#include "platform/ending_signals.h"

namespace vxq::platform {

SignalHold::SignalHold(bool stop_too) {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndingSignals) sigaddset(&held, sig);
  if (stop_too) sigaddset(&held, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vxq::platform
