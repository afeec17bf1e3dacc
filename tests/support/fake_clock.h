#pragma once
// A clock that stands still until the test moves it.

#include <chrono>

#include "platform/clock.h"

namespace vxq::testing {

class FakeClock final : public platform::Clock {
 public:
  TimePoint Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  TimePoint now_{};  // any start will do: only differences count
};

}  // namespace vxq::testing
