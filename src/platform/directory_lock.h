#pragma once
// One installer per reader directory: an fcntl write lock (F_OFD_SETLK) on the lock file
// .vxqinst.lock in the directory that holds the target executable. The directory's owner
// creates the file, mode 0600, and no save ever replaces it, so the lock survives the
// replacement of the files beside it; nobody else can open it, so nobody who may only read
// the directory can hold a lock on it (a read lock would keep the write lock out) and block
// the owner. The kernel drops the lock when its holder dies, so a killed run never blocks
// the next one.
//
// Where the directory takes no new file, saves go in place and never replace the target,
// so the lock is then a write lock on the target itself; a read lock there (anyone who may
// read the target can take one) is no other run and does not stop this one.

#include <sys/types.h>

#include <string>

#include "platform/unique_fd.h"

namespace vxq::platform {

inline constexpr const char* kLockFileName = ".vxqinst.lock";

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Release(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock for target (a file in its directory) without waiting. True when taken,
  // or when there is nothing to share (the run cannot write there at all, or the file system
  // has no locks). False when another process holds it (*holder is its process id, or 0
  // when unknown) or when the lock file cannot be trusted (*refusal says why).
  bool Take(const std::string& target, pid_t* holder, std::string* refusal = nullptr);
  void Release();
  bool Held() const { return fd_.valid(); }
  // After a Take that holds the lock but could not write this process's id into the lock
  // file: that sentence, with its cause (another run is then told of a holder without its
  // id); else empty. The lock works all the same.
  const std::string& Notice() const { return notice_; }

 private:
  UniqueFd fd_;
  std::string notice_;
};

}  // namespace vxq::platform
