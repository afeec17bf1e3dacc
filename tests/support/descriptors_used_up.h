#pragma once
// For its lifetime the process can open no more files (EMFILE), as under a small `ulimit -n`
// once the program's own files are open: the soft limit is lowered to just above the highest
// descriptor in use and every free one below it is taken. Both are given back at the end.
//
// UBSan checks a call on a polymorphic object through a pipe the first time a call site meets
// a type; without descriptors that check fails on its own. Run the code once with descriptors
// free (Warmed below) so the checks are done and remembered before they run out.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/fatal.h"

namespace vxq::testing {

class DescriptorsUsedUp {
 public:
  DescriptorsUsedUp() {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    // Standard input may be closed under a test runner: the copies are of a file of our own.
    const int base = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (base < 0) return;
    taken_.push_back(base);
    int highest = 2;
    if (DIR* d = ::opendir("/proc/self/fd")) {
      while (dirent* e = ::readdir(d)) highest = std::max(highest, std::atoi(e->d_name));
      ::closedir(d);
    }
    struct rlimit low = old_;
    low.rlim_cur = static_cast<rlim_t>(highest + 1);
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::dup(base)) >= 0;) taken_.push_back(fd);
  }
  ~DescriptorsUsedUp() {
    for (int fd : taken_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old_);
  }
  DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
  DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

 private:
  struct rlimit old_ {};
  std::vector<int> taken_;
};

// body once as it is, then with every descriptor used up; the second result. A fatal end is
// met once too, since the second run may end that way where the first did not.
template <typename Body>
auto Warmed(const Body& body) {
  body();
  try {
    platform::Fatal("");
  } catch (const platform::FatalExit&) {
  }
  DescriptorsUsedUp used_up;
  return body();
}

}  // namespace vxq::testing
