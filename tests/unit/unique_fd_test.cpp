#include "platform/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vxq::platform {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  int fds[2] = {-1, -1};
};

TEST(UniqueFd, ClosesOnceWhereverOwnershipEnds) {
  Pipe p;
  {
    UniqueFd a(p.fds[0]);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a.valid());  // a moved-from one holds none
    EXPECT_EQ(b.get(), p.fds[0]);
    UniqueFd c;
    c = std::move(b);
    EXPECT_TRUE(IsOpen(p.fds[0]));
    c = std::move(c);  // onto itself: still held, still open
    EXPECT_TRUE(IsOpen(p.fds[0]));
  }
  EXPECT_FALSE(IsOpen(p.fds[0]));

  UniqueFd w(p.fds[1]);
  const int kept = w.Release();
  EXPECT_FALSE(w.valid());
  EXPECT_TRUE(IsOpen(kept));
  w.Reset(kept);
  w.Reset();
  EXPECT_FALSE(IsOpen(kept));
}

TEST(UniqueFd, CloseSaysWhyItFailed) {
  Pipe p;
  UniqueFd r(p.fds[0]);
  EXPECT_EQ(r.Close(), 0);
  EXPECT_FALSE(IsOpen(p.fds[0]));
  EXPECT_EQ(r.Close(), 0);  // nothing held: nothing to fail

  UniqueFd w(p.fds[1]);
  ::close(p.fds[1]);  // closed behind its back
  EXPECT_EQ(w.Close(), EBADF);
  EXPECT_FALSE(w.valid());
}

}  // namespace
}  // namespace vxq::platform
