#pragma once
// The file look-up of the installer: as given, then in the installer's own directory,
// then along PATH. DOS names are case-insensitive: where the exact name does not exist
// in a directory, a case-insensitive match there counts. Only regular files count.

#include <string>
#include <vector>

namespace vxq::areas {

// Longest name the installer keeps; a longer candidate is skipped.
constexpr size_t kMaxNameLength = 79;

// On success replaces name with the full name found (kept as given when it exists as
// given) and returns true; otherwise leaves it unchanged. An empty name gives false.
// look_error tells "not there" (0) from "could not look": the errno of a directory that could
// not be read for want of a descriptor, memory or a working disk. The look-up stops at such a
// directory, since the file may be there.
bool FindOnPath(std::string& name, const std::string& own_directory, int* look_error = nullptr);

// The non-empty directories of PATH, in order (split at the host's ':').
std::vector<std::string> PathDirectories();

}  // namespace vxq::areas
