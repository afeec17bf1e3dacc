#include "platform/standard_streams.h"

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>

namespace vxq::platform {
namespace {

// The buffer the library's own standard streams use when they share stdio's buffers.
using StdioBuffer = __gnu_cxx::stdio_sync_filebuf<char>;

template <typename Stream>
struct StreamOn {
  explicit StreamOn(std::FILE* file) : buffer(file), stream(&buffer) {}
  StdioBuffer buffer;
  Stream stream;
};

}  // namespace

std::istream& StandardInput() {
  static StreamOn<std::istream> in(stdin);
  return in.stream;
}

std::ostream& StandardOutput() {
  static StreamOn<std::ostream> out(stdout);
  return out.stream;
}

std::ostream& StandardError() {
  static StreamOn<std::ostream> err(stderr);
  return err.stream;
}

}  // namespace vxq::platform
