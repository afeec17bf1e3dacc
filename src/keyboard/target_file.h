#pragma once
// The target executable as the keyboard installation holds it for one run: its own
// read-write handle, the forward search through a fixed window, and positioned writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/failure_report.h"
#include "platform/files.h"
#include "platform/safe_write.h"

namespace vxq::keyboard {

// The search reads through one fixed window, whatever the file's size, so a large file is
// searched in the same steps and in the same memory as a small one.
inline constexpr size_t kSearchWindow = 65519;

// The fatal message for a failed file operation: the message, and a second line naming the
// file and the cause (each line of a fatal message is cut to 80).
std::string FatalFileMessage(const std::string& message, int code, const std::string& path);

// Binds the file to the path and opens it for reading and writing (or as mode says); 0 or the
// file layer's code (ENAMETOOLONG for a path the reader's buffers cannot hold).
int OpenTest(const std::string& path, platform::DosFile& file,
             platform::OpenMode mode = platform::OpenMode::kReadWrite);

class TargetFile {
 public:
  // Failures are reported through report, the first one only; after it the file is read no
  // more and every search finds nothing.
  explicit TargetFile(FailureReport report) : report_(std::move(report)) {}

  // Opens the file (the search window is made by the first search that reads); false after
  // the failure "Executable file ... not found". Opened only for reading, WriteAt fails.
  bool Open(const std::string& path, platform::OpenMode mode = platform::OpenMode::kReadWrite);
  void Close();
  const std::string& Path() const { return path_; }  // as messages show it
  const std::string& FullPath() const { return full_path_; }

  // Finds text and copies the count bytes behind its last character into dest. Returns the
  // file offset of the first of those bytes, 0 when the text is absent or after a failure
  // (a read or seek error).
  uint32_t Search(std::string_view text, uint8_t* dest, size_t count);
  // The first place of text (-1: absent) as an earlier pass over the file found it in the
  // file of identity of: the first Search for text takes it from here rather than read the
  // file again, unless the path now names another file.
  void KnowFirst(std::string_view text, int64_t at, const platform::FileIdentity& of);
  // Writes count bytes at offset; true when all were written. A failed seek is a failure.
  bool WriteAt(uint32_t offset, const uint8_t* src, size_t count);
  // The file's new content as one safe write, refused (kChanged) when the path no longer
  // names the file that was opened. Returns the file layer's code.
  int Replace(platform::FileEdit edit, platform::WriteSession& session);

  // Ends the run on this file with the line, as its own failures do.
  void Fail(const std::string& line);
  bool Failed() const { return failed_; }

 private:
  // First window offset where the whole text matches; npos when none.
  size_t FindInWindow(std::string_view text) const;
  size_t ReadInto(size_t at, size_t count);  // 0 after a read error
  // The count bytes at offset, read straight from the file; false after a failure.
  bool ReadBehind(uint32_t offset, uint8_t* dest, size_t count);

  FailureReport report_;
  bool failed_ = false;
  platform::DosFile file_;
  std::string path_;
  std::string full_path_;
  platform::FileIdentity identity_{};
  std::unique_ptr<uint8_t[]> window_;  // kSearchWindow bytes once a search reads
  size_t valid_ = 0;                   // bytes in the window
  uint32_t read_so_far_ = 0;           // the window ends at this file offset
  bool loaded_ = false;
  struct Known {
    std::string text;
    int64_t at;
    platform::FileIdentity of;
  };
  std::optional<Known> known_;
};

}  // namespace vxq::keyboard
