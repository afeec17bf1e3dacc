#pragma once
// The bytes this process has read and written through system calls, with those of every
// child it has waited for (the kernel adds a reaped child's counts to its parent's), from
// /proc/self/io. A difference around a run tells what the run moved.
#include <cstdint>
#include <fstream>
#include <string>

namespace vxq::testing {

struct IoCount {
  int64_t read = 0, written = 0;
};

inline IoCount ProcessIo() {
  std::ifstream io("/proc/self/io");
  IoCount c;
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") c.read = value;
    if (key == "wchar:") c.written = value;
  }
  return c;
}

}  // namespace vxq::testing
