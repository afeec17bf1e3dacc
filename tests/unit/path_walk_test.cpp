// The path walk over one small tree: which paths it reaches, where it lands, and which it
// refuses with which cause. Ownership cases need root to give files away.
#include "platform/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "fixtures/reader_dir.h"
#include "platform/files.h"

namespace vxq::platform {
namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

constexpr uid_t kUser = 61001;
constexpr uid_t kOther = 61002;

void Link(const std::string& target, const std::string& at, uid_t owner = 0) {
  fs::create_symlink(target, at);
  ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

void File(const std::string& at, uid_t owner = 0) {
  fixtures::WriteFile(at, {'x'});
  ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

// root/
//   a/f                 root's file
//   rel -> a/f          up  -> a/../a/f    abs -> <root>/a/f    loop1 <-> loop2
//   chain0 -> chain1 -> ... -> chain40 -> a/f     dangling -> nothing
//   proc -> /proc/self/cwd
//   u/ (kUser)  own (kUser)  rel -> own   abs -> <root>/u/own   out -> ../a/f
//               rootfile (root)   o/ (kOther)   missing-dir/ (none)
class WalkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root / "a");
    File(root / "a/f");
    Link("a/f", root / "rel");
    Link("a/../a/f", root / "up");
    Link(root / "a/f", root / "abs");
    Link("loop2", root / "loop1");
    Link("loop1", root / "loop2");
    for (int i = 0; i < 41; ++i)
      Link(i == 40 ? "a/f" : "chain" + std::to_string(i + 1), root / ("chain" + std::to_string(i)));
    Link("nothing", root / "dangling");
    Link("/proc/self/cwd", root / "proc");
    if (::geteuid() != 0) return;
    fs::create_directory(root / "u");
    ASSERT_EQ(::chown((root / "u").c_str(), kUser, kUser), 0);
    File(root / "u/own", kUser);
    Link("own", root / "u/rel", kUser);
    Link(root / "u/own", root / "u/abs", kUser);
    Link("../a/f", root / "u/out", kUser);
    File(root / "u/rootfile");
    fs::create_directory(root / "u/o");
    ASSERT_EQ(::chown((root / "u/o").c_str(), kOther, kOther), 0);
  }
  TempDir root;
};

TEST_F(WalkTree, ReachesWhatItMayAndRefusesTheRestWithItsCause) {
  struct Case {
    std::string path;
    int rc;
    std::string leaf;   // where it lands (rc 0): the leaf name; "" for a directory
    bool exists;        // the leaf is there
    bool through_link;  // the last component was a link
    std::string cause;  // rc != 0: part of the refusal's sentence
    bool needs_root;
  } cases[] = {
      {root / "a/f", 0, "f", true, false, "", false},
      {root / "a/./f", 0, "f", true, false, "", false},
      {root / "a/../a/f", 0, "f", true, false, "", false},
      {root / "a", 0, "", false, false, "", false},
      {root / "a/new", 0, "new", false, false, "", false},
      {root / "rel", 0, "f", true, true, "", false},
      {root / "up", 0, "f", true, true, "", false},
      {root / "abs", 0, "f", true, true, "", false},
      {root / "dangling", 0, "nothing", false, true, "", false},
      {root / "loop1", ELOOP, "", false, false, "", false},
      {root / "chain0", ELOOP, "", false, false, "", false},
      {root / "chain1", 0, "f", true, true, "", false},
      {root / "a/f/g", ENOTDIR, "", false, false, "", false},
      {root / "none/f", ENOENT, "", false, false, "", false},
      {"/proc/self/fd/0", kLinkRefused, "", false, false, "a link of the process file system",
       false},
      {root / "proc/x", kLinkRefused, "", false, false, "a link of the process file system", false},
      // A user's directory and links keep to that user's files.
      {root / "u/own", 0, "own", true, false, "", true},
      {root / "u/rel", 0, "own", true, true, "", true},
      {root / "u/abs", kLinkRefused, "", false, false,
       "a link to " + root / "u/own" +
           "; the link belongs to user 61001, and a link of one user "
           "may not lead by an absolute name through root's /",
       true},
      {root / "u/out", kLinkRefused, "", false, false,
       "a link to ../a/f; the link belongs to user 61001 and " + root / "u/.." + " to root", true},
      {root / "u/rootfile", kUnsafeOwner, "", false, false,
       root / "u" + " belongs to user 61001 and " + root / "u/rootfile" + " in it to root", true},
      {root / "u/o/x", kUnsafeOwner, "", false, false, "in it to user 61002", true},
      {root / "u/../a/f", kUnsafeOwner, "", false, false, "and the directory above it to root",
       true},
  };
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    SCOPED_TRACE(c.path);
    WalkedPath w;
    NoteRefusal(0, "", "");
    EXPECT_EQ(WalkPath(c.path, &w), c.rc);
    if (c.rc == 0) {
      EXPECT_TRUE(w.dir.valid());
      EXPECT_EQ(w.leaf, c.leaf);
      EXPECT_EQ(w.exists(), c.exists);
      EXPECT_EQ(w.through_link, c.through_link);
    }
    if (!c.cause.empty()) {
      EXPECT_EQ(LastRefusal().path, c.path);
      EXPECT_NE(LastRefusal().cause.find(c.cause), std::string::npos) << LastRefusal().cause;
    }
  }
}

// The walk lands in the directory the link led to, and its descriptor is that directory
// even after the name on the way is swapped.
TEST_F(WalkTree, TheWalkedDirectoryStaysWhatWasWalked) {
  WalkedPath w;
  ASSERT_EQ(WalkPath(root / "rel", &w), 0);
  struct stat a {};
  ASSERT_EQ(::stat((root / "a").c_str(), &a), 0);
  EXPECT_EQ(w.dir_st.st_ino, a.st_ino);
  fs::rename(root / "a", root / "moved");
  fs::create_directory(root / "a");
  struct stat now {};
  ASSERT_EQ(::fstatat(w.dir.get(), "f", &now, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(S_ISREG(now.st_mode));
  int fd = Reopen(w.file.get(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char c = 0;
  EXPECT_EQ(::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  ::close(fd);
}

// The listing gives every name once, stops where the caller says, and closes what it took.
TEST_F(WalkTree, ForEachNameListsTheDirectoryAndStopsWhenAsked) {
  WalkedPath w;
  ASSERT_EQ(WalkPath(root.path(), &w), 0);
  auto listing = [&] { return UniqueFd(Reopen(w.dir.get(), O_RDONLY | O_DIRECTORY)); };
  std::multiset<std::string> names;
  ASSERT_EQ(ForEachName(listing(),
                        [&](const char* name) {
                          names.insert(name);
                          return true;
                        }),
            0);
  for (const char* want : {".", "..", "a", "rel", "chain40", "dangling"})
    EXPECT_EQ(names.count(want), 1u) << want;
  EXPECT_EQ(names.size(), static_cast<size_t>(std::distance(fs::directory_iterator(root.path()),
                                                            fs::directory_iterator{})) +
                              2);

  int visited = 0;
  UniqueFd taken = listing();
  const int fd = taken.get();
  ASSERT_EQ(ForEachName(std::move(taken), [&](const char*) { return ++visited < 2; }), 0);
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the listing's descriptor stayed open";

  // A listing that cannot begin says why and visits nothing.
  visited = 0;
  UniqueFd file(::open((root / "a/f").c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(ForEachName(std::move(file), [&](const char*) { return ++visited, true; }), ENOTDIR);
  EXPECT_EQ(ForEachName(UniqueFd(), [&](const char*) { return ++visited, true; }), EBADF);
  EXPECT_EQ(visited, 0);
}

TEST(SharedDirectory, OthersOrAGroupWithOthersMayWrite) {
  struct Case {
    mode_t mode;
    gid_t gid;
    bool shared;
  } cases[] = {
      {0755, 0, false},
      {01777, 0, true},
      {0757, 0, true},
      {02775, 61001, true},  // a group of others (no account to say it is root's alone)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    struct stat st {};
    st.st_mode = S_IFDIR | c.mode;
    st.st_uid = 0;
    st.st_gid = c.gid;
    EXPECT_EQ(SharedDirectory(st), c.shared);
  }
}

}  // namespace
}  // namespace vxq::platform
