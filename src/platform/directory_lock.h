#pragma once
// One installer per reader directory: an advisory lock (flock) on the directory that
// holds the target executable. It lives on the directory, so the replacement of the files
// inside does not lose it, and the kernel drops it when its holder dies, so a killed run
// never blocks the next one.

#include <sys/types.h>

#include <string>

namespace vxq::platform {

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Release(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock on dir ("" is the current directory) without waiting. True when taken,
  // or when the directory cannot be opened to hold a lock at all (nothing to share then).
  // False when another process holds it; *holder is its process id, or 0 when unknown.
  bool Take(const std::string& dir, pid_t* holder);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vxq::platform
