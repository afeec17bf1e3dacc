#pragma once
// A start-up step run as the full screen runs it: its failure ends the program with its line
// (a FatalExit), so a test of what follows a good start-up stops at a bad one.

#include <optional>
#include <string>

#include "platform/fatal.h"

namespace vxq::testing {

inline void OrFatal(std::optional<std::string> failed) {
  if (failed) platform::Fatal(std::move(*failed));
}

}  // namespace vxq::testing
