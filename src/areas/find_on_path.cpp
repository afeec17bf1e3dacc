#include "areas/find_on_path.h"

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
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (!dir.empty()) {
      if (auto found = Candidate(dir, name)) {
        name = *found;
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

}  // namespace vxq::areas
