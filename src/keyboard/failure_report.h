#pragma once
// How a keyboard file routine reports the failure that ends its run, with the line to show.
// The keyboard installation ends the program there; a caller without a screen keeps the
// line, and the routine gives up and returns.

#include <functional>
#include <string>

namespace vxq::keyboard {

using FailureReport = std::function<void(const std::string& line)>;

}  // namespace vxq::keyboard
