#pragma once
// Files as DOS gave them: a handle with open, create, read, write, seek and close,
// each returning a result code instead of throwing. 0 is success; otherwise the
// code is the host's errno or one of the k codes below. FileMessage makes the sentence.
//
// The reader directory is untrusted: every path is reached through the path walk
// (path_walk.h), and every operation on what it found runs under the file system identity
// of the directory's owner, or of the file's own owner in a directory that others can write
// (OwnerIdentity), so the kernel's own permission checks decide what a run by the
// administrator may touch. Only regular files are opened, and a file without write
// permission bits is read-only for everyone, as the DOS attribute was.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_walk.h"

namespace vxq::platform {

constexpr int kShortTransfer = 100;    // fewer bytes moved than asked
constexpr int kReadOnly = 1001;        // no write permission bits: read-only whoever runs
constexpr int kNotRegular = 1002;      // a directory, device, FIFO or socket of that name
constexpr int kLinkRefused = 1003;     // a link that may not be followed or created through
constexpr int kChanged = 1004;         // changed by another program since it was read
constexpr int kTooLarge = 1005;        // beyond the 32-bit positions of the reader's formats
constexpr int kUnsafeOwner = 1006;     // a user's directory holding what belongs to someone else
constexpr int kManyLinks = 1007;       // a file with other names, in a directory others can write
constexpr int kBackupHeld = 1008;      // NAME.bak belongs to someone the write is not done as
constexpr int kIdentityFailed = 1009;  // the owner's identity could not be taken on
constexpr int kNotOurs = 1010;         // an existing file that is not one this program wrote

// The message of a failed operation on path: message itself, with its cause after ": ":
// a refused link names what it points to and whose the link and its target are, a refused
// file its type or owner, an errno code its strerror; a file changed underneath says so
// instead of the message.
std::string FileMessage(const std::string& message, int code, const std::string& path);
// A failed operation on a file, with its origin: the file layer's code, the file as it was
// opened (its cause was noted under that path) and the step, as the sentence begins ("Error
// writing VX.HLP"). A code of 0 is no failure.
struct FileFailure {
  int code = 0;
  std::string path;
  std::string step;
  explicit operator bool() const { return code != 0; }
  // FileMessage's sentence, with a cause also for the codes it leaves to the caller: a
  // caller without a sentence of its own for them says what they mean.
  std::string Sentence() const;
};

// What the link at path points to; empty when path is no link.
std::string LinkTarget(const std::string& path);

// A file as the kernel knows it. A file replaced by rename, or grown or cut by another
// program, shows a different identity.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t size = -1;
  bool operator==(const FileIdentity&) const = default;
};

// For its lifetime, file operations run under the file system identity (setfsuid,
// setfsgid and the supplementary groups) of owner. Only a run as root changes anything; an
// ordinary user is that user anyway, and inside another owner's scope the outer one holds.
// A switch that fails, or does not take effect, is kIdentityFailed: the caller then reads
// and writes nothing.
class OwnerIdentity {
 public:
  explicit OwnerIdentity(uid_t owner);
  // The owner a walked path is handled as: the directory's, or in a directory that others
  // can write, an existing file's own.
  explicit OwnerIdentity(const WalkedPath& walked);
  ~OwnerIdentity();
  OwnerIdentity(const OwnerIdentity&) = delete;
  OwnerIdentity& operator=(const OwnerIdentity&) = delete;
  int error() const { return error_; }

 private:
  void Restore();
  int error_ = 0;
  bool switched_ = false;
  uid_t previous_uid_ = 0;
  gid_t previous_gid_ = 0;
  std::vector<gid_t> groups_;
};

// Whether the walked file may be opened at all: a regular file (of one name, where others
// can write its directory), with write permission bits when for_writing. 0 or a code, with
// its cause noted for FileMessage under path.
int CheckWalkedFile(const WalkedPath& walked, const std::string& path, bool for_writing);
// Opens exactly the walked file (through its descriptor, so a swap of the name cannot
// redirect it) with flags, under the current identity; *fd_out is the new descriptor.
int OpenWalkedFile(const WalkedPath& walked, const std::string& path, int flags, int* fd_out);
// The entry name (one component) of the directory a walk ended in, never followed: *out
// holds that directory and name and, when the entry exists, its O_PATH|O_NOFOLLOW descriptor
// and status, a link being a link. For names beside a walked file, such as its copies. 0, or
// the errno of the look-up (ENOENT when nothing has that name).
int LookUpEntry(const WalkedPath& walked, const std::string& name, WalkedPath* out);
// "a FIFO (named pipe)", "a directory", ...: what a file of this mode is, for a message.
std::string FileTypeName(mode_t mode);

enum class OpenMode { kRead, kReadWrite };

// The one read loop and the one write loop of the file layer: count bytes at offset
// (positioned, the file position untouched), or at the file position for kAtPosition,
// retrying interrupted calls. A read stops at the end of the file (*got says how far); a
// write that moves no byte is kShortTransfer.
constexpr int64_t kAtPosition = -1;
int ReadFully(int fd, int64_t offset, void* dest, size_t count, size_t* got);
int WriteFully(int fd, int64_t offset, const void* src, size_t count);

class DosFile {
 public:
  DosFile() = default;
  ~DosFile() { Close(); }
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Only a regular file (a link is followed as the directory's owner may); kReadWrite
  // refuses a file without write permission bits with kReadOnly.
  int Open(const std::string& path, OpenMode mode);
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
  int Identity(FileIdentity* id) const;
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
// True when the path names something that is not a directory: a file, a device, or a link
// that the directory's owner may not follow (a link to nothing does not count). A look-up takes
// such a name, so that its open fails with the file's own message (naming a refused link) instead
// of looking elsewhere.
bool NamesAFile(const std::string& path);
// The name of an existing file (NamesAFile) in dir whose name matches name ignoring case:
// the exact name first, then a case-insensitive match. Empty when there is none. When the
// directory could not be read for a reason that says nothing about the file (no descriptor
// left, an I/O error; not its absence or a refusal), look_error receives that errno: the file
// may be there.
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name,
                                           int* look_error = nullptr);
// The path as given when it names a file (NamesAFile); else the same directory's case-insensitive
// match of its last component. DOS names are case-insensitive; host paths are kept as found.
std::optional<std::string> ResolveDosName(const std::string& path, int* look_error = nullptr);
// Directory part of a host path ("" when it has none; "/" for a file in the root).
std::string DirectoryOf(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);
// The directory of the running binary.
std::string SelfDirectory();

// Writes data as the new content of a file that is not the reader's (no backup): SafeWrite
// of whole bytes. Returns 0 or an error code.
int ReplaceFileContents(const std::string& path, const std::vector<uint8_t>& data);

// The offset of the first occurrence of text in the file from its start, read in blocks;
// nullopt when it is absent or the file cannot be read.
std::optional<int64_t> FindFirst(DosFile& file, std::string_view text);

// Reads a whole file; nullopt when it cannot be read or is larger than max_size (then *code,
// when given, is the cause: a code of the file layer, EFBIG for the size).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path,
                                                  size_t max_size = SIZE_MAX, int* code = nullptr);

}  // namespace vxq::platform
