/*
 * Supplies the steady clock as a single shared object, built when Steady is first called.
 */
#include "platform/clock.h"

namespace vxq::platform {

namespace {

class SteadyClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const Clock& Clock::Steady() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace vxq::platform
