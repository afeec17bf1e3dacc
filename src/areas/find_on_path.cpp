#include "areas/find_on_path.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/files.h"

namespace vxq::areas {

namespace {
std::optional<std::string> Candidate(const std::string& dir, const std::string& name,
                                     int* look_error) {
  auto found = platform::FindInDirectory(dir, name, look_error);
  if (found && found->size() <= kMaxNameLength) return found;
  return std::nullopt;
}
}  // namespace

bool FindOnPath(std::string& name, const std::string& own_directory, int* look_error) {
  int error = 0;
  if (look_error) *look_error = 0;
  // A directory that could not be read may hold the file: the look-up stops there rather than
  // take a file of that name from a later directory, or call it missing.
  auto take = [&](std::optional<std::string> found) {
    if (found) name = *found;
    if (!found && error != 0 && look_error) *look_error = error;
    return found.has_value();
  };
  if (name.empty()) return false;
  if (auto found = platform::ResolveDosName(name, &error)) {
    // As given: the exact name keeps its spelling; a case-insensitive match is taken.
    if (found->size() <= kMaxNameLength) return take(found);
  }
  if (error != 0) return take(std::nullopt);
  // A name with a directory part is only looked for where it says.
  if (name.find('/') != std::string::npos) return false;
  if (!own_directory.empty()) {
    auto found = Candidate(own_directory, name, &error);
    if (found || error != 0) return take(found);
  }
  for (const std::string& dir : PathDirectories()) {
    auto found = Candidate(dir, name, &error);
    if (found || error != 0) return take(found);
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
