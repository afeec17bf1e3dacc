/*
 * Opens, reads, writes, stamps and finds files, and turns failure codes into sentences. A path is
 * first walked into a WalkedPath, then checked, then opened under an OwnerIdentity, so that the
 * file inspected is the file used. Failures travel as an errno or as one of the program's own
 * codes; where a code says too little, NoteRefusal records the cause and FileMessage picks it up
 * through LastRefusal. DosFile owns one descriptor, and its reads, writes and seeks share that
 * descriptor's position.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/safe_write.h"

namespace vxq::platform {

namespace {

// What an errno code or one of the refusal codes means, for the end of a message. The codes
// whose sentence depends on what was being done (a short transfer, a read-only file, a size)
// are left to the caller, which knows.
std::string CodeCause(int code) {
  switch (code) {
    case 0:
    case kChanged:
    case kShortTransfer:  // the same number as ENETDOWN: never the errno
      return "";
    case kUnsafeOwner:
      return "it belongs to another user than its directory";
    case kManyLinks:
      return "it has more than one name, in a directory that others can write";
    case kBackupHeld:
      return "its backup name belongs to another user";
    case kIdentityFailed:
      return "the identity of its owner could not be taken on";
    case kNotOurs:
      return "it is not a file of this program";
    default:
      // Codes from kReadOnly upwards are the program's own and mean nothing to strerror.
      return code > 0 && code < kReadOnly ? std::strerror(code) : "";
  }
}

}  // namespace

// Tries the most specific cause first: the recorded refusal, then the target of a refused link,
// then the general text for the code. When none applies, the message comes back unchanged, which
// FileFailure::Sentence uses as its sign that a cause is still needed.
std::string FileMessage(const std::string& message, int code, const std::string& path) {
  if (code == kChanged) return path + " was changed by another program";
  // The recorded refusal is used only if its code and path match, so one left over from another
  // file does not end up in this message.
  const WalkRefusal& refusal = LastRefusal();
  // An identity that could not be taken on is the run's, not one path's.
  if (refusal.code == code && (refusal.path == path || code == kIdentityFailed) &&
      !refusal.cause.empty())
    return message + ": " + refusal.cause;
  if (code == kLinkRefused) {
    std::string target = LinkTarget(path);
    if (!target.empty()) return message + ": a link to " + target;
  }
  // "not found" already says what ENOENT would.
  if (code == ENOENT && message.ends_with(" not found")) return message;
  std::string cause = CodeCause(code);
  return cause.empty() ? message : message + ": " + cause;
}

std::string FileFailure::Sentence() const {
  const std::string sentence = FileMessage(step, code, path);
  if (sentence != step) return sentence;  // the file layer named the cause itself
  // Here the unchanged sentence is already complete, so no cause is added.
  if (code == ENOENT && step.ends_with(" not found")) return sentence;
  switch (code) {
    case kShortTransfer:
      return sentence + ": fewer bytes were moved than asked";
    case kReadOnly:
      return sentence + ": the file is read-only";
    case kNotRegular:
      return sentence + ": not a regular file";
    case kLinkRefused:
      return sentence + ": a link that is not followed";
    case kTooLarge:
      return sentence + ": too large for the reader's 32-bit positions";
    default:
      return code > 0 && code < kReadOnly ? sentence + ": " + std::strerror(code) : sentence;
  }
}

std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. Anything
  // that is not a readable link gives an empty string.
  ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string FileTypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "a regular file";
}

// Judges a finished walk before anything is opened: 0 when the file may be used, else a code. The
// type is settled first, then the number of names, then the write bits, so the answer names the
// most basic obstacle. Refusals that need more than a code also record their sentence for
// FileMessage.
int CheckWalkedFile(const WalkedPath& w, const std::string& path, bool for_writing) {
  const std::string via = w.through_link ? "a link to " + w.link_target + ", which is " : "";
  if (w.leaf.empty()) return EISDIR;
  if (!w.exists()) {
    if (!w.through_link) return ENOENT;
    NoteRefusal(kLinkRefused, path, "a link to " + w.link_target + ", which names nothing");
    return kLinkRefused;
  }
  const mode_t mode = w.file_st.st_mode;
  if (!S_ISREG(mode)) {
    // A device or FIFO is never opened at all: opening one can block or act.
    if (S_ISDIR(mode) && !w.through_link) return EISDIR;
    if (!w.through_link) {
      NoteRefusal(kNotRegular, path, FileTypeName(mode) + ", not a regular file");
      return kNotRegular;
    }
    NoteRefusal(kLinkRefused, path, via + FileTypeName(mode) + ", not a regular file");
    return kLinkRefused;
  }
  if (w.dir_shared && w.file_st.st_nlink > 1) {
    // Someone could have linked another's file in here; handled as its owner, it would be
    // written with the owner's rights.
    NoteRefusal(kManyLinks, path,
                via + "a file with " + std::to_string(w.file_st.st_nlink) +
                    " names in a directory that others can write; only a file of one name is "
                    "changed there");
    return kManyLinks;
  }
  // A file without a single write bit counts as read-only even for root, whom the kernel would let
  // through: 0444 is refused, 0644 passes.
  if (for_writing && (mode & 0222) == 0) return kReadOnly;
  return 0;
}

// Opens the file that the walk found, not whatever its name stands for by now. On success the
// caller owns *fd_out; on failure it is -1.
int OpenWalkedFile(const WalkedPath& w, const std::string& path, int flags, int* fd_out) {
  *fd_out = -1;
  // O_NONBLOCK keeps the open from hanging on something like a FIFO; it is cleared again below,
  // once the file is known to be regular.
  int fd = Reopen(w.file.get(), flags | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    // Without /proc the name is opened again, and what it opened must be what was walked.
    fd = ::openat(w.dir.get(), w.leaf.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    const int err = errno;
    // Running out of descriptors is the process's trouble, not the link's, so those two codes pass
    // through as they are.
    if (!w.through_link || err == EMFILE || err == ENFILE) return err;
    NoteRefusal(kLinkRefused, path,
                "a link to " + w.link_target + ", which cannot be opened: " + std::strerror(err));
    return kLinkRefused;
  }
  // Closes the descriptor on the early returns below; Release hands it to the caller at the end.
  UniqueFd opened(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  // Device and inode together identify a file, so a mismatch means that another one took the name
  // after the walk.
  if (!S_ISREG(st.st_mode) || st.st_dev != w.file_st.st_dev || st.st_ino != w.file_st.st_ino)
    return kChanged;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *fd_out = opened.Release();
  return 0;
}

// Looks up another name in a directory that was already walked, without walking its path again.
// When the name is absent the result is ENOENT, but out still holds the directory and the leaf, so
// it can serve for a file yet to be created.
int LookUpEntry(const WalkedPath& walked, const std::string& name, WalkedPath* out) {
  *out = WalkedPath{};
  if (!walked.dir.valid()) return EBADF;
  // A duplicate, so that out owns its descriptor and may outlive walked.
  out->dir.Reset(::fcntl(walked.dir.get(), F_DUPFD_CLOEXEC, 0));
  if (!out->dir.valid()) return errno;
  out->dir_st = walked.dir_st;
  out->dir_shared = walked.dir_shared;
  out->leaf = name;
  UniqueFd entry(::openat(walked.dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry.valid() || ::fstat(entry.get(), &out->file_st) != 0) return errno;
  out->file = std::move(entry);
  return 0;
}

// In a directory that others can write, an existing file is handled as its own owner; otherwise,
// and for a file not there yet, the directory's owner is taken.
OwnerIdentity::OwnerIdentity(const WalkedPath& walked)
    : OwnerIdentity(walked.dir_shared && walked.exists() ? walked.file_st.st_uid
                                                         : walked.dir_st.st_uid) {}

// Switches the file-system ids and the groups to the owner's until the object is destroyed. The
// effective user stays root, which is what lets Restore switch back. Callers must check error()
// before touching a file, since a failed switch leaves the old identity in force.
OwnerIdentity::OwnerIdentity(uid_t owner) {
  // Only root can be anyone else; everybody else meets the kernel's checks as themselves.
  if (::geteuid() != 0) return;
  // Inside another owner's scope nothing changes: the outer identity holds, never root's.
  const uid_t current = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  // setfsuid(-1) changes nothing and returns the id in force, which makes it the way to read it.
  if (owner == current || current != 0) return;
  // The owner's own groups, as a login of theirs would have them; an owner without an
  // account gets no group that could grant anything.
  gid_t primary = 65534;
  std::vector<gid_t> groups;
  if (const passwd* pw = ::getpwuid(owner)) {
    primary = pw->pw_gid;
    int count = 32;
    groups.resize(static_cast<size_t>(count));
    // When the list is too small the call fails and stores the needed number in count: for 40
    // groups the first call with room for 32 fails, and the second one has room for 40.
    if (::getgrouplist(pw->pw_name, primary, groups.data(), &count) < 0) {
      groups.resize(static_cast<size_t>(count));
      ::getgrouplist(pw->pw_name, primary, groups.data(), &count);
    }
    groups.resize(static_cast<size_t>(std::max(count, 0)));
  }
  // The present groups are saved before setgroups replaces them, because Restore needs them.
  int n = ::getgroups(0, nullptr);
  groups_.resize(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) ::getgroups(n, groups_.data());
  previous_uid_ = current;
  previous_gid_ = static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1)));
  // Each step is checked: carrying on as root after a refused switch would do as root what
  // was meant to be done as the owner.
  std::string failed;
  if (::setgroups(groups.size(), groups.data()) != 0) {
    failed = std::string("setgroups: ") + std::strerror(errno);
  } else {
    // From here on there is something to undo, even if a later step fails.
    switched_ = true;
    std::vector<gid_t> now(groups.size() + 1);
    const int got = ::getgroups(static_cast<int>(now.size()), now.data());
    now.resize(static_cast<size_t>(std::max(got, 0)));
    if (got < 0 || now != groups) failed = "setgroups did not take effect";
  }
  if (failed.empty()) {
    ::setfsgid(primary);
    // setfsgid returns the previous id whether it worked or not, so only a second call shows what
    // is in force. The same goes for setfsuid below.
    if (static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) != primary)
      failed = "setfsgid did not take effect";
  }
  if (failed.empty()) {
    ::setfsuid(owner);
    if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != owner)
      failed = "setfsuid did not take effect";
  }
  if (!failed.empty()) {
    // Undone at once, so that a half-made switch does not last until the destructor runs.
    Restore();
    error_ = kIdentityFailed;
    NoteRefusal(kIdentityFailed, "",
                "could not act as " + OwnerName(owner) + " (" + failed +
                    "), so nothing was read "
                    "or written");
  }
}

void OwnerIdentity::Restore() {
  // Makes a second call harmless: after a failed switch the constructor has already restored, and
  // the destructor calls this again.
  if (!switched_) return;
  ::setfsuid(previous_uid_);
  ::setfsgid(previous_gid_);
  ::setgroups(groups_.size(), groups_.data());
  switched_ = false;
}

OwnerIdentity::~OwnerIdentity() { Restore(); }

// The source is left at -1, so only one of the two objects closes the descriptor.
DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed before the other one is taken over, otherwise its descriptor
    // would leak.
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Closes whatever was open, so after a failed Open the object holds no file and its calls return
// EBADF. The owner's identity is needed only for the open itself: the kernel checks the rights
// then, and later reads and writes go through the descriptor.
int DosFile::Open(const std::string& path, OpenMode mode) {
  Close();
  WalkedPath w;
  if (int rc = WalkPath(path, &w)) return rc;
  if (int rc = CheckWalkedFile(w, path, mode == OpenMode::kReadWrite)) return rc;
  OwnerIdentity as_owner(w);
  if (int rc = as_owner.error()) return rc;
  return OpenWalkedFile(w, path, mode == OpenMode::kRead ? O_RDONLY : O_RDWR, &fd_);
}

int DosFile::Identity(FileIdentity* id) const {
  if (fd_ < 0) return EBADF;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  *id = FileIdentity{st.st_dev, st.st_ino, st.st_size};
  return 0;
}

// Reads until count bytes are in or the file ends. The end is no error: asking for 100 bytes with
// 40 left returns 0 with *got at 40. With kAtPosition the file position advances; with an offset,
// pread leaves it alone.
int ReadFully(int fd, int64_t offset, void* dest, size_t count, size_t* got) {
  *got = 0;
  auto* p = static_cast<uint8_t*>(dest);
  while (*got < count) {
    const ssize_t n = offset == kAtPosition
                          ? ::read(fd, p + *got, count - *got)
                          : ::pread(fd, p + *got, count - *got, static_cast<off_t>(offset) + *got);
    if (n < 0) {
      // A signal interrupted the call before any byte moved, so it is simply repeated.
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return 0;
}

// Writes all count bytes, carrying on after partial writes. On an error some of the bytes may
// already be in the file.
int WriteFully(int fd, int64_t offset, const void* src, size_t count) {
  const auto* p = static_cast<const uint8_t*>(src);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = offset == kAtPosition
                          ? ::write(fd, p + done, count - done)
                          : ::pwrite(fd, p + done, count - done, static_cast<off_t>(offset) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this a write that keeps accepting nothing would loop forever.
    if (n == 0) return kShortTransfer;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int DosFile::Read(void* dest, size_t count, size_t* got) {
  *got = 0;
  if (fd_ < 0) return EBADF;
  return ReadFully(fd_, kAtPosition, dest, count, got);
}

// Here a file that ends early is a failure, unlike in Read; the bytes that did arrive are already
// in dest.
int DosFile::ReadExact(void* dest, size_t count) {
  size_t got = 0;
  int rc = Read(dest, count, &got);
  if (rc != 0) return rc;
  return got == count ? 0 : kShortTransfer;
}

int DosFile::WriteExact(const void* src, size_t count) {
  if (fd_ < 0) return EBADF;
  return WriteFully(fd_, kAtPosition, src, count);
}

int DosFile::Seek(int64_t offset) {
  if (fd_ < 0) return EBADF;
  if (offset < 0) return EINVAL;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

// Leaves the position at the end of the file; Size gives the same number without moving it.
int DosFile::SeekEnd(int64_t* size_out) {
  if (fd_ < 0) return EBADF;
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return errno;
  if (size_out) *size_out = end;
  return 0;
}

int DosFile::Size(int64_t* size_out) const {
  if (fd_ < 0) return EBADF;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  *size_out = st.st_size;
  return 0;
}

int DosFile::Sync() {
  if (fd_ < 0) return EBADF;
  return ::fsync(fd_) != 0 ? errno : 0;
}

int DosFile::Close() {
  if (fd_ < 0) return 0;
  int rc = ::close(fd_);
  // Forgotten even when close reports an error: Linux has released the number by then, and closing
  // it again could hit a file opened since.
  fd_ = -1;
  return rc != 0 ? errno : 0;
}

// Packs local time into the DOS format, date in the high 16 bits and time in the low ones. Seconds
// are halved to fit five bits: 13:45:30 becomes 13<<11 | 45<<5 | 15, which is 0x6DAF.
uint32_t ToDosStamp(time_t t) {
  struct tm lt {};
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900 - 1980;
  // The year has seven bits counted from 1980, so it is held within 1980 to 2107; month, day and
  // time are kept as they are.
  if (year < 0) year = 0;
  if (year > 127) year = 127;
  uint32_t date = static_cast<uint32_t>((year << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  uint32_t time = static_cast<uint32_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  return (date << 16) | time;
}

time_t FromDosStamp(uint32_t stamp) {
  uint32_t date = stamp >> 16;
  uint32_t time = stamp & 0xFFFF;
  struct tm lt {};
  // tm_year counts from 1900, hence the 80.
  lt.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  lt.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  lt.tm_mday = static_cast<int>(date & 0x1F);
  lt.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  lt.tm_min = static_cast<int>((time >> 5) & 0x3F);
  lt.tm_sec = static_cast<int>((time & 0x1F) * 2);
  // Lets mktime work out whether daylight saving time applied at that moment.
  lt.tm_isdst = -1;
  return mktime(&lt);
}

int DosFile::GetStamp(uint32_t* stamp) const {
  if (fd_ < 0) return EBADF;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  *stamp = ToDosStamp(st.st_mtime);
  return 0;
}

int DosFile::SetStamp(uint32_t stamp) {
  if (fd_ < 0) return EBADF;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = FromDosStamp(stamp);
  times[1].tv_nsec = 0;
  return ::futimens(fd_, times) != 0 ? errno : 0;
}

// A path whose walk is refused counts as no regular file here, whereas NamesAFile reports it as
// present.
bool IsRegularFile(const std::string& path) {
  WalkedPath w;
  return !path.empty() && WalkPath(path, &w) == 0 && w.exists() && S_ISREG(w.file_st.st_mode);
}

bool IsDirectory(const std::string& path) {
  WalkedPath w;
  // The walk leaves no leaf when the whole path is a directory.
  return !path.empty() && WalkPath(path, &w) == 0 && w.leaf.empty();
}

namespace {

// A link to nothing is nothing; a link (or entry) that may not be followed is there, so that
// its open names the refusal instead of a look-up going elsewhere.
bool WalkNamesAFile(int rc, const WalkedPath& w) {
  if (rc == kLinkRefused || rc == kUnsafeOwner) return true;
  return rc == 0 && w.exists();
}

}  // namespace

bool NamesAFile(const std::string& path) {
  if (path.empty()) return false;
  WalkedPath w;
  const int rc = WalkPath(path, &w);
  return WalkNamesAFile(rc, w);
}

namespace {

// A failure that says nothing about whether a name is there: no descriptor or memory left,
// an I/O error. Absence, a refusal and the program's own codes do say something.
bool SaysNothing(int rc) {
  return rc != 0 && rc != ENOENT && rc != ENOTDIR && rc != EACCES && rc != EPERM && rc < kReadOnly;
}

}  // namespace

// Tries the exact name first, then lists the directory for one that differs only in case, so
// "READER.CFG" can find "reader.cfg". *look_error is written only when nothing was found and some
// step failed without settling whether the name is there; otherwise it keeps its old value, so the
// caller should set it to 0 first.
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name,
                                           int* look_error) {
  int could_not_look = 0;
  auto note = [&](int rc) {
    // The first such failure is kept; later ones do not replace it.
    if (could_not_look == 0 && SaysNothing(rc)) could_not_look = rc;
  };
  auto result = [&](std::optional<std::string> found) {
    if (!found && look_error && could_not_look != 0) *look_error = could_not_look;
    return found;
  };
  WalkedPath d;
  if (int rc = WalkPath(dir.empty() ? "." : dir, &d)) {
    note(rc);
    return result(std::nullopt);
  }
  // The path names something other than a directory, or nothing, so no entry can be in it.
  if (!d.leaf.empty()) return std::nullopt;
  auto names_a_file = [&](const std::string& entry) {
    WalkedPath w;
    const int rc = WalkFrom(d, entry, &w);
    note(rc);
    return WalkNamesAFile(rc, w);
  };
  if (names_a_file(name)) return JoinPath(dir, name);
  // Listed as the directory's owner: the administrator's run sees what its owner sees.
  UniqueFd listing;
  {
    OwnerIdentity as_owner(d.dir_st.st_uid);
    if (as_owner.error()) return result(std::nullopt);
    listing.Reset(Reopen(d.dir.get(), O_RDONLY | O_DIRECTORY));
    if (!listing.valid()) note(errno);
  }
  if (!listing.valid()) return result(std::nullopt);
  std::optional<std::string> found;
  note(ForEachName(std::move(listing), [&](const char* entry) {
    // A matching spelling is not enough: a link to nothing is passed over and the listing goes on.
    if (::strcasecmp(entry, name.c_str()) == 0 && names_a_file(entry)) found = JoinPath(dir, entry);
    return !found;
  }));
  return result(found);
}

std::optional<std::string> ResolveDosName(const std::string& path, int* look_error) {
  if (path.empty()) return std::nullopt;
  size_t slash = path.rfind('/');
  // Keeps the slash when it is the root: "/a" gives "/", "d/a" gives "d", and a bare "a" gives an
  // empty directory, meaning the current one.
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path that ends in a slash has no last name to match without regard to case, so it is looked
  // up as it stands.
  if (name.empty()) return NamesAFile(path) ? std::optional<std::string>(path) : std::nullopt;
  return FindInDirectory(dir, name, look_error);
}

// An empty result means that the path has no directory part; JoinPath turns it back into the bare
// name, where adding a slash would point at the root.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string SelfDirectory() {
  char buf[PATH_MAX];
  // One byte is held back for the terminating zero, which readlink does not write.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return DirectoryOf(buf);
}

int ReplaceFileContents(const std::string& path, const std::vector<uint8_t>& data) {
  return SafeWrite(path, FileEdit::WholeBytes(data), nullptr);
}

// Returns the file offset of the first match, reading in blocks and moving the file's position. An
// empty text, no match and a read error all give nullopt.
std::optional<int64_t> FindFirst(DosFile& file, std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr size_t kBlock = 64 * 1024;
  // Room for a full block behind the carried bytes, which number at most text.size() - 1.
  std::vector<char> buf(kBlock + text.size());
  size_t carried = 0;  // the last bytes of the previous block, so a cut text is whole
  int64_t base = 0;    // file offset of buf[0]
  if (file.Seek(0) != 0) return std::nullopt;
  for (;;) {
    size_t got = 0;
    if (file.Read(buf.data() + carried, kBlock, &got) != 0) return std::nullopt;
    if (got == 0) return std::nullopt;
    std::string_view hay(buf.data(), carried + got);
    size_t at = hay.find(text);
    if (at != std::string_view::npos) return base + static_cast<int64_t>(at);
    // One byte less than the text, so a cut match survives but a whole one is not seen twice. For
    // a 4-byte text the first full block leaves 3 bytes and base becomes 65533; a match starting
    // at 65534 is then found at index 1.
    size_t keep = std::min(hay.size(), text.size() - 1);
    std::memmove(buf.data(), buf.data() + hay.size() - keep, keep);
    base += static_cast<int64_t>(hay.size() - keep);
    carried = keep;
  }
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t max_size,
                                                  int* code) {
  int unused = 0;
  // Lets the steps below store their code without asking each time whether the caller wants it.
  int& rc = code ? *code : unused;
  DosFile f;
  if ((rc = f.Open(path, OpenMode::kRead)) != 0) return std::nullopt;
  int64_t size = 0;
  if ((rc = f.Size(&size)) != 0) return std::nullopt;
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<uint64_t>(size) > max_size) {
    rc = EFBIG;
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(size));
  size_t got = 0;
  if ((rc = f.Read(data.data(), data.size(), &got)) != 0) return std::nullopt;
  // The file may have shrunk since its size was taken; the result then holds only what was read.
  data.resize(got);
  return data;
}

}  // namespace vxq::platform
