// The reader directory is untrusted input: files changed underneath between reading and
// writing, links planted by the directory's owner, read-only files, and damaged
// executables. Each run happens in a forked child over a whole reader directory; afterwards
// every file outside the program's reach has every byte it had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <sstream>

#include "keyboard/command_table.h"
#include "shell/file_actions.h"
#include "support/robustness_operations.h"
#include "support/start_up.h"

namespace vxq::testing {
namespace {

namespace fs = std::filesystem;
using namespace robustness;

// Returns the searched text itself when the report holds it, so comparing the result with that
// text passes; otherwise the mismatch prints the whole report.
std::string Found(const std::string& report, const std::string& text) {
  return report.find(text) != std::string::npos ? text : "not shown: " + text + "\n" + report;
}

// ---- a file changed between reading and writing ----

struct Change {
  // One way another program can alter VX.EXE. apply runs in the child between look-up and write
  // and again in the parent to rebuild the expected file, so it has to give the same bytes both
  // times: it starts from rig.exe, not from what is on disk.
  const char* name;
  std::function<void(ReaderRig&)> apply;
};

std::vector<Change> Changes() {
  return {
      {"100 bytes inserted at the front",
       [](ReaderRig& rig) {
         Bytes b = fixtures::Filler(100, 9);
         b.insert(b.end(), rig.exe.begin(), rig.exe.end());
         fixtures::WriteFile(rig / "VX.EXE", b);  // the same file, rewritten longer
       }},
      {"replaced by rename",
       [](ReaderRig& rig) {
         Bytes b = rig.exe;
         b[0] ^= 0xFF;
         fixtures::WriteFile(rig / "other", b);
         // rename puts a different file under the old name in one step, with the size unchanged.
         fs::rename(rig / "other", rig / "VX.EXE");
       }},
      {"every area moved by one byte, same file and size",
       [](ReaderRig& rig) {
         // Drops the first byte and appends it at the end: the size stays the same while the areas
         // sit one byte earlier than their recorded positions.
         Bytes b(rig.exe.begin() + 1, rig.exe.end());
         b.push_back(rig.exe[0]);
         // Opening with r+ neither truncates nor replaces, so this remains the same file with
         // other contents.
         std::FILE* f = std::fopen((rig / "VX.EXE").c_str(), "r+b");
         ASSERT_TRUE(f);
         ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
         std::fclose(f);
       }},
  };
}

TEST(ChangedUnderneath, NothingIsWrittenAndTheUserIsTold) {
  struct Writer {
    const Operation* op;
    int exit_code;
  } writers[] = {{&kQuit, 0}, {&kKeyboard, 1}};
  for (const Writer& w : writers) {
    for (const Change& c : Changes()) {
      SCOPED_TRACE(std::string(w.op->name) + ": " + c.name);
      ReaderRig rig;
      ChildResult r = RunFaulted(
          {}, [&](std::string& report) { return w.op->run(rig, report, [&] { c.apply(rig); }); });
      EXPECT_EQ(r.exit_code, w.exit_code) << r.report;
      EXPECT_EQ(Found(r.report, "VX.EXE was changed by another program"),
                "VX.EXE was changed by another program");
      // The file stays as the other program left it; nothing is kept beside it.
      Bytes now = fixtures::ReadFile(rig / "VX.EXE");
      // The file was read before this line. Repeating the change yields what the other program
      // left, so a record written by the installer at its old position, 100 bytes too early in the
      // lengthened file, would show as a difference.
      c.apply(rig);
      EXPECT_TRUE(now == fixtures::ReadFile(rig / "VX.EXE"));
      EXPECT_FALSE(fs::exists(rig / "VX.EXE.bak"));
      EXPECT_TRUE(fixtures::ReadFile(rig / "VX.HLP") == rig.help);
    }
  }
}

// The keyboard's own replacement of VX.EXE is the installer's: Quit in the same run writes
// the records into the new file, which keeps the new table.
TEST(ChangedUnderneath, TheKeyboardWriteOfTheSameRunIsNotAChange) {
  ReaderRig rig;
  ChildResult r = RunFaulted({}, [&](std::string& report) {
    fixtures::ScopedCwd cwd(rig.dir.path());
    TextScreen screen;
    WatchingConsole console(screen, report);
    toolkit::Ui ui{screen, console, {}};
    areas::Installer inst;
    std::ostringstream lines;
    testing::OrFatal(areas::LocateTarget(inst, lines));
    testing::OrFatal(areas::ReadAreas(inst));
    // The two writes are tied into one run by inst.writes: the keyboard installer gets a pointer
    // to it, and the later record write reaches it through inst. That lets the second write tell
    // this run's replacement of VX.EXE from a foreign one.
    keyboard::KeyboardInstaller kbd(screen, console, &inst.writes);
    kbd.InitScreen();
    // A changed primary key for command 0, so the table really changes.
    console.Key(CharKey('n')).Key(keys::kEnter).Key(CharKey('\x0B')).Key(CharKey('\x02'));
    console.Key(keys::kEnter).Key(keys::kEsc).Key(CharKey('w'));
    try {
      kbd.Run(inst.target_name);
    } catch (const platform::FatalExit& e) {
      return Fatal(e, report);
    }
    // A value easily recognised in the file afterwards. It is set after the keyboard run, so the
    // record write is a separate, second change to VX.EXE.
    inst.main_record.fill(0x77);
    areas::FileResult result = areas::WriteRecordsToTarget(inst);
    for (const std::string& s : result.sentences) report += s + "\n";
    return result.Done() ? 0 : 2;
  });
  ASSERT_EQ(r.exit_code, 0) << r.report;
  Bytes exe = fixtures::ReadFile(rig / "VX.EXE");
  EXPECT_TRUE(std::all_of(exe.begin() + static_cast<std::ptrdiff_t>(rig.MainDataPos()),
                          exe.begin() + static_cast<std::ptrdiff_t>(rig.MainDataPos() + 842),
                          [](uint8_t b) { return b == 0x77; }));
  // The first 64 bytes of the table have to differ from the original somewhere. If the record
  // write had started from the old file instead of the replaced one, they would be equal again.
  EXPECT_FALSE(std::equal(exe.begin() + static_cast<std::ptrdiff_t>(rig.TablePos()),
                          exe.begin() + static_cast<std::ptrdiff_t>(rig.TablePos() + 64),
                          rig.exe.begin() + static_cast<std::ptrdiff_t>(rig.TablePos())))
      << "the keyboard table was lost";
  // One backup for the run: the file as it was before the keyboard write.
  EXPECT_TRUE(fixtures::ReadFile(rig / "VX.EXE.bak") == rig.exe);
  EXPECT_TRUE(fixtures::ReadFile(rig / "VX.HLP.bak") == rig.help);
}

// ---- links planted by the directory's owner, followed by root ----

int LoadConfig(ReaderRig& rig, std::string& report, const std::function<void()>&) {
  TextScreen screen;
  WatchingConsole console(screen, report);
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  inst.config_name = rig / "VXMAIN.CFG";
  for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
  try {
    shell::LoadConfigFile(inst, ui);
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  }
  return 0;
}

// Creating the library when it is found nowhere, with a yes.
int CreateColourSet(ReaderRig& rig, std::string& report, const std::function<void()>&) {
  fixtures::ScopedCwd cwd(rig.dir.path());
  // The callback is the yes to creating a library where none is found.
  colours::ColourLibrary lib(rig.dir.path(), [] { return true; });
  // A refusal shows in the report, not in the exit code, which is 0 either way; the cases below
  // look for this wording.
  if (!lib.Insert(colours::MakeLibraryEntry("Third", {}, {})))
    report += "not inserted\n" + lib.Failure() + "\n";
  return 0;
}

// Configuring the external editor when VXEXTED.CFG does not exist yet, and saving.
int CreateExted(ReaderRig& rig, std::string& report, const std::function<void()>&) {
  TextScreen screen;
  WatchingConsole console(screen, report);
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  inst.target_name = rig / "VX.EXE";
  console.Key(keys::kEnter).Key(keys::kEnter).Key(keys::kEsc).Key(CharKey('y'));
  for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
  // The editor may ask for more keys than were queued. Running out of script simply ends the run,
  // and the files and the report tell what was saved.
  try {
    exted::EditExternalEditor(inst, ui);
  } catch (const platform::ScriptExhausted&) {
  }
  return 0;
}

// These have the same form as the shared operations such as kQuit. Tests tell operations apart by
// address, so a case has to point to the object itself and not to a copy.
const Operation kLoad{"load", LoadConfig};
const Operation kCreateExted{"exted create", CreateExted};
const Operation kCreateLibrary{"library create", CreateColourSet};

// Sentences of the data layer for Store, where the status line would cut them.
int StoreResult(ReaderRig& rig, std::string& report, const std::function<void()>&) {
  areas::Installer inst;
  inst.config_name = rig / "VXMAIN.CFG";
  for (const std::string& s : areas::WriteConfigFile(inst).sentences) report += s + "\n";
  return 0;
}
const Operation kStoreResult{"store", StoreResult};

// Sets up two directories of root's outside the reader's: root_only, closed to others, and
// root_open, readable by others. The runs happen as root, so file permissions would not stop a
// write through a planted link; the refusal has to come from the program.
class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "links out of a user's reach need root";
    // Root's files: one nobody else may read, one everybody may read, a device node.
    ::chmod(root_only.path().c_str(), 0700);
    ::chmod(root_open.path().c_str(), 0755);
    fixtures::WriteFile(root_only / "s", Bytes(905, 's'));
    ::chmod((root_only / "s").c_str(), 0600);
    fixtures::WriteFile(root_open / "r", fixtures::ColourLibraryFile({}));
    ::chmod((root_open / "r").c_str(), 0644);
    // mknod can be refused even to root, as in a container; then a link to /dev/null stands in,
    // and the planted link reaches the device through a second link.
    if (::mknod((root_open / "d").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
      fs::create_symlink("/dev/null", root_open / "d");
    before_only = SnapshotDir(root_only.path());
    before_open = SnapshotDir(root_open.path());
  }
  // The reader directory belongs to user 65534, who planted the link.
  void GiveAway(ReaderRig& rig) {
    // lchown changes the link itself. chown would follow it and hand root's file to user 65534,
    // which would defeat the test.
    for (const auto& e : fs::recursive_directory_iterator(rig.dir.path()))
      ::lchown(e.path().c_str(), 65534, 65534);
    ::chown(rig.dir.path().c_str(), 65534, 65534);
    ::chmod(rig.dir.path().c_str(), 0755);
  }
  fixtures::TempDir root_only, root_open;
  std::map<std::string, Bytes> before_only, before_open;
};

TEST_F(PlantedLinks, AreNeverWrittenThroughAndAreNamedWithTheirTarget) {
  // Nothing here creates "missing": a write through a link to it would make the file appear in
  // root_only, and the snapshot comparison would catch it.
  const std::string secret = root_only / "s", readable = root_open / "r", device = root_open / "d",
                    dangling = root_only / "missing";
  struct Case {
    const char* file;
    std::string target;
    const Operation* op;
    int exit_code;
    std::string message;  // "{r}" is the reader directory, "{t}" the link's target
  } cases[] = {
      {"VX.EXE", secret, &kQuit, 1, "Unable to open VX.EXE: a link to {t}"},
      {"VX.EXE", device, &kQuit, 1, "Unable to open VX.EXE: a link to {t}"},
      {"VXMAIN.CFG", secret, &kStoreResult, 0, "Error writing {r}/VXMAIN.CFG file: a link to {t}"},
      {"VXMAIN.CFG", readable, &kStoreResult, 0,
       "Error writing {r}/VXMAIN.CFG file: a link to {t}"},
      {"VXMAIN.CFG", dangling, &kStoreResult, 0,
       "Error writing {r}/VXMAIN.CFG file: a link to {t}"},
      {"VXMAIN.CFG", device, &kStoreResult, 0, "Error writing {r}/VXMAIN.CFG file: a link to {t}"},
      {"VXMAIN.CFG", secret, &kLoad, 0, "Error reading {r}/VXMAIN.CFG: a link to /tmp/"},
      {"VXEXTED.CFG", secret, &kExted, 0, "Error reading {r}/VXEXTED.CFG: a link to /tmp/"},
      {"VXEXTED.CFG", dangling, &kExted, 0, "Error reading {r}/VXEXTED.CFG: a link to /tmp/"},
      {"VXCOLORS.LIB", readable, &kLibrary, 0,
       "not inserted\nUnable to open VXCOLORS.LIB: a link to {t}; the link belongs to"},
      {"VXCOLORS.LIB", device, &kCreateLibrary, 0,
       "not inserted\nUnable to open VXCOLORS.LIB: a link to {t}; the link belongs to"},
      {"VXCOLORS.LIB", dangling, &kCreateLibrary, 0,
       "not inserted\nUnable to open VXCOLORS.LIB: a link to {t}; the link belongs to"},
      {"VX.HLP", secret, &kKeyboard, 1,
       "{r}/VX.HLP help file not found\n{r}/VX.HLP is a link to {t}"},
      {"VX.HLP", readable, &kKeyboard, 1,
       "{r}/VX.HLP help file not found\n{r}/VX.HLP is a link to {t}"},
      {"VX.HLP.REF", readable, &kKeyboard, 1,
       "Installation data file not found\n{r}/VX.HLP.REF is a link to {t}"},
      {"VX.HLP.REF", device, &kKeyboard, 1,
       "Installation data file not found\n{r}/VX.HLP.REF is a link to {t}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " -> " + c.target + " (" + c.op->name + ")");
    ReaderRig rig;
    fs::remove(rig / c.file);
    fs::create_symlink(c.target, rig / c.file);
    // Done after the link is made, so the link too belongs to 65534, and before the snapshot.
    GiveAway(rig);
    const auto before = SnapshotDir(rig.dir.path());
    ChildResult r =
        RunFaulted({}, [&](std::string& report) { return c.op->run(rig, report, [] {}); });
    EXPECT_EQ(r.exit_code, c.exit_code) << r.report;
    std::string message = c.message;
    // Replaces until no mark is left; the 3 is the length of the mark. With /tmp/x as the
    // directory, {r}/VX.HLP becomes /tmp/x/VX.HLP.
    for (size_t at; (at = message.find("{r}")) != std::string::npos;)
      message.replace(at, 3, rig.dir.path());
    for (size_t at; (at = message.find("{t}")) != std::string::npos;)
      message.replace(at, 3, c.target);
    EXPECT_EQ(Found(r.report, message), message);
    EXPECT_EQ(SnapshotDir(root_only.path()), before_only);
    EXPECT_EQ(SnapshotDir(root_open.path()), before_open);
    // Loading and the external editor are left out: for those two the checks stop at root's files.
    if (c.op != &kLoad && c.op != &kExted) {
      // Nothing of the reader's changed either: the save did not happen.
      EXPECT_EQ(ChangedFiles(before, SnapshotDir(rig.dir.path())), std::vector<std::string>{});
    }
  }
}

// ---- read-only files, whoever runs ----

TEST(ReadOnlyFiles, AreNotWrittenAsRootOrAsAUser) {
  struct Case {
    const char* file;
    const Operation* op;
    int exit_code;
    const char* message;
  } cases[] = {
      {"VX.EXE", &kQuit, 1, "Unable to open VX.EXE"},
      {"VXMAIN.CFG", &kStore, 0, "Error writing"},
      {"VXMAIN.CFG", &kLoad, 0, "Error reading"},
      {"VXEXTED.CFG", &kExted, 0, "Error writing"},
      {"VXCOLORS.LIB", &kLibrary, 0, "not inserted"},
      {"VX.HLP", &kKeyboard, 1, "VX.HLP help file not found"},
  };
  // As root the permission bits do not stop a write, so the refusal has to come from the program;
  // as 65534 the system also refuses to open the file for writing.
  for (bool unprivileged : {false, true}) {
    if (unprivileged && ::geteuid() != 0) continue;  // the same run as above
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " " + c.op->name + (unprivileged ? " as 65534" : ""));
      ReaderRig rig;
      fixtures::OpenToAll(rig.dir.path());
      // Everything else is opened up, directory included, so a new file could still be renamed
      // over the read-only one. Its mode is set last because this loop would reset it.
      for (const auto& e : fs::directory_iterator(rig.dir.path()))
        fs::permissions(e.path(), fs::perms(0666));
      fs::permissions(rig.dir.path(), fs::perms(0777));
      fs::permissions(rig / c.file, fs::perms(0444));
      const auto before = SnapshotDir(rig.dir.path());
      Fault fault;
      fault.unprivileged = unprivileged;
      ChildResult r =
          RunFaulted(fault, [&](std::string& report) { return c.op->run(rig, report, [] {}); });
      EXPECT_EQ(r.exit_code, c.exit_code) << r.report;
      EXPECT_EQ(Found(r.report, c.message), c.message);
      for (const std::string& name : ChangedFiles(before, SnapshotDir(rig.dir.path())))
        EXPECT_NE(name, c.file) << "the read-only file was written";
      // A help file that cannot be written has to stop the command table too, or keys and help
      // text would disagree.
      if (c.op == &kKeyboard) {
        EXPECT_TRUE(fixtures::ReadFile(rig / "VX.EXE") == rig.exe);
      }
    }
  }
}

// ---- every file created in a user's directory is the user's ----

TEST(CreatedFiles, BelongToTheDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  ReaderRig rig;
  // Removed so that the runs have to create them; a file that is merely rewritten could keep its
  // owner and prove nothing.
  fs::remove(rig / "VXMAIN.CFG");
  fs::remove(rig / "VXEXTED.CFG");
  fs::remove(rig / "VXCOLORS.LIB");
  // A help file out of step, so the keyboard's write has a field to put right.
  rig.help[fixtures::DemoHelpLayout().positions[0][0].front() + 1] = 'Z';
  fixtures::WriteFile(rig / "VX.HLP", rig.help);
  // Done after the files are prepared, so whatever belongs to another user at the end was made by
  // a run.
  for (const auto& e : fs::recursive_directory_iterator(rig.dir.path()))
    ::lchown(e.path().c_str(), 65534, 65534);
  ::chown(rig.dir.path().c_str(), 65534, 65534);
  for (const Operation* op : {&kStore, &kCreateExted, &kCreateLibrary, &kQuit, &kKeyboard}) {
    SCOPED_TRACE(op->name);
    // Without a fault the child keeps root's identity, so a new file belongs to uid 0 unless the
    // program gives it away.
    ChildResult r =
        RunFaulted({}, [&](std::string& report) { return op->run(rig, report, [] {}); });
    EXPECT_EQ(r.exit_code, 0) << r.report;
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(rig.dir.path())) {
    names.insert(e.path().filename().string());
    struct stat st {};
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << e.path();
  }
  // The loop above would also pass if nothing had been created, so the new files and both backups
  // are asked for by name.
  for (const char* made : {"VXMAIN.CFG", "VXEXTED.CFG", "VXCOLORS.LIB", "VX.EXE.bak", "VX.HLP.bak"})
    EXPECT_TRUE(names.count(made)) << made;
}

// ---- damaged executables are refused at start-up ----

TEST(StartUp, RefusesOverlappingAreasAndOversizedExecutables) {
  struct Case {
    const char* name;
    // Alters the default layout before the executable is built; the case that leaves it alone is
    // the control and expects no fatal line.
    std::function<void(fixtures::ExeSpec&)> spec;
    std::string line;  // the fatal line after the file's name
  } cases[] = {
      {"keyboard area inside the main record",
       [](fixtures::ExeSpec& s) { s.keyboard_offset = s.main_offset + 200; },
       ": the keyboard installation area overlaps the main installation area"},
      {"screen area inside the keyboard table",
       [](fixtures::ExeSpec& s) {
         // Without its usual screen area, the executable has just the one planted at offset 500 of
         // the 600-byte keyboard table.
         s.with_screen = false;
         s.keyboard_table.assign(600, 0);
         fixtures::PlaceArea(s.keyboard_table, 500, fixtures::kScreenId, Bytes(63, 0));
       },
       ": the keyboard installation area overlaps the screen installation area"},
      {"apart", [](fixtures::ExeSpec&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    fixtures::ExeSpec spec;
    c.spec(spec);
    fixtures::WriteFile(dir / "VX.EXE", fixtures::BuildExe(spec));
    std::string fatal;
    try {
      fixtures::ScopedCwd cwd(dir.path());
      areas::Installer inst;
      std::ostringstream lines;
      // The three steps depend on one another in this order: find the file, read its areas, then
      // compare their positions. OrFatal turns a failure into FatalExit, and fatal stays empty if
      // none is thrown.
      testing::OrFatal(areas::LocateTarget(inst, lines));
      testing::OrFatal(areas::ReadAreas(inst));
      testing::OrFatal(areas::CheckAreasApart(inst, keyboard::kKeyboardAreaId));
    } catch (const platform::FatalExit& e) {
      fatal = e.line;
    }
    EXPECT_EQ(fatal, c.line.empty() ? "" : "VX.EXE" + c.line);
  }
  // Beyond 2 GiB no 32-bit position reaches the end: a sparse file says so.
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "VX.EXE", fixtures::BuildExe({}));
  // 2^31 + 10 is 2147483658, the byte count in the message. truncate just extends the length, so
  // hardly any disk space is used.
  ASSERT_EQ(::truncate((dir / "VX.EXE").c_str(), (int64_t{1} << 31) + 10), 0);
  std::string fatal;
  try {
    fixtures::ScopedCwd cwd(dir.path());
    areas::Installer inst;
    std::ostringstream lines;
    testing::OrFatal(areas::LocateTarget(inst, lines));
  } catch (const platform::FatalExit& e) {
    fatal = e.line;
  }
  EXPECT_EQ(fatal.rfind("VX.EXE is too large: 2147483658 bytes", 0), 0u) << fatal;
}

}  // namespace
}  // namespace vxq::testing
