#pragma once
// The buffered file over the target executable: open from start-up until "Quit" writes
// the records back. Operations record their outcome in the last error instead of
// failing loudly, as the file layer's code (0, an errno value or a code of files.h);
// callers test it once after a group of operations.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vxq::areas {

class PatchFile {
 public:
  static constexpr size_t kBufferSize = 4096;  // the search's window
  // What the search reads at a time, into a block of this size (or of the file's, when
  // smaller) that lives as long as the search.
  static constexpr size_t kReadBlock = 1 << 20;

  PatchFile() = default;
  PatchFile(const PatchFile&) = delete;
  PatchFile& operator=(const PatchFile&) = delete;

  // Opens for reading and writing (or only for reading, where nothing will be written) and
  // remembers the date stamp and the file's identity. On failure nothing stays allocated or
  // open, and OpenError() holds the file layer's code.
  bool Open(const std::string& name, platform::OpenMode mode = platform::OpenMode::kReadWrite);
  int OpenError() const { return open_error_; }
  bool IsOpen() const { return file_.IsOpen(); }

  // Scans backwards from skip bytes before the end in windows of kBufferSize bytes that
  // overlap by the pattern's length. The window nearest the end that holds the pattern
  // decides; within it the lowest offset wins. On success Position() is the match's offset.
  bool FindString(const uint8_t* pattern, size_t length, size_t skip);

  // Several searches in one pass over the file: for each of `last`, what FindString finds
  // for it with no skip, and where `first` first occurs. The backward searches share their
  // blocks, and the search for `first` reads only what they left unread, so each byte is
  // read once but for a few where blocks meet. False on a read error (in the last error).
  struct Found {
    std::vector<std::optional<int32_t>> last;
    std::optional<int64_t> first;
  };
  bool FindStrings(std::span<const std::string_view> last, std::string_view first, Found* found);

  // Exactly count bytes at pos, or an error in the last error.
  void ReadAt(int32_t pos, void* dest, size_t count);
  void WriteAt(int32_t pos, const void* src, size_t count);
  // Puts what was written on disk before the file is closed.
  void Sync();

  int TakeError() {
    int e = last_error_;
    last_error_ = 0;
    return e;
  }
  int32_t Position() const { return last_error_ != 0 ? 0 : position_; }
  uint32_t OpenStamp() const { return stamp_; }
  // The file as opened: a write back checks that the path still names it.
  const platform::FileIdentity& OpenIdentity() const { return identity_; }
  int64_t Size() const { return identity_.size; }
  // Whether the open file was written (or cut) since it was opened:
  // a save in place by another run, which a read would see half done.
  bool ChangedSinceOpen() const;

  // Closes the file; the outcome goes to the last error. The
  // records are written by a safe write of the path, which also sets the time stamp.
  void Close();

 private:
  struct Walk;  // one backward search
  // The file's size, refused beyond what 32-bit positions reach; the file layer's code.
  int SearchedSize(int64_t* size);
  // The backward searches through a file of size bytes, and the search for first (when
  // not empty) into *first_at; the file layer's code.
  int Scan(std::span<Walk> walks, int64_t size, std::string_view first,
           std::optional<int64_t>* first_at);
  void Record(int io_code) { last_error_ = io_code; }

  platform::DosFile file_;
  uint32_t stamp_ = 0;
  platform::FileIdentity identity_{};
  struct timespec changed_at_ {};  // the modification time at the open
  int open_error_ = 0;
  int32_t position_ = 0;
  int last_error_ = 0;
};

}  // namespace vxq::areas
