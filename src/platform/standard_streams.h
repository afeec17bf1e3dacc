#pragma once
// The command line's standard input, output and error as C++ streams, each made on its first
// use. The full-screen start never asks for them, so it builds no stream and no locale before
// the menu (the locale and stream code are most of the C++ runtime's pages).

#include <istream>
#include <ostream>

namespace vxq::platform {

// Over C stdio's stdin, stdout and stderr, unbuffered on this side: what goes through them
// and what goes through stdio directly keeps its order, as with the library's own streams.
std::istream& StandardInput();
std::ostream& StandardOutput();
std::ostream& StandardError();

}  // namespace vxq::platform
