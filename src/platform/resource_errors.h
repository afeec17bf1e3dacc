#pragma once
// Errors that tell nothing about a file: the process or the system ran out of descriptors or
// memory. A look-up or an open that meets one must never say that the file is missing;
// FileMessage then names what ran out.

#include <cerrno>

namespace vxq::platform {

inline bool IsResourceError(int code) { return code == EMFILE || code == ENFILE || code == ENOMEM; }

}  // namespace vxq::platform
