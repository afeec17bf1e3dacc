#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace vxq::platform {

namespace {

// A write lock on the whole file, without waiting: 0, EAGAIN while another holds it, or
// the code of a file system that has no locks.
int WriteLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    if (errno == EINTR) continue;
    return errno == EACCES ? EAGAIN : errno;
  }
}

// Whether the lock in the way is a read lock.
bool HeldForReading(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
}

// The holder writes its process id into the lock file: open file description locks do not
// say whose they are.
pid_t HolderNamedIn(int fd) {
  char text[32] = {};
  size_t got = 0;
  if (ReadFully(fd, 0, text, sizeof text - 1, &got) != 0 || got == 0) return 0;
  long pid = 0;
  for (size_t i = 0; i < got && text[i] >= '0' && text[i] <= '9' && pid < 1L << 30; ++i)
    pid = pid * 10 + (text[i] - '0');
  return static_cast<pid_t>(pid);
}

// 0, or the errno that kept the id out of the file.
int NameSelf(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  // Not flushed: the name is read only while its writer holds the lock, and a crash ends
  // the lock with it; a flush here was the longest wait of the start.
  if (::ftruncate(fd, 0) != 0) return errno;
  return WriteFully(fd, 0, text.data(), text.size());
}

// The lock file, created by the directory's owner or opened as it stands: a regular file of
// that owner with one name, never through a link. -1 with *rc when the directory takes no
// new file (EACCES, EROFS) or the file cannot be trusted (a refusal code).
UniqueFd OpenLockFile(const WalkedPath& dir, const std::string& dir_name, int* rc,
                      std::string* refusal) {
  const std::string shown = JoinPath(dir_name, kLockFileName);
  UniqueFd fd(::openat(dir.dir.get(), kLockFileName,
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (fd.valid()) {
    // The owner's alone, whatever the umask: anyone who could open it at all could hold a
    // read lock on it, and a read lock keeps the owner's write lock out.
    ::fchmod(fd.get(), 0600);
    return fd;
  }
  if (errno != EEXIST) {
    *rc = errno;
    return fd;
  }
  UniqueFd found(::openat(dir.dir.get(), kLockFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!found.valid() || ::fstat(found.get(), &st) != 0) {
    *rc = errno;
    return fd;
  }
  std::string why;
  if (!S_ISREG(st.st_mode))
    why = shown + " is " + FileTypeName(st.st_mode) + ", not the lock file";
  else if (st.st_uid != dir.dir_st.st_uid)
    why = shown + " belongs to " + OwnerName(st.st_uid) + ", not to the directory's owner " +
          OwnerName(dir.dir_st.st_uid);
  else if (st.st_nlink != 1)
    why = shown + " has " + std::to_string(st.st_nlink) + " names";
  if (!why.empty()) {
    if (refusal) *refusal = why + "; remove it and start again";
    *rc = kUnsafeOwner;
    return fd;
  }
  fd.Reset(Reopen(found.get(), O_RDWR));
  if (!fd.valid()) *rc = errno;
  return fd;
}

}  // namespace

bool DirectoryLock::Take(const std::string& target, pid_t* holder, std::string* refusal) {
  Release();
  notice_.clear();
  *holder = 0;
  const std::string dir_name = DirectoryOf(target);
  WalkedPath dir;
  if (WalkPath(dir_name.empty() ? "." : dir_name, &dir) != 0 || !dir.leaf.empty()) return true;
  UniqueFd fd;
  int rc = 0;
  bool own_file = true;
  {
    OwnerIdentity as_owner(dir.dir_st.st_uid);
    if (as_owner.error()) {
      if (refusal) *refusal = FileMessage("No lock on " + dir_name, kIdentityFailed, dir_name);
      return false;
    }
    fd = OpenLockFile(dir, dir_name, &rc, refusal);
  }
  if (!fd.valid() && rc == kUnsafeOwner) return false;
  if (!fd.valid()) {
    // No new file here: saves go in place and the target itself stays, so it takes the lock.
    WalkedPath file;
    const size_t slash = target.rfind('/');
    const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    if (WalkFrom(dir, leaf, &file) != 0 || CheckWalkedFile(file, target, true) != 0) return true;
    OwnerIdentity as_owner(file);
    int opened = -1;
    if (as_owner.error() || OpenWalkedFile(file, target, O_RDWR, &opened) != 0) return true;
    fd.Reset(opened);
    own_file = false;
  }
  rc = WriteLock(fd.get());
  // Anyone who may read the target can hold a read lock on it; no VXQINST takes one, so
  // it is nobody's run.
  if (rc == EAGAIN && !own_file && HeldForReading(fd.get())) return true;
  if (rc == EAGAIN) {
    *holder = own_file ? HolderNamedIn(fd.get()) : 0;
    return false;
  }
  if (rc != 0) return true;  // a file system without locks: one run cannot see another there
  if (own_file) {
    const std::string shown = JoinPath(dir_name, kLockFileName);
    if (const int named = NameSelf(fd.get()))
      notice_ =
          FileFailure{named, shown, "The process id of this run could not be written into " + shown}
              .Sentence();
  }
  fd_ = std::move(fd);
  return true;
}

void DirectoryLock::Release() {
  fd_.Reset();  // closing the last descriptor drops the lock
}

}  // namespace vxq::platform
