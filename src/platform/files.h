#pragma once
// Files as DOS gave them: a handle with open, create, read, write, seek and close,
// each returning a result code instead of throwing. 0 is success; otherwise the
// code is the host's errno (or kShortTransfer for a short read or write).

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::platform {

constexpr int kShortTransfer = 100;  // fewer bytes moved than asked

enum class OpenMode { kRead, kReadWrite };

class DosFile {
 public:
  DosFile() = default;
  ~DosFile() { Close(); }
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  int Open(const std::string& path, OpenMode mode);
  int Create(const std::string& path);  // create or truncate, read and write
  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to count bytes; *got receives the number read. Short reads are not errors here.
  int Read(void* dest, size_t count, size_t* got);
  int ReadExact(void* dest, size_t count);  // kShortTransfer when fewer arrive
  int WriteExact(const void* src, size_t count);
  int Seek(int64_t offset);
  int SeekEnd(int64_t* size_out = nullptr);
  int Size(int64_t* size_out) const;
  int Sync();
  int Close();
  // DOS packed date and time of the file (local time, two-second resolution).
  int GetStamp(uint32_t* stamp) const;
  int SetStamp(uint32_t stamp);
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// DOS packed date and time from a host time and back (local time).
uint32_t ToDosStamp(time_t t);
time_t FromDosStamp(uint32_t stamp);

// True when the path names an existing regular file (a directory or device does not count).
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
// The name of an existing regular file in dir whose name matches name ignoring case:
// the exact name first, then a case-insensitive match. Empty when there is none.
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name);
// The path as given when it names a regular file; else the same directory's case-insensitive
// match of its last component. DOS names are case-insensitive; host paths are kept as found.
std::optional<std::string> ResolveDosName(const std::string& path);
// Directory part of a host path ("" when it has none; "/" for a file in the root).
std::string DirectoryOf(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);
// The directory of the running binary.
std::string SelfDirectory();

// Writes data as the new content of path: a new file beside it, flushed, then renamed over
// it, so a failure part-way leaves the old file whole. Returns 0 or an error code.
int ReplaceFileContents(const std::string& path, const std::vector<uint8_t>& data);

// Reads a whole file; nullopt when it cannot be read or is larger than max_size.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path,
                                                  size_t max_size = SIZE_MAX);

}  // namespace vxq::platform
