#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vxq::platform {

namespace {

// flock does not say who holds a lock; the kernel's lock table does: a line such as
// "1: FLOCK  ADVISORY  WRITE 4242 08:01:131 0 EOF" names the holder's process and the
// locked file's device (hexadecimal major:minor) and inode.
pid_t LockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  char want[64];
  std::snprintf(want, sizeof want, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream in(line);
    std::string number, kind, advisory, access, file;
    long pid = 0;
    if (!(in >> number >> kind)) continue;
    if (kind == "->") continue;  // a process waiting for the lock, not holding it
    if (!(in >> advisory >> access >> pid >> file)) continue;
    if (kind == "FLOCK" && file == want && pid != ::getpid()) return static_cast<pid_t>(pid);
  }
  return 0;
}

}  // namespace

bool DirectoryLock::Take(const std::string& dir, pid_t* holder) {
  Release();
  *holder = 0;
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      *holder = LockHolder(fd);
      ::close(fd);
      return false;
    }
    // A file system without locks: one run cannot see another there.
    ::close(fd);
    return true;
  }
  fd_ = fd;
  return true;
}

void DirectoryLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

}  // namespace vxq::platform
