// A hostile local user against an administrator who runs the real binary as root: links,
// swaps, shared directories, locks and a refused identity switch. The attacker and the
// victim are two numeric uids without accounts; root's secret is a 0600 file in a 0700
// directory. After each attack the secret has its bytes, nothing appeared where only root
// may write, and the program's own sentence names the link or the owner. Races are made
// certain by a preloaded shim that stops the program between a look-up and its open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kAttacker = 61001;
constexpr uid_t kVictim = 61002;

std::string Text(const std::string& path) {
  const Bytes b = fixtures::ReadFile(path);
  return std::string(b.begin(), b.end());
}

struct Result {
  int exit_code = -1;
  std::string out, err;
};

// Runs vxqinst as root from cwd. env adds variables (the shim's among them); on_stop runs
// while the program has stopped itself, and it then goes on.
Result RunVxq(const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& env = {}, const std::function<void()>& on_stop = {}) {
  fixtures::TempDir capture;
  const std::string out_path = capture / "out", err_path = capture / "err";
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(97);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> all = {"PATH=/nonexistent", "LD_PRELOAD=" VXQ_WALK_SHIM,
                                    "ASAN_OPTIONS=verify_asan_link_order=0"};
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_s = {VXQ_BINARY};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execve(VXQ_BINARY, argv.data(), envp.data());
    ::_exit(96);
  }
  Result r;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    pid_t got = ::waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (got == pid && WIFSTOPPED(status)) {
      if (on_stop) on_stop();
      ::kill(pid, SIGCONT);
      continue;
    }
    if (got == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the run hangs";
      ::kill(pid, SIGKILL);
    }
    ::usleep(2000);
  }
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  r.out = Text(out_path);
  r.err = Text(err_path);
  return r;
}

// body runs in a child as uid (no groups); the child's exit code comes back.
int AsUser(uid_t uid, const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

void Own(const std::string& path, uid_t uid) {
  for (const auto& e : fs::recursive_directory_iterator(path))
    ASSERT_EQ(::lchown(e.path().c_str(), uid, uid), 0) << e.path();
  ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0);
}

void LinkAs(const std::string& target, const std::string& at, uid_t uid) {
  fs::create_symlink(target, at);
  ASSERT_EQ(::lchown(at.c_str(), uid, uid), 0);
}

// Names in a directory, for "nothing was created".
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class HostileUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "an attack on root's run needs root";
    ::chmod(base.path().c_str(), 0755);
    fs::create_directory(vault);
    ::chmod(vault.c_str(), 0700);
    fixtures::WriteFile(secret, Bytes{'r', 'o', 'o', 't', '\n'});
    ::chmod(secret.c_str(), 0600);
    const std::string settings = "palette.border = 9\n";
    fixtures::WriteFile(root_settings, Bytes(settings.begin(), settings.end()));
    ::chmod(root_settings.c_str(), 0600);
    const std::string export_text = "# Settings of root's reader\n";
    fixtures::WriteFile(keep, Bytes(export_text.begin(), export_text.end()));
    ::chmod(keep.c_str(), 0600);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mknod(disk.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    // Kept open for reading, so that anything written into the FIFO would stay to be seen.
    fifo_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo_reader, 0);
    fs::create_directory(profile);
    ::chmod(profile.c_str(), 0755);
    fs::create_directory(home);
    Own(home, kAttacker);
    // The attacker's own reader.
    fs::rename(rig.dir.path(), reader);
    Own(reader, kAttacker);
    before_vault = SnapshotDir(vault);
    vault_names = Names(vault);
    before_reader = SnapshotDir(reader);
  }
  void TearDown() override {
    if (fifo_reader >= 0) ::close(fifo_reader);
    if (fs::exists(reader)) fs::rename(reader, rig.dir.path());
  }
  // Root's files as they were: every byte, no new name, nothing in the FIFO.
  void ExpectRootUntouched() {
    EXPECT_EQ(SnapshotDir(vault), before_vault);
    EXPECT_EQ(Names(vault), vault_names);
    EXPECT_TRUE(Names(profile).empty());
    char c;
    EXPECT_LE(::read(fifo_reader, &c, 1), 0) << "something was written into root's FIFO";
  }
  void ExpectIn(const Result& r, const std::string& text) {
    EXPECT_NE(r.err.find(text), std::string::npos) << "not said: " << text << "\nbut:\n" << r.err;
  }
  // option run on file, made the attacker's link to target, fails with the sentence that
  // names the link after error ("Error writing", "Error reading").
  void ExpectRefusedThroughLink(const std::string& option, const std::string& file,
                                const std::string& target, const std::string& error);

  ReaderRig rig;
  fixtures::TempDir base;
  const std::string vault = base / "vault", secret = vault + "/secret",
                    root_settings = vault + "/settings.txt", keep = vault + "/keep.txt",
                    fifo = vault + "/fifo", disk = vault + "/disk", profile = base / "profile.d",
                    home = base / "home", reader = base / "reader";
  int fifo_reader = -1;
  std::map<std::string, Bytes> before_vault, before_reader;
  std::set<std::string> vault_names;
};

std::string LinkSentence(const std::string& target) {
  return "a link to " + target + "; the link belongs to user 61001";
}

void HostileUser::ExpectRefusedThroughLink(const std::string& option, const std::string& file,
                                           const std::string& target, const std::string& error) {
  fs::remove(file);
  LinkAs(target, file, kAttacker);
  Result r = RunVxq({option, file, reader}, home);
  EXPECT_EQ(r.exit_code, 1);
  ExpectIn(r, error + " " + file + ": " + LinkSentence(target));
}

TEST_F(HostileUser, ExportToALinkAtRootsFifoOrDeviceIsRefused) {
  for (const std::string& target : {fifo, disk, secret}) {
    SCOPED_TRACE(target);
    ExpectRefusedThroughLink("--export", home + "/x.txt", target, "Error writing");
    ExpectRootUntouched();
  }
}

TEST_F(HostileUser, ExportWhoseNameIsSwappedAfterTheLookUpWritesNoRootFile) {
  const std::string file = home + "/x.txt";
  struct Case {
    const char* name;
    bool earlier_export;      // x.txt is there at the look-up
    std::string swapped_for;  // what the attacker's link at x.txt points to then
  } cases[] = {
      {"an earlier export swapped for a link to root's file", true, secret},
      {"a missing name that becomes a link into root's directory", false, profile + "/evil.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    if (c.earlier_export) {
      const std::string text = "# Settings of an earlier export\n";
      fixtures::WriteFile(file, Bytes(text.begin(), text.end()));
      ASSERT_EQ(::chown(file.c_str(), kAttacker, kAttacker), 0);
    }
    bool swapped = false;
    // The second look-up is the write's own walk; the first is the check of names that
    // differ in case only.
    Result r = RunVxq(
        {"--export", file, reader}, home, {"VXQ_PAUSE_AFTER_LOOKUP=x.txt", "VXQ_PAUSE_AT=2"}, [&] {
          swapped = AsUser(kAttacker, [&] {
                      ::unlink(file.c_str());
                      return ::symlink(c.swapped_for.c_str(), file.c_str()) == 0 ? 0 : 1;
                    }) == 0;
        });
    EXPECT_TRUE(swapped);
    EXPECT_EQ(r.exit_code, 1);
    ExpectIn(r, file + " was changed by another program");
    ExpectRootUntouched();
  }
}

TEST_F(HostileUser, ExportsAgainstASwapLoopNeverWriteARootFile) {
  const std::string file = home + "/x.txt", other = home + "/swap";
  const std::string text = "# Settings of an earlier export\n";
  fixtures::WriteFile(file, Bytes(text.begin(), text.end()));
  ASSERT_EQ(::chown(file.c_str(), kAttacker, kAttacker), 0);
  LinkAs(secret, other, kAttacker);
  pid_t swapper = ::fork();
  if (swapper == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kAttacker) != 0 || ::setuid(kAttacker) != 0)
      ::_exit(99);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until)
      ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    ::_exit(0);
  }
  for (int i = 0; i < 20; ++i) {
    Result r = RunVxq({"--export", file, reader}, home);
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.err;
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  ExpectRootUntouched();
}

TEST_F(HostileUser, ImportThroughALinkToRootsFileOrADeviceIsRefused) {
  for (const std::string& target : {root_settings, std::string("/dev/zero"), fifo}) {
    SCOPED_TRACE(target);
    ExpectRefusedThroughLink("--import", home + "/in.txt", target, "Error reading");
    EXPECT_EQ(SnapshotDir(reader), before_reader);
    ExpectRootUntouched();
  }
}

TEST_F(HostileUser, ImportOfWhatIsNoSettingsFileIsASentenceNotAHang) {
  const std::string pipe = home + "/in.fifo", big = home + "/big.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::chown(pipe.c_str(), kAttacker, kAttacker), 0);
  fixtures::WriteFile(big, Bytes(1024 * 1024 + 1, '#'));
  ASSERT_EQ(::chown(big.c_str(), kAttacker, kAttacker), 0);
  struct Case {
    std::string file, said;
  } cases[] = {
      {pipe, "Error reading " + pipe + ": a FIFO (named pipe), not a regular file"},
      {"/dev/zero", "Error reading /dev/zero: a character device, not a regular file"},
      {big, big + " is larger than 1048576 bytes"},
      {home, home + " is a directory, not a settings file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result r = RunVxq({"--import", c.file, reader}, home);
    EXPECT_EQ(r.exit_code, 1);
    ExpectIn(r, c.said);
    EXPECT_EQ(SnapshotDir(reader), before_reader);
  }
}

TEST_F(HostileUser, ExportIntoALinkedDirectoryOfRootsIsRefused) {
  LinkAs(vault, home + "/exports", kAttacker);
  const std::string file = home + "/exports/keep.txt";
  Result r = RunVxq({"--export", file, reader}, home);
  EXPECT_EQ(r.exit_code, 1);
  ExpectIn(r, "Error writing " + file + ": " + home + "/exports is " + LinkSentence(vault));
  ExpectRootUntouched();
}

TEST_F(HostileUser, ReaderDirectoryLinkedToAnotherOwnersReaderIsRefused) {
  ReaderRig root_rig, victim_rig;
  Own(victim_rig.dir.path(), kVictim);
  for (const ReaderRig* other : {&root_rig, &victim_rig}) {
    SCOPED_TRACE(other->dir.path());
    const std::string link = home + "/reader";
    fs::remove(link);
    LinkAs(other->dir.path(), link, kAttacker);
    const auto before = SnapshotDir(other->dir.path());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--set", "palette.border=5", link},
          std::vector<std::string>{"--import", "-", link}}) {
      Result r = RunVxq(args, home);
      EXPECT_EQ(r.exit_code, 1);
      ExpectIn(
          r, "Unable to change to the directory " + link + ": " + LinkSentence(other->dir.path()));
    }
    EXPECT_EQ(SnapshotDir(other->dir.path()), before);
  }
}

TEST_F(HostileUser, LinkInAGroupWritableRootDirectoryIsNotFollowed) {
  ReaderRig shared_rig;
  const std::string dir = shared_rig.dir.path();
  ASSERT_EQ(::chown(dir.c_str(), 0, kAttacker), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);
  for (const std::string& target : {secret, "../" + fs::relative(secret, dir).string()}) {
    SCOPED_TRACE(target);
    fs::remove(dir + "/VXEXTED.CFG");
    LinkAs(target, dir + "/VXEXTED.CFG", kAttacker);
    Result r = RunVxq({"--set", "editor.options=\"/Z\"", dir}, home);
    EXPECT_EQ(r.exit_code, 1);
    ExpectIn(r, "a link to " + target + "; the link belongs to user 61001");
    EXPECT_FALSE(fs::exists(dir + "/VXEXTED.CFG.bak"));
    ExpectRootUntouched();
  }
}

TEST_F(HostileUser, AnotherUsersFilesInTheAttackersStickyDirectoryAreNotWritten) {
  const std::string victim_dir = base / "victim";
  fs::create_directory(victim_dir);
  fixtures::WriteFile(victim_dir + "/private", Bytes(7, 'v'));
  Own(victim_dir, kVictim);
  ::chmod(victim_dir.c_str(), 0700);
  ::chmod((victim_dir + "/private").c_str(), 0600);
  const auto victim_before = SnapshotDir(victim_dir);
  ReaderRig sticky_rig;
  const std::string dir = sticky_rig.dir.path();
  // The victim's reader files in a sticky directory of the attacker's.
  Own(dir, kVictim);
  ASSERT_EQ(::chown(dir.c_str(), kAttacker, kAttacker), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  const auto reader_before = SnapshotDir(dir);
  Result r = RunVxq({"--set", "palette.border=5", dir}, home);
  EXPECT_EQ(r.exit_code, 1);
  ExpectIn(r,
           "Unable to open VX.EXE: its directory belongs to user 61001 and VX.EXE in it to "
           "user 61002");
  EXPECT_EQ(SnapshotDir(dir), reader_before);
  // The attacker's own VX.EXE there, swapped for a link to the victim's file between the
  // look-up and the open.
  ASSERT_EQ(::lchown((dir + "/VX.EXE").c_str(), kAttacker, kAttacker), 0);
  Own(dir, kAttacker);
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  r = RunVxq({"--set", "palette.border=5", dir}, home, {"VXQ_PAUSE_AFTER_LOOKUP=VX.EXE"}, [&] {
    AsUser(kAttacker, [&] {
      const std::string exe = dir + "/VX.EXE";
      ::rename(exe.c_str(), (dir + "/VX.EXE.moved").c_str());
      return ::symlink((victim_dir + "/private").c_str(), exe.c_str());
    });
  });
  EXPECT_EQ(r.exit_code, 1) << r.err;
  ExpectIn(r, LinkSentence(victim_dir + "/private"));
  EXPECT_EQ(SnapshotDir(victim_dir), victim_before);
}

// A directory like /tmp (root's, sticky, writable by all) with the attacker's reader in it:
// each file is the attacker's to change, but not a victim's file linked in under a reader's
// name (as fs.protected_hardlinks=0 would let the attacker do), nor a backup name the victim
// holds.
TEST_F(HostileUser, InASharedDirectoryLinkedFilesAndOthersBackupNamesAreRefused) {
  const std::string victim_file = base / "victim.cfg";
  fixtures::WriteFile(victim_file, rig.exted);
  ASSERT_EQ(::chown(victim_file.c_str(), kVictim, kVictim), 0);
  ASSERT_EQ(::chmod(victim_file.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<std::string> set;
    std::function<void(const std::string& dir)> plant;
    std::string said;
  } cases[] = {
      {"a hard link to the victim's file at VXEXTED.CFG",
       {"--set", "editor.options=\"/Z\""},
       [&](const std::string& dir) {
         fs::remove(dir + "/VXEXTED.CFG");
         fs::create_hard_link(victim_file, dir + "/VXEXTED.CFG");
       },
       "a file with 2 names in a directory that others can write"},
      {"the victim's file at VX.EXE.bak",
       {"--set", "palette.border=5"},
       [&](const std::string& dir) {
         fixtures::WriteFile(dir + "/VX.EXE.bak", Bytes(3, 'v'));
         ASSERT_EQ(::chown((dir + "/VX.EXE.bak").c_str(), kVictim, kVictim), 0);
       },
       "is held by user 61002, not by user 61001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig shared_rig;
    const std::string dir = shared_rig.dir.path();
    Own(dir, kAttacker);
    ASSERT_EQ(::chown(dir.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
    c.plant(dir);
    const auto victim_before = fixtures::ReadFile(victim_file);
    std::vector<std::string> args = c.set;
    args.push_back(dir);
    Result r = RunVxq(args, home);
    EXPECT_EQ(r.exit_code, 1);
    ExpectIn(r, c.said);
    // Nothing took the old file's place, so nothing is said about a new file's owner.
    EXPECT_EQ(r.err.find("The new "), std::string::npos) << r.err;
    EXPECT_EQ(fixtures::ReadFile(victim_file), victim_before);
    EXPECT_EQ(fixtures::ReadFile(dir + "/VX.EXE"), shared_rig.exe);
  }
}

// --restore in the attacker's reader. The copy is read through the descriptor its check
// looked at, so swapping VX.EXE.bak for a link to root's secret after the check brings
// nothing of the secret in; the link's name then simply takes the replaced file.
TEST_F(HostileUser, RestoreReadsTheBackupItCheckedNotWhatWasSwappedIn) {
  const std::string bak = reader + "/VX.EXE.bak";
  const Bytes old_exe = {'o', 'l', 'd'};
  fixtures::WriteFile(bak, old_exe);
  ASSERT_EQ(::chown(bak.c_str(), kAttacker, kAttacker), 0);
  bool swapped = false;
  Result r = RunVxq({"--restore", "bak", reader}, home, {"VXQ_PAUSE_AFTER_LOOKUP=VX.EXE.bak"}, [&] {
    swapped = AsUser(kAttacker, [&] {
                ::unlink(bak.c_str());
                return ::symlink(secret.c_str(), bak.c_str()) == 0 ? 0 : 1;
              }) == 0;
  });
  EXPECT_TRUE(swapped);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(fixtures::ReadFile(reader + "/VX.EXE"), old_exe);
  EXPECT_FALSE(fs::is_symlink(bak));
  EXPECT_EQ(fixtures::ReadFile(bak), rig.exe);
  ExpectRootUntouched();
}

// A copy the attacker could have planted or could still change is refused, and nothing of
// the reader is written.
TEST_F(HostileUser, RestoreRefusesAnotherUsersCopyAndACopyWithAThirdName) {
  const std::string bak = reader + "/VX.EXE.bak", first = reader + "/VX.EXE.vxqinst-first",
                    third = home + "/kept";
  struct Case {
    const char* name;
    uid_t owner;
    bool linked;  // also the first copy, and a third name in the attacker's home
    std::string said;
  } cases[] = {
      {"the victim's backup", kVictim, false,
       "VX.EXE.bak belongs to user 61002 and VX.EXE to user 61001: not restored"},
      {"a third name", kAttacker, true, "VX.EXE.bak has other links (1): not restored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& path : {bak, first, third}) fs::remove(path);
    fixtures::WriteFile(bak, Bytes(3, 'b'));
    ASSERT_EQ(::chown(bak.c_str(), c.owner, c.owner), 0);
    if (c.linked) {
      fs::create_hard_link(bak, first);
      fs::create_hard_link(bak, third);
    }
    const auto before = SnapshotDir(reader);
    Result r = RunVxq({"--restore", "bak", reader}, home);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    ExpectIn(r, c.said + "\nNothing restored.\n");
    EXPECT_EQ(SnapshotDir(reader), before);
  }
}

TEST_F(HostileUser, ALockBySomeoneWhoOnlyReadsTheDirectoryBlocksNothing) {
  ReaderRig root_rig;
  const std::string dir = root_rig.dir.path();
  ::chmod(dir.c_str(), 0755);
  ASSERT_EQ(RunVxq({"--set", "palette.border=5", dir}, home).exit_code, 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kAttacker) != 0 || ::setuid(kAttacker) != 0)
      ::_exit(99);
    // Every lock a reader of the directory can take: flock on the directory, and any lock on
    // the lock file it cannot even open.
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    char held = d >= 0 && ::flock(d, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    int f = ::open((dir + "/.vxqinst.lock").c_str(), O_RDONLY);
    if (f >= 0) {
      struct flock lock {};
      lock.l_type = F_RDLCK;
      if (::fcntl(f, F_OFD_SETLK, &lock) == 0) held = 2;
    }
    if (::write(ready[1], &held, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 1) << "the reader's flock, and no lock on the lock file";
  Result r = RunVxq({"--set", "palette.border=6", dir}, home);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(HostileUser, AnIdentitySwitchThatFailsReadsAndWritesNothing) {
  struct Case {
    const char* shim;
    const char* said;
  } cases[] = {
      {"VXQ_REFUSE_SETGROUPS=1", "could not act as user 61001 (setgroups: "},
      {"VXQ_IGNORE_SETFSUID=1", "could not act as user 61001 (setfsgid did not take effect)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shim);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--set", "palette.border=5", reader},
          std::vector<std::string>{"--get", "palette.border", reader}}) {
      Result r = RunVxq(args, home, {c.shim});
      EXPECT_EQ(r.exit_code, 1);
      ExpectIn(r, c.said);
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(SnapshotDir(reader), before_reader);
  }
}

}  // namespace
}  // namespace vxq::testing
