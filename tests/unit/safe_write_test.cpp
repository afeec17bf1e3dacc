// The one safe write: what the new file holds, what stands beside it afterwards, and what it
// refuses (links, devices, read-only files, a file changed underneath).
#include "platform/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/directory_lock.h"

namespace vxq::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

size_t Entries(const std::string& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

FileIdentity IdentityAt(const std::string& path) {
  DosFile f;
  FileIdentity id{};
  EXPECT_EQ(f.Open(path, OpenMode::kRead), 0);
  EXPECT_EQ(f.Identity(&id), 0);
  return id;
}

// The new content of a file of 200000 bytes (more than three copy blocks) for each kind of
// description, against the same bytes made by hand.
TEST(SafeWrite, NewContentIsTheDescribedOne) {
  const Bytes old = fixtures::Filler(200000, 3);
  struct Case {
    const char* name;
    FileEdit edit;
    Bytes expect;
  };
  auto with = [&](std::function<void(Bytes&)> change) {
    Bytes b = old;
    change(b);
    return b;
  };
  std::vector<Case> cases;
  cases.push_back({"patches across block seams",
                   FileEdit::OfOldFile().Put(65530, Bytes(20, 0xAA)).Put(131072, Bytes(3, 0xBB)),
                   with([](Bytes& b) {
                     std::fill_n(b.begin() + 65530, 20, 0xAA);
                     std::fill_n(b.begin() + 131072, 3, 0xBB);
                   })});
  cases.push_back({"cut, then a tail",
                   FileEdit::OfOldFile().Resize(93 * 5 + 40).Append(Bytes(93, 0xCC)),
                   with([](Bytes& b) {
                     b.resize(93 * 5 + 40);
                     b.insert(b.end(), 93, 0xCC);
                   })});
  cases.push_back({"a patch beyond the end leaves zeros between",
                   FileEdit::OfOldFile().Put(200010, Bytes{1, 2}), with([](Bytes& b) {
                     b.resize(200010, 0);
                     b.insert(b.end(), {1, 2});
                   })});
  cases.push_back({"whole new bytes", FileEdit::WholeBytes(Bytes(905, 0x11)), Bytes(905, 0x11)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "F", old);
    ASSERT_EQ(::chmod((dir / "F").c_str(), 0640), 0);
    WriteSession session;
    WriteReport report;
    ASSERT_EQ(SafeWrite(dir / "F", c.edit, &session, &report), 0);
    EXPECT_EQ(ReadFile(dir / "F"), c.expect);
    EXPECT_FALSE(report.in_place);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "F").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The old file is the backup and the first copy, and nothing else was left.
    EXPECT_EQ(report.backup, dir / "F.bak");
    EXPECT_EQ(ReadFile(dir / "F.bak"), old);
    EXPECT_EQ(report.first_copy, dir / "F.vxqinst-first");
    EXPECT_EQ(ReadFile(dir / "F.vxqinst-first"), old);
    EXPECT_EQ(Entries(dir.path()), 3u);
  }
}

TEST(SafeWrite, OnlyTheFirstWriteOfARunKeepsABackup) {
  TempDir dir;
  WriteFile(dir / "VXMAIN.CFG", Bytes(905, 1));
  WriteFile(dir / "VXMAIN.CFG.bak", Bytes(10, 9));  // from an earlier run: replaced
  WriteSession run;
  ASSERT_EQ(SafeWrite(dir / "VXMAIN.CFG", FileEdit::WholeBytes(Bytes(905, 2)), &run), 0);
  {
    fixtures::ScopedCwd cwd(dir.path());  // the same file under another name
    ASSERT_EQ(SafeWrite("VXMAIN.CFG", FileEdit::WholeBytes(Bytes(905, 3)), &run), 0);
  }
  EXPECT_EQ(ReadFile(dir / "VXMAIN.CFG"), Bytes(905, 3));
  EXPECT_EQ(ReadFile(dir / "VXMAIN.CFG.bak"), Bytes(905, 1));
  // A new file has nothing to keep.
  ASSERT_EQ(SafeWrite(dir / "NEW", FileEdit::WholeBytes(Bytes(4, 4)), &run), 0);
  EXPECT_FALSE(fs::exists(dir / "NEW.bak"));
  // The next run keeps the file as it found it.
  WriteSession next;
  ASSERT_EQ(SafeWrite(dir / "VXMAIN.CFG", FileEdit::WholeBytes(Bytes(905, 5)), &next), 0);
  EXPECT_EQ(ReadFile(dir / "VXMAIN.CFG.bak"), Bytes(905, 3));
}

TEST(SafeWrite, HolesOfASparseFileStayHoles) {
  TempDir dir;
  const std::string f = dir / "VXEXTED.CFG";
  WriteFile(f, Bytes(269, 7));
  ASSERT_EQ(::truncate(f.c_str(), 64 << 20), 0);  // 64 MiB, nearly all hole
  ASSERT_EQ(SafeWrite(f, FileEdit::OfOldFile().Put(0, Bytes(269, 8)), nullptr), 0);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 64 << 20);
  EXPECT_LT(st.st_blocks * 512, 1 << 20);
  Bytes head(300);
  DosFile file;
  ASSERT_EQ(file.Open(f, OpenMode::kRead), 0);
  ASSERT_EQ(file.ReadExact(head.data(), head.size()), 0);
  Bytes expect(269, 8);
  expect.resize(300, 0);
  EXPECT_EQ(head, expect);
}

// A sparse file with stretches of data between its holes, changed in a stretch, in a hole
// and across the seam of the two: every byte is the described one, and the holes the
// change does not meet stay holes.
TEST(SafeWrite, DataBetweenHolesIsKeptAndTheHolesStay) {
  constexpr int64_t kSize = int64_t{8} << 20;
  const std::pair<int64_t, Bytes> stretches[] = {
      {0, fixtures::Filler(100000, 5)},
      {int64_t{3} << 20, fixtures::Filler(70000, 6)},
      {kSize - 30000, fixtures::Filler(30000, 7)},
  };
  struct Case {
    const char* name;
    int64_t at;
    size_t length;
  } cases[] = {
      {"in the middle stretch", (int64_t{3} << 20) + 40000, 300},
      {"in a hole", int64_t{6} << 20, 5},
      {"across the seam of a hole and a stretch", (int64_t{3} << 20) - 10, 20},
      {"across the seam of a stretch and a hole", 99990, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string f = dir / "VX.EXE";
    Bytes expect(static_cast<size_t>(kSize), 0);
    {
      int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      for (const auto& [at, bytes] : stretches) {
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), expect.begin() + at);
      }
      ASSERT_EQ(::ftruncate(fd, kSize), 0);
      ::close(fd);
    }
    const Bytes patch(c.length, 0xEE);
    std::copy(patch.begin(), patch.end(), expect.begin() + c.at);
    ASSERT_EQ(SafeWrite(f, FileEdit::OfOldFile().Put(c.at, patch), nullptr), 0);
    EXPECT_TRUE(ReadFile(f) == expect);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
  }
}

// Refusals leave every file as it was and no new file behind.
TEST(SafeWrite, RefusesWhatItMayNotWrite) {
  struct Case {
    const char* name;
    std::function<void(TempDir&)> plant;
    FileEdit edit;
    int code;
  };
  std::vector<Case> cases = {
      {"a directory of that name", [](TempDir& d) { fs::create_directory(d / "F"); },
       FileEdit::WholeBytes(Bytes(3, 1)), EISDIR},
      {"a FIFO of that name", [](TempDir& d) { ASSERT_EQ(::mkfifo((d / "F").c_str(), 0666), 0); },
       FileEdit::WholeBytes(Bytes(3, 1)), kNotRegular},
      {"a read-only file, whoever runs",
       [](TempDir& d) {
         WriteFile(d / "F", Bytes(5, 5));
         ::chmod((d / "F").c_str(), 0444);
       },
       FileEdit::WholeBytes(Bytes(3, 1)), kReadOnly},
      {"a dangling link: never created through",
       [](TempDir& d) { fs::create_symlink(d / "elsewhere", d / "F"); },
       FileEdit::WholeBytes(Bytes(3, 1)), kLinkRefused},
      {"a link to a device", [](TempDir& d) { fs::create_symlink("/dev/null", d / "F"); },
       FileEdit::WholeBytes(Bytes(3, 1)), kLinkRefused},
      {"the old file is gone", [](TempDir&) {}, FileEdit::OfOldFile().Put(0, Bytes{1}), ENOENT},
      {"the identification string moved",
       [](TempDir& d) {
         WriteFile(d / "F", Bytes{'x', 'I', 'D', 0, 0});
       },
       FileEdit::OfOldFile().Put(3, Bytes{9, 9}).Expect(0, Bytes{'I', 'D'}), kChanged},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.plant(dir);
    size_t before = Entries(dir.path());
    EXPECT_EQ(SafeWrite(dir / "F", c.edit, nullptr), c.code);
    EXPECT_EQ(Entries(dir.path()), before);
    if (fs::is_regular_file(dir / "F") && !fs::is_symlink(dir / "F")) {
      EXPECT_NE(ReadFile(dir / "F"), Bytes(3, 1));
    }
  }
}

TEST(SafeWrite, AFileReplacedUnderneathIsNotWrittenButOurOwnReplacementIsOurs) {
  TempDir dir;
  const std::string f = dir / "VX.EXE";
  WriteFile(f, Bytes(100, 1));
  const FileIdentity opened = IdentityAt(f);
  WriteSession run;
  // Our own write replaces the file: the holder of the old identity may still write.
  ASSERT_EQ(SafeWrite(f, FileEdit::OfOldFile().Put(10, Bytes{2}).ExpectIdentity(opened), &run), 0);
  ASSERT_EQ(SafeWrite(f, FileEdit::OfOldFile().Put(20, Bytes{3}).ExpectIdentity(opened), &run), 0);
  Bytes expect(100, 1);
  expect[10] = 2;
  expect[20] = 3;
  EXPECT_EQ(ReadFile(f), expect);
  // Another program renames a file over it: the identity no longer leads to it.
  WriteFile(dir / "other", Bytes(100, 4));
  fs::rename(dir / "other", f);
  EXPECT_EQ(SafeWrite(f, FileEdit::OfOldFile().Put(30, Bytes{5}).ExpectIdentity(opened), &run),
            kChanged);
  EXPECT_EQ(ReadFile(f), Bytes(100, 4));
  // Bytes inserted in place change the size.
  const FileIdentity now = IdentityAt(f);
  {
    Bytes grown(200, 6);
    WriteFile(f, grown);  // the same inode, rewritten longer
  }
  EXPECT_EQ(SafeWrite(f, FileEdit::OfOldFile().Put(0, Bytes{7}).ExpectIdentity(now), &run),
            kChanged);
}

TEST(SafeWrite, ALinkOfOneselfIsFollowedAndStays) {
  TempDir dir;
  fs::create_directory(dir / "real");
  WriteFile(dir / "real/VX.HLP", Bytes(50, 1));
  fs::create_symlink("real/VX.HLP", dir / "VX.HLP");
  WriteSession run;
  ASSERT_EQ(SafeWrite(dir / "VX.HLP", FileEdit::OfOldFile().Put(5, Bytes{9}), &run), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "VX.HLP"));
  Bytes expect(50, 1);
  expect[5] = 9;
  EXPECT_EQ(ReadFile(dir / "real/VX.HLP"), expect);
  EXPECT_EQ(ReadFile(dir / "real/VX.HLP.bak"), Bytes(50, 1));
}

TEST(SafeWrite, LeftoversOfAKilledRunAreRemovedOthersAreNot) {
  TempDir dir;
  WriteFile(dir / "VXMAIN.CFG", Bytes(905, 1));
  // A process that has ended: its pid is free.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string left = "." + std::string("VXMAIN.CFG.") + std::to_string(dead) + "-1-0.vxqnew";
  const std::string live = ".VXMAIN.CFG." + std::to_string(::getppid()) + "-1-0.vxqnew";
  WriteFile(dir / left, Bytes(3, 0));
  WriteFile(dir / live, Bytes(3, 0));
  EXPECT_TRUE(IsScratchName(left));
  EXPECT_FALSE(IsScratchName("VXMAIN.CFG"));
  ASSERT_EQ(SafeWrite(dir / "VXMAIN.CFG", FileEdit::WholeBytes(Bytes(905, 2)), nullptr), 0);
  EXPECT_FALSE(fs::exists(dir / left));
  EXPECT_TRUE(fs::exists(dir / live));
}

TEST(SafeWrite, StampsTodayWithTheTimeOfDayItWasGiven) {
  TempDir dir;
  WriteFile(dir / "VX.EXE", Bytes(100, 1));
  const uint32_t old_stamp = ToDosStamp(fixtures::OldTime());
  const uint32_t today = ToDosStamp(std::time(nullptr)) & 0xFFFF0000u;
  ASSERT_EQ(
      SafeWrite(dir / "VX.EXE",
                FileEdit::OfOldFile().Put(1, Bytes{2}).StampTodayWithTimeOf(old_stamp), nullptr),
      0);
  DosFile f;
  ASSERT_EQ(f.Open(dir / "VX.EXE", OpenMode::kRead), 0);
  uint32_t stamp = 0;
  ASSERT_EQ(f.GetStamp(&stamp), 0);
  EXPECT_EQ(stamp, today | (old_stamp & 0xFFFF));
}

// Where the directory takes no new file the bytes go in place: no backup (said once), and
// a write that fails part-way puts the old bytes and length back.
TEST(SafeWrite, InPlaceWhereTheDirectoryTakesNoNewFile) {
  TempDir dir;
  const std::string f = dir / "VXCOLORS.LIB";
  WriteFile(f, Bytes(186, 1));
  ::chmod(f.c_str(), 0666);
  fixtures::OpenToAll(dir.path());
  ::chmod(dir.path().c_str(), 0555);
  int rc = fixtures::RunUnprivileged([&]() -> int {
    WriteSession run;
    WriteReport report;
    FileEdit append = FileEdit::OfOldFile();
    append.Resize(186).Append(Bytes(93, 2));
    if (SafeWrite(f, append, &run, &report) != 0) return 1;
    if (!report.in_place || !report.backup.empty()) return 2;
    std::optional<std::string> notice = run.TakeNotice();
    if (!notice || notice->find(f) == std::string::npos) return 3;
    if (SafeWrite(f, FileEdit::OfOldFile().Put(0, Bytes{3}), &run) != 0) return 4;
    if (run.TakeNotice()) return 5;  // once a run
    // Past a size limit: the append fails and the file is as it was.
    fixtures::LimitFileSize(300);
    FileEdit big = FileEdit::OfOldFile();
    big.Put(1, Bytes{4}).Append(Bytes(93, 5));
    if (SafeWrite(f, big, &run) == 0) return 6;
    return 0;
  });
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_GE(rc, 0) << "no unprivileged child";
  EXPECT_EQ(rc, 0);
  Bytes expect(186, 1);
  expect[0] = 3;
  expect.insert(expect.end(), 93, 2);
  EXPECT_EQ(ReadFile(f), expect);
  EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(FileMessage, NamesTheCauseAfterTheSentence) {
  TempDir dir;
  fs::create_symlink("/etc/shadow", dir / "VXMAIN.CFG");
  const std::string cfg = dir / "VXMAIN.CFG";
  NoteRefusal(kUnsafeOwner, "/r/VX.EXE", "/r belongs to user 61001 and /r/VX.EXE in it to root");
  struct Case {
    std::string message;
    int code;
    std::string path, shown;
  } cases[] = {
      // A link without a refusal noted for it names its target.
      {"Error writing " + cfg + " file", kLinkRefused, cfg,
       "Error writing " + cfg + " file: a link to /etc/shadow"},
      {"Error writing to EXE file", kChanged, "/r/VX.EXE",
       "/r/VX.EXE was changed by another program"},
      {"Unable to open VX.EXE", kUnsafeOwner, "/r/VX.EXE",
       "Unable to open VX.EXE: /r belongs to user 61001 and /r/VX.EXE in it to root"},
      // A refusal noted for another path is not this one's cause.
      {"Unable to open VX.EXE", kUnsafeOwner, "/s/VX.EXE",
       "Unable to open VX.EXE: it belongs to another user than its directory"},
      // A read-only file's sentence depends on what was being done: the caller says it.
      {"Error reading " + cfg, kReadOnly, cfg, "Error reading " + cfg},
      {"Error reading X", kShortTransfer, "X", "Error reading X"},
      {"Error reading X", EMFILE, "X", std::string("Error reading X: ") + std::strerror(EMFILE)},
      {"Error reading X", ENOENT, "X", std::string("Error reading X: ") + std::strerror(ENOENT)},
      // "not found" already says what ENOENT would; never what EMFILE is.
      {"X not found", ENOENT, "X", "X not found"},
      {"X not found", ENFILE, "X", std::string("X not found: ") + std::strerror(ENFILE)},
      {"Error reading X", 0, "X", "Error reading X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(FileMessage(c.message, c.code, c.path), c.shown);
  }
}

// As root on a directory that user 65534 owns: everything happens as that user would do it.
class AsDirectoryOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    ::chown(user.path().c_str(), 65534, 65534);
    ::chmod(user.path().c_str(), 0755);
    ::chmod(root_only.path().c_str(), 0700);
    WriteFile(root_only / "secret", Bytes(40, 's'));
    ::chmod((root_only / "secret").c_str(), 0600);
  }
  TempDir user, root_only;
};

TEST_F(AsDirectoryOwner, LinksOutOfReachAreRefusedForReadingAndWriting) {
  struct Case {
    const char* name;
    std::string target;
  } cases[] = {
      {"a root-only file", root_only / "secret"},
      {"a dangling link into a root-only directory", root_only / "missing"},
      {"a device", "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = user / "VXMAIN.CFG";
    fs::remove(link);
    fs::create_symlink(c.target, link);
    ::lchown(link.c_str(), 65534, 65534);
    EXPECT_EQ(SafeWrite(link, FileEdit::WholeBytes(Bytes(905, 1)), nullptr), kLinkRefused);
    EXPECT_EQ(CheckWritable(link), kLinkRefused);
    DosFile f;
    EXPECT_EQ(f.Open(link, OpenMode::kRead), kLinkRefused);
    EXPECT_EQ(Entries(user.path()), 1u);
  }
  EXPECT_EQ(ReadFile(root_only / "secret"), Bytes(40, 's'));
  EXPECT_FALSE(fs::exists(root_only / "missing"));
}

TEST_F(AsDirectoryOwner, NewFilesAndBackupsBelongToTheOwner) {
  WriteFile(user / "VXEXTED.CFG", Bytes(269, 1));
  ::chown((user / "VXEXTED.CFG").c_str(), 65534, 65534);
  WriteSession run;
  ASSERT_EQ(SafeWrite(user / "VXMAIN.CFG", FileEdit::WholeBytes(Bytes(905, 1)), &run), 0);
  ASSERT_EQ(SafeWrite(user / "VXEXTED.CFG", FileEdit::OfOldFile().Put(0, Bytes{2}), &run), 0);
  for (const char* name : {"VXMAIN.CFG", "VXEXTED.CFG", "VXEXTED.CFG.bak"}) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(::stat((user / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
  }
  // A file of root's in the user's directory is not the user's to change.
  WriteFile(user / "VX.HLP", Bytes(10, 1));
  ::chmod((user / "VX.HLP").c_str(), 0644);
  EXPECT_EQ(SafeWrite(user / "VX.HLP", FileEdit::OfOldFile().Put(0, Bytes{2}), &run), kUnsafeOwner);
  EXPECT_EQ(ReadFile(user / "VX.HLP"), Bytes(10, 1));
  // The identity is given back afterwards: root's own directory is root's again.
  EXPECT_EQ(SafeWrite(root_only / "secret", FileEdit::OfOldFile().Put(0, Bytes{'t'}), nullptr), 0);
}

// In a directory that everybody may write to (like /tmp), a user's entry is the user's.
TEST_F(AsDirectoryOwner, InAStickySharedDirectoryEachFileIsItsOwners) {
  TempDir shared;
  ::chmod(shared.path().c_str(), 01777);
  fs::create_symlink(root_only / "secret", shared / "VXMAIN.CFG");
  ::lchown((shared / "VXMAIN.CFG").c_str(), 65534, 65534);
  EXPECT_NE(SafeWrite(shared / "VXMAIN.CFG", FileEdit::WholeBytes(Bytes(905, 1)), nullptr), 0);
  EXPECT_EQ(ReadFile(root_only / "secret"), Bytes(40, 's'));
  WriteFile(shared / "VXEXTED.CFG", Bytes(269, 1));
  ::chown((shared / "VXEXTED.CFG").c_str(), 65534, 65534);
  ASSERT_EQ(SafeWrite(shared / "VXEXTED.CFG", FileEdit::OfOldFile().Put(0, Bytes{2}), nullptr), 0);
  struct stat st {};
  ASSERT_EQ(::stat((shared / "VXEXTED.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

TEST(DirectoryLock, ASecondHolderIsToldTheFirstOnesProcess) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t first = ::fork();
  if (first == 0) {
    DirectoryLock lock;
    pid_t holder = 0;
    char ok = lock.Take(dir / "VX.EXE", &holder) ? 1 : 0;
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  DirectoryLock second;
  pid_t holder = 0;
  EXPECT_FALSE(second.Take(dir / "VX.EXE", &holder));
  EXPECT_EQ(holder, first);
  // A killed holder blocks nobody.
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  EXPECT_TRUE(second.Take(dir / "VX.EXE", &holder));
  EXPECT_TRUE(second.Held());
  ::close(ready[0]);
  ::close(ready[1]);
}

// The lock holds also when its process id cannot be written into the lock file (here the
// file size limit refuses the write); the holder is told why, and a second taker is told of
// a holder without an id rather than of a wrong one.
TEST(DirectoryLock, AnIdThatCannotBeWrittenIsToldAndTheLockStillHolds) {
  struct Case {
    const char* name;
    long size_limit;  // -1: none
    bool named;       // the second taker learns the holder's process id
    std::string notice;
  } cases[] = {
      {"id written", -1, true, ""},
      {"id refused", 0, false,
       "The process id of this run could not be written into {dir}/.vxqinst.lock: " +
           std::string(std::strerror(EFBIG))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string notice = c.notice;
    if (const size_t at = notice.find("{dir}"); at != std::string::npos)
      notice.replace(at, 5, dir.path());
    EXPECT_EQ(fixtures::RunInChild([&] {
                if (c.size_limit >= 0) fixtures::LimitFileSize(c.size_limit);
                DirectoryLock lock;
                pid_t holder = 0;
                if (!lock.Take(dir / "VX.EXE", &holder) || !lock.Held()) return 2;
                if (lock.Notice() != notice) return 3;
                // Another open of the lock file is another holder, in this process as well.
                DirectoryLock second;
                if (second.Take(dir / "VX.EXE", &holder)) return 4;
                if (holder != (c.named ? ::getpid() : 0)) return 5;
                return 0;
              }),
              0);
  }
}

// A directory that takes no new file gets no lock file: saves there go in place, so VX.EXE
// itself carries the lock, and a read lock on it (anyone who may read it) is nobody's run.
TEST(DirectoryLock, WhereNoFileCanBeMadeVxExeCarriesTheLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  TempDir dir;
  WriteFile(dir / "VX.EXE", Bytes(10, 1));
  ASSERT_EQ(::chown((dir / "VX.EXE").c_str(), 61001, 61001), 0);
  ASSERT_EQ(::chown(dir.path().c_str(), 61001, 61001), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  int reader = ::open((dir / "VX.EXE").c_str(), O_RDONLY);
  struct flock read_lock {};
  read_lock.l_type = F_RDLCK;
  ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &read_lock), 0);
  DirectoryLock first;
  pid_t holder = 0;
  EXPECT_TRUE(first.Take(dir / "VX.EXE", &holder));
  EXPECT_FALSE(first.Held());  // the read lock stands in the way, and is no run
  ::close(reader);
  EXPECT_TRUE(first.Take(dir / "VX.EXE", &holder));
  EXPECT_TRUE(first.Held());
  EXPECT_FALSE(fs::exists(dir / ".vxqinst.lock"));
  DirectoryLock second;
  EXPECT_FALSE(second.Take(dir / "VX.EXE", &holder));
}

// The lock file is the directory owner's alone, and one planted by someone else is not used.
TEST(DirectoryLock, TheLockFileIsTheOwnersAndAPlantedOneIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  TempDir dir;
  ASSERT_EQ(::chown(dir.path().c_str(), 61001, 61001), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  {
    DirectoryLock lock;
    pid_t holder = 0;
    ASSERT_TRUE(lock.Take(dir / "VX.EXE", &holder));
    EXPECT_TRUE(lock.Held());
    struct stat st {};
    ASSERT_EQ(::lstat((dir / ".vxqinst.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 61001u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string said;
  } cases[] = {
      {"a file of another user",
       [&] { ASSERT_EQ(::chown((dir / ".vxqinst.lock").c_str(), 61002, 61002), 0); },
       "belongs to user 61002, not to the directory's owner user 61001"},
      {"a link",
       [&] {
         fs::remove(dir / ".vxqinst.lock");
         fs::create_symlink("/etc/passwd", dir / ".vxqinst.lock");
         ASSERT_EQ(::lchown((dir / ".vxqinst.lock").c_str(), 61001, 61001), 0);
       },
       "is a link, not the lock file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    DirectoryLock lock;
    pid_t holder = 0;
    std::string refusal;
    EXPECT_FALSE(lock.Take(dir / "VX.EXE", &holder, &refusal));
    EXPECT_NE(refusal.find(c.said), std::string::npos) << refusal;
    EXPECT_FALSE(lock.Held());
  }
}

}  // namespace
}  // namespace vxq::platform
