#pragma once
// Errors that tell nothing about a file: the process or the system ran out of descriptors or
// memory. A look-up or an open that meets one must never say that the file is missing, and the
// sentence says what ran out.

#include <cerrno>
#include <cstring>
#include <string>

namespace vxq::platform {

inline bool IsResourceError(int code) { return code == EMFILE || code == ENFILE || code == ENOMEM; }

// "Unable to open VX.EXE: Too many open files".
inline std::string ResourceSentence(const std::string& message, int code) {
  return message + ": " + std::strerror(code);
}

}  // namespace vxq::platform
