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

platform::FileEdit ExtedFileEdit(const ExtedLocation& where, const ExtedRecord& rec) {
  std::vector<uint8_t> bytes(rec.begin(), rec.end());
  if (!where.exists) return platform::FileEdit::WholeBytes(bytes);
  // A longer file keeps its extra bytes: they are copied, never held.
  platform::FileEdit edit = platform::FileEdit::OfOldFile();
  edit.Put(0, bytes);
  return edit;
}

int WriteExtedFile(const ExtedLocation& where, const ExtedRecord& rec,
                   platform::WriteSession* session) {
  return platform::SafeWrite(where.name, ExtedFileEdit(where, rec), session);
}

}  // namespace vxq::exted
