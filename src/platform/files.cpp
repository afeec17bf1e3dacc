#include "platform/files.h"

#include <dirent.h>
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

std::string FileMessage(const std::string& message, int code, const std::string& path) {
  if (code == kChanged) return path + " was changed by another program";
  if (code == kLinkRefused) {
    std::string target = LinkTarget(path);
    if (!target.empty()) return message + ": a link to " + target;
  }
  return message;
}

std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

OwnerIdentity::OwnerIdentity(const std::string& path) {
  // Only root can be anyone else; everybody else meets the kernel's checks as themselves.
  if (::geteuid() != 0) return;
  std::string dir = DirectoryOf(path);
  struct stat st {};
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return;
  // In a shared directory such as /tmp (sticky and writable by all) the directory's owner
  // speaks for nobody: an entry there is handled as the user who owns it.
  uid_t owner = st.st_uid;
  struct stat entry {};
  if ((st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH) && ::lstat(path.c_str(), &entry) == 0)
    owner = entry.st_uid;
  // Inside another owner's scope nothing changes: the outer identity holds, never root's.
  const uid_t current = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  if (owner == current || current != 0) return;
  // The owner's own groups, as a login of theirs would have them; an owner without an
  // account gets no group that could grant anything.
  gid_t primary = 65534;
  std::vector<gid_t> groups;
  if (const passwd* pw = ::getpwuid(owner)) {
    primary = pw->pw_gid;
    int count = 32;
    groups.resize(static_cast<size_t>(count));
    if (::getgrouplist(pw->pw_name, primary, groups.data(), &count) < 0) {
      groups.resize(static_cast<size_t>(count));
      ::getgrouplist(pw->pw_name, primary, groups.data(), &count);
    }
    groups.resize(static_cast<size_t>(std::max(count, 0)));
  }
  int n = ::getgroups(0, nullptr);
  groups_.resize(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) ::getgroups(n, groups_.data());
  if (::setgroups(groups.size(), groups.data()) != 0) return;
  previous_gid_ = static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1)));
  ::setfsgid(primary);
  ::setfsuid(owner);
  switched_ = true;
  previous_uid_ = current;
}

OwnerIdentity::~OwnerIdentity() {
  if (!switched_) return;
  ::setfsuid(previous_uid_);
  ::setfsgid(previous_gid_);
  ::setgroups(groups_.size(), groups_.data());
}

DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int DosFile::Open(const std::string& path, OpenMode mode) {
  Close();
  OwnerIdentity as_owner(path);
  struct stat lst {};
  const bool is_link = ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
  // A device or FIFO is never opened at all: opening one can block or act.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return is_link ? kLinkRefused : errno;
  if (!S_ISREG(st.st_mode)) {
    if (is_link) return kLinkRefused;
    return S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
  }
  if (mode == OpenMode::kReadWrite && (st.st_mode & 0222) == 0) return kReadOnly;
  int flags = (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  fd_ = ::open(path.c_str(), flags);
  if (fd_ < 0) return is_link && errno != EMFILE && errno != ENFILE ? kLinkRefused : errno;
  // What was opened must be what was looked at: nothing swapped in between.
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino) {
    Close();
    return kChanged;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

int DosFile::Identity(FileIdentity* id) const {
  if (fd_ < 0) return EBADF;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  *id = FileIdentity{st.st_dev, st.st_ino, st.st_size};
  return 0;
}

int ReadFully(int fd, int64_t offset, void* dest, size_t count, size_t* got) {
  *got = 0;
  auto* p = static_cast<uint8_t*>(dest);
  while (*got < count) {
    const ssize_t n = offset == kAtPosition
                          ? ::read(fd, p + *got, count - *got)
                          : ::pread(fd, p + *got, count - *got, static_cast<off_t>(offset) + *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return 0;
}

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
  fd_ = -1;
  return rc != 0 ? errno : 0;
}

uint32_t ToDosStamp(time_t t) {
  struct tm lt {};
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900 - 1980;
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
  lt.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  lt.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  lt.tm_mday = static_cast<int>(date & 0x1F);
  lt.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  lt.tm_min = static_cast<int>((time >> 5) & 0x3F);
  lt.tm_sec = static_cast<int>((time & 0x1F) * 2);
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
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = FromDosStamp(stamp);
  times[1].tv_nsec = 0;
  return ::futimens(fd_, times) != 0 ? errno : 0;
}

bool IsRegularFile(const std::string& path) {
  if (path.empty()) return false;
  OwnerIdentity as_owner(path);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  OwnerIdentity as_owner(path);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NamesAFile(const std::string& path) {
  if (path.empty()) return false;
  OwnerIdentity as_owner(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  // A link to nothing is nothing; a link whose target may not even be looked at is there.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name,
                                           int* look_error) {
  std::string exact = JoinPath(dir, name);
  if (NamesAFile(exact)) return exact;
  OwnerIdentity as_owner(exact);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    const int err = errno;
    const bool says_nothing = err != ENOENT && err != ENOTDIR && err != EACCES && err != EPERM;
    if (look_error && says_nothing) *look_error = err;
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      std::string candidate = JoinPath(dir, e->d_name);
      if (NamesAFile(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  ::closedir(d);
  return found;
}

std::optional<std::string> ResolveDosName(const std::string& path, int* look_error) {
  if (path.empty()) return std::nullopt;
  if (NamesAFile(path)) return path;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  return FindInDirectory(dir, name, look_error);
}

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
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return DirectoryOf(buf);
}

int ReplaceFileContents(const std::string& path, const std::vector<uint8_t>& data) {
  return SafeWrite(path, FileEdit::WholeBytes(data), nullptr);
}

std::optional<int64_t> FindFirst(DosFile& file, std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr size_t kBlock = 64 * 1024;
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
    size_t keep = std::min(hay.size(), text.size() - 1);
    std::memmove(buf.data(), buf.data() + hay.size() - keep, keep);
    base += static_cast<int64_t>(hay.size() - keep);
    carried = keep;
  }
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t max_size) {
  DosFile f;
  if (f.Open(path, OpenMode::kRead) != 0) return std::nullopt;
  int64_t size = 0;
  if (f.Size(&size) != 0 || static_cast<uint64_t>(size) > max_size) return std::nullopt;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  size_t got = 0;
  if (f.Read(data.data(), data.size(), &got) != 0) return std::nullopt;
  data.resize(got);
  return data;
}

}  // namespace vxq::platform
