#pragma once
// The signals that end the program: a step that must happen whole holds them back, and the
// terminal's handlers give the terminal back before they take effect. One list, so the two
// never disagree about what can cut a run short.

#include <signal.h>

#include <array>

namespace vxq::platform {

inline constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace vxq::platform
