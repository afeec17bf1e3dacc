#pragma once
// Where the plain progress lines of the start go before the full screen exists. The
// full-screen start gives a C stdio file, so no C++ stream (and no locale) is built on its
// way to the menu; the command line and the tests give a stream.

#include <cstdio>
#include <ostream>
#include <string_view>

namespace vxq::platform {

class LineOut {
 public:
  // Both convert implicitly: a caller hands over what it writes its own lines to.
  LineOut(std::FILE* file) : file_(file) {}            // NOLINT(google-explicit-constructor)
  LineOut(std::ostream& stream) : stream_(&stream) {}  // NOLINT(google-explicit-constructor)

  // The text and a newline, flushed at once: the line must be out before the screen is taken
  // over or a fatal line follows on standard error.
  void Line(std::string_view text) const;

 private:
  std::FILE* file_ = nullptr;
  std::ostream* stream_ = nullptr;
};

}  // namespace vxq::platform
