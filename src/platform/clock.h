#pragma once
// Where the console takes the time from. The program reads the steady clock; a test gives
// its own, so a wait such as the Escape delay is decided by the time the test sets, not by
// how fast a loaded machine happens to run.

#include <chrono>

namespace vxq::platform {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;

  // The steady clock; lives as long as the program.
  static const Clock& Steady();
};

}  // namespace vxq::platform
