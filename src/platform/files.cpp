#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/signal_hold.h"

namespace vxq::platform {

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
  int flags = (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  if (!IsRegularFile(path)) {
    return IsDirectory(path) ? EISDIR : ENOENT;
  }
  fd_ = ::open(path.c_str(), flags);
  return fd_ < 0 ? errno : 0;
}

int DosFile::Create(const std::string& path) {
  Close();
  if (IsDirectory(path)) return EISDIR;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ < 0 ? errno : 0;
}

int DosFile::Read(void* dest, size_t count, size_t* got) {
  *got = 0;
  if (fd_ < 0) return EBADF;
  auto* p = static_cast<uint8_t*>(dest);
  while (*got < count) {
    ssize_t n = ::read(fd_, p + *got, count - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return 0;
}

int DosFile::ReadExact(void* dest, size_t count) {
  size_t got = 0;
  int rc = Read(dest, count, &got);
  if (rc != 0) return rc;
  return got == count ? 0 : kShortTransfer;
}

int DosFile::WriteExact(const void* src, size_t count) {
  if (fd_ < 0) return EBADF;
  const auto* p = static_cast<const uint8_t*>(src);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kShortTransfer;
    done += static_cast<size_t>(n);
  }
  return 0;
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
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) {
  std::string exact = JoinPath(dir, name);
  if (IsRegularFile(exact)) return exact;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      std::string candidate = JoinPath(dir, e->d_name);
      if (IsRegularFile(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  ::closedir(d);
  return found;
}

std::optional<std::string> ResolveDosName(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (IsRegularFile(path)) return path;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  return FindInDirectory(dir, name);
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

int ReplaceFileContents(const std::string& given, const std::vector<uint8_t>& data) {
  // A hang-up or SIGTERM never leaves the new content half-written beside the old file.
  SignalHold held;
  // A link keeps pointing at the file the reader uses: replace the file it names.
  std::string path = given;
  struct stat lst {};
  if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(given.c_str(), nullptr);
    if (real) {
      path = real;
      std::free(real);
    }
  }
  if (IsDirectory(path)) return EISDIR;
  // A read-only file stays as it is, as it would under DOS.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return EACCES;
  std::string dir = DirectoryOf(path);
  std::string base = path.substr(dir.empty() ? 0 : dir.size() + (dir == "/" ? 0 : 1));
  // The new file is created afresh beside the old one and never through a link: a leftover
  // of a store that was killed (or anything planted under its name) is removed first.
  std::string tmp = JoinPath(dir, "." + base + ".vxqnew");
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), kFlags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
    fd = ::open(tmp.c_str(), kFlags, 0600);
  if (fd < 0) return errno;
  // Keep the old file's owner, group and permission bits where there is one: run by the
  // administrator, the installer must not take a user's file away from the user.
  struct stat st {};
  mode_t mask = ::umask(0);
  ::umask(mask);
  const bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed) {
    // Either change may be refused to an ordinary user; the file is then theirs as before.
    int refused = ::fchown(fd, st.st_uid, static_cast<gid_t>(-1));
    refused |= ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    (void)refused;
  }
  ::fchmod(fd, existed ? (st.st_mode & 07777) : (0666 & ~mask));
  size_t done = 0;
  int rc = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = errno;
      break;
    }
    if (n == 0) {
      rc = kShortTransfer;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (::close(fd) != 0 && rc == 0) rc = errno;
  if (rc == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) rc = errno;
  if (rc != 0) {
    ::unlink(tmp.c_str());
    return rc;
  }
  // The rename itself reaches the disk only with its directory.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return 0;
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
