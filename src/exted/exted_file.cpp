#include "exted/exted_file.h"

#include <algorithm>
#include <optional>

#include "platform/files.h"

namespace vxq::exted {

ExtedLocation LocateExtedFile(const std::string& target_name) {
  std::string name = ExtedFileName(target_name);
  // DOS names are case-insensitive: an existing file of another case is the file.
  int look_error = 0;
  std::optional<std::string> found =
      platform::FindInDirectory(platform::DirectoryOf(name), kExtedFileName, &look_error);
  if (found) name = *found;
  // Something under that name that is not a regular file is there but cannot be read.
  bool exists = found.has_value() || platform::IsDirectory(name);
  return {name, exists, look_error};
}

int ReadExtedFile(const std::string& path, ExtedRecord& rec) {
  platform::DosFile file;
  if (int rc = file.Open(path, platform::OpenMode::kRead)) return rc;
  return file.ReadExact(rec.data(), rec.size());
}

int WriteExtedFile(const ExtedLocation& where, const ExtedRecord& rec,
                   platform::WriteSession* session) {
  std::vector<uint8_t> bytes(rec.begin(), rec.end());
  platform::FileEdit edit = platform::FileEdit::WholeBytes(bytes);
  if (where.exists) {
    // A longer file keeps its extra bytes: they are copied, never held.
    edit = platform::FileEdit::OfOldFile();
    edit.Put(0, bytes);
  }
  return platform::SafeWrite(where.name, edit, session);
}

}  // namespace vxq::exted
