#include "areas/find_on_path.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/files.h"

namespace vxq::areas {

namespace {
std::optional<std::string> Candidate(const std::string& dir, const std::string& name) {
  auto found = platform::FindInDirectory(dir, name);
  if (found && found->size() <= kMaxNameLength) return found;
  return std::nullopt;
}
}  // namespace

bool FindOnPath(std::string& name, const std::string& own_directory) {
  if (name.empty()) return false;
  if (auto found = platform::ResolveDosName(name)) {
    // As given: the exact name keeps its spelling; a case-insensitive match is taken.
    if (found->size() <= kMaxNameLength) {
      name = *found;
      return true;
    }
  }
  // A name with a directory part is only looked for where it says.
  if (name.find('/') != std::string::npos) return false;
  if (!own_directory.empty()) {
    if (auto found = Candidate(own_directory, name)) {
      name = *found;
      return true;
    }
  }
  for (const std::string& dir : PathDirectories()) {
    if (auto found = Candidate(dir, name)) {
      name = *found;
      return true;
    }
  }
  return false;
}

std::vector<std::string> PathDirectories() {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "";
  std::vector<std::string> dirs;
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(':', start), list.size());
    if (end > start) dirs.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

}  // namespace vxq::areas
