#include "exted/exted_file.h"

#include <algorithm>
#include <optional>

#include "platform/files.h"

namespace vxq::exted {

ExtedLocation LocateExtedFile(const std::string& target_name) {
  std::string name = ExtedFileName(target_name);
  // DOS names are case-insensitive: an existing file of another case is the file.
  std::optional<std::string> found =
      platform::FindInDirectory(platform::DirectoryOf(name), kExtedFileName);
  if (found) name = *found;
  // Something under that name that is not a regular file is there but cannot be read.
  bool exists = found.has_value() || platform::IsDirectory(name);
  return {name, exists};
}

bool ReadExtedFile(const std::string& path, ExtedRecord& rec, std::vector<uint8_t>& tail) {
  if (!platform::IsRegularFile(path)) return false;
  std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path);
  if (!bytes || bytes->size() < kExtedRecordSize) return false;
  std::copy_n(bytes->begin(), kExtedRecordSize, rec.begin());
  tail.assign(bytes->begin() + kExtedRecordSize, bytes->end());
  return true;
}

bool WriteExtedFile(const std::string& path, const ExtedRecord& rec,
                    const std::vector<uint8_t>& tail) {
  std::vector<uint8_t> bytes(rec.begin(), rec.end());
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return platform::ReplaceFileContents(path, bytes) == 0;
}

}  // namespace vxq::exted
