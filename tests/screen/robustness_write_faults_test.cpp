// Every write the installer makes, failing part-way: through a file size limit, a
// read-only file or directory, or a file that became a directory after it was looked up.
// Each run happens in a forked child over a whole reader directory; afterwards every file
// is either as it was or as a clean run writes it, region by region for the files written
// in place, and the user was told.
#include <gtest/gtest.h>
#include <grp.h>

#include <filesystem>
#include <sstream>

#include "areas/config_file.h"
#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "colours/colour_library.h"
#include "exted/exted_screen.h"
#include "fixtures/process_env.h"
#include "keyboard/keyboard_installer.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "support/robustness_rig.h"
#include "support/screen_text.h"

namespace vxq::testing {
namespace {

namespace fs = std::filesystem;
using platform::CharKey;
using platform::TextScreen;
namespace keys = platform::keys;

// A scripted console that notes the message rows each time the program waits for a key,
// so the report holds every message the user saw.
class WatchingConsole : public platform::ScriptedConsole {
 public:
  WatchingConsole(TextScreen& s, std::string& report) : ScriptedConsole(s), s_(s), report_(report) {}
  platform::KeyEvent ReadKey() override {
    for (int row : {1, 2, s_.Rows()}) report_ += TextAt(s_, row, 1, 80) + "\n";
    return ScriptedConsole::ReadKey();
  }

 private:
  TextScreen& s_;
  std::string& report_;
};

// One operation as the menu entry runs it. `between` runs after the file was looked up and
// before it is written.
struct Operation {
  const char* name;
  std::function<int(ReaderRig&, std::string&, const std::function<void()>& between)> run;
};

int Fatal(const platform::FatalExit& e, std::string& report) {
  report += "fatal: " + e.line + "\n";
  return e.exit_code;
}

int QuitWritesAreas(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
  fixtures::ScopedCwd cwd(rig.dir.path());
  TextScreen screen;
  WatchingConsole console(screen, report);
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  try {
    std::ostringstream lines;
    areas::LocateTarget(inst, lines);
    areas::ReadAreas(inst);
    for (auto& b : inst.main_record) b = static_cast<uint8_t>(b ^ 0x5A);
    for (auto& b : inst.screen_record) b = static_cast<uint8_t>(b ^ 0x3C);
    console.Then([&](TextScreen&) { between(); }).Key(keys::kEnter);
    for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
    areas::WriteAreas(inst, ui);
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  }
  return 0;
}

int StoreConfig(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
  TextScreen screen;
  WatchingConsole console(screen, report);
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  inst.config_name = rig / "VXMAIN.CFG";
  inst.main_record.fill(0x44);
  inst.screen_record.fill(0x55);
  console.Then([&](TextScreen&) { between(); });
  for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
  try {
    areas::StoreConfigFile(inst, ui);
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  }
  return 0;
}

int SaveExted(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
  TextScreen screen;
  WatchingConsole console(screen, report);
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  inst.target_name = rig / "VX.EXE";
  console.Key(keys::kEnter).Key(CharKey('n')).Key(keys::kEsc);
  console.Then([&](TextScreen&) { between(); }).Key(CharKey('y'));
  for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
  try {
    exted::EditExternalEditor(inst, ui);
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  } catch (const platform::ScriptExhausted&) {
  }
  return 0;
}

// The real library file, with the look-up already done when Open is called.
class LateLibraryFile : public colours::LibraryFile {
 public:
  explicit LateLibraryFile(std::function<void()> between)
      : file_(colours::MakeLibraryFile()), between_(std::move(between)) {}
  int Open(const std::string& path) override {
    between_();
    return file_->Open(path);
  }
  int Create(const std::string& path) override { return file_->Create(path); }
  int Size(int64_t* bytes) override { return file_->Size(bytes); }
  int ReadAt(int64_t offset, colours::LibraryRecord& r) override { return file_->ReadAt(offset, r); }
  int WriteAt(int64_t offset, const colours::LibraryRecord& r) override {
    return file_->WriteAt(offset, r);
  }
  void Close() override { file_->Close(); }

 private:
  std::unique_ptr<colours::LibraryFile> file_;
  std::function<void()> between_;
};

int InsertColourSet(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
  fixtures::ScopedCwd cwd(rig.dir.path());
  colours::ColourLibrary lib(rig.dir.path(), [] { return false; },
                             std::make_unique<LateLibraryFile>(between));
  colours::ColourPart part{};
  part.fill(0x1E);
  platform::TextScreen::Palette palette{};
  if (!lib.Insert(colours::MakeLibraryEntry("Third", part, palette))) report += "not inserted\n";
  return 0;
}

int KeyboardWriteBack(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
  TextScreen screen;
  WatchingConsole console(screen, report);
  keyboard::KeyboardInstaller installer(screen, console);
  installer.InitScreen();
  console.Key(CharKey('n')).Key(keys::kEsc);
  console.Then([&](TextScreen&) { between(); }).Key(CharKey('w'));
  for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
  try {
    installer.Run(rig / "VX.EXE");
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  }
  return 0;
}

const Operation kQuit{"areas", QuitWritesAreas};
const Operation kStore{"config", StoreConfig};
const Operation kExted{"exted", SaveExted};
const Operation kLibrary{"library", InsertColourSet};
const Operation kKeyboard{"keyboard", KeyboardWriteBack};

struct Region {
  size_t at, length;
};

// The regions of VX.EXE an operation writes in place; every other byte must stay.
std::vector<Region> ExeRegions(const Operation& op, const ReaderRig& rig) {
  if (&op == &kQuit) return {{rig.MainDataPos(), 842}, {rig.ScreenDataPos(), 63}};
  if (&op == &kKeyboard) return {{rig.TablePos(), 2048}};
  return {};
}

// Each file as it was or as the clean run left it; VX.EXE region by region.
void ExpectOldOrNew(const std::map<std::string, Bytes>& old_files,
                    const std::map<std::string, Bytes>& new_files,
                    const std::map<std::string, Bytes>& got, const std::vector<Region>& regions) {
  for (const std::string& name : ChangedFiles(old_files, got)) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(old_files.count(name) && new_files.count(name)) << "a file came or went";
    const Bytes& o = old_files.at(name);
    const Bytes& n = new_files.at(name);
    const Bytes& g = got.at(name);
    if (name == "VXCOLORS.LIB" && g.size() > o.size() &&
        g.size() - o.size() < colours::kLibraryRecordSize) {
      // An append that stopped part-way: every entry stays, and the piece behind them is
      // no whole entry, so nothing reads it and the next one added goes over it.
      EXPECT_TRUE(std::equal(o.begin(), o.end(), g.begin())) << "entries changed";
      continue;
    }
    if (name != "VX.EXE" || regions.empty()) {
      EXPECT_TRUE(g == n) << "neither the old nor the new file";
      continue;
    }
    ASSERT_EQ(g.size(), o.size());
    Bytes outside = g;
    for (const Region& r : regions) {
      auto first = static_cast<std::ptrdiff_t>(r.at);
      auto last = static_cast<std::ptrdiff_t>(r.at + r.length);
      bool as_old = std::equal(g.begin() + first, g.begin() + last, o.begin() + first);
      bool as_new = std::equal(g.begin() + first, g.begin() + last, n.begin() + first);
      EXPECT_TRUE(as_old || as_new) << "region at " << r.at << " is torn";
      std::copy(o.begin() + first, o.begin() + last, outside.begin() + first);
    }
    EXPECT_TRUE(outside == o) << "bytes outside the written regions changed";
  }
}

// The state a run without any fault leaves.
std::map<std::string, Bytes> CleanRun(const Operation& op) {
  ReaderRig rig;
  ChildResult r = RunFaulted({}, [&](std::string& report) { return op.run(rig, report, [] {}); });
  EXPECT_EQ(r.exit_code, 0) << r.report;
  return SnapshotDir(rig.dir.path());
}

void ReplaceByDirectory(const std::string& path) {
  fs::remove(path);
  fs::create_directory(path);
}

struct FaultCase {
  const char* what;
  const Operation* op;
  // The size limit as a function of the rig; 0: none.
  std::function<rlim_t(const ReaderRig&)> limit;
  bool unprivileged;
  std::function<void(ReaderRig&)> prepare;  // before the child starts
  std::function<void(ReaderRig&)> between;  // after look-up, before the write
  int exit_code;
  const char* message;  // shown or printed; empty: none expected
  std::vector<std::string> untouched;  // files that must keep every byte
};

std::vector<FaultCase> Cases() {
  auto chmod_to = [](const std::string& name, fs::perms p) {
    return [name, p](ReaderRig& rig) {
      for (const auto& e : fs::directory_iterator(rig.dir.path()))
        fs::permissions(e.path(), fs::perms(0666));
      fs::permissions(rig.dir.path(), fs::perms(0777));
      fs::permissions(rig / name, p);
    };
  };
  auto read_only_dir = [](ReaderRig& rig) {
    fixtures::OpenToAll(rig.dir.path());
    for (const auto& e : fs::directory_iterator(rig.dir.path()))
      fs::permissions(e.path(), fs::perms(0666));
    fs::permissions(rig.dir.path(), fs::perms(0555));
  };
  auto to_dir = [](const std::string& name) {
    return [name](ReaderRig& rig) { ReplaceByDirectory(rig / name); };
  };
  auto fixed = [](rlim_t n) { return [n](const ReaderRig&) { return n; }; };
  const rlim_t kNone = 0;
  return {
      {"areas: limit inside the main record", &kQuit,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.MainDataPos() + 400); }, false,
       nullptr, nullptr, 0, "Error writing to EXE file", {}},
      {"areas: limit between the two records", &kQuit,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.ScreenDataPos() - 100); }, false,
       nullptr, nullptr, 0, "Error writing to EXE file", {}},
      {"config: limit half-way", &kStore, fixed(400), false, nullptr, nullptr, 0,
       "Error writing", {"VXMAIN.CFG"}},
      {"config: read-only file", &kStore, fixed(kNone), true,
       chmod_to("VXMAIN.CFG", fs::perms(0444)), nullptr, 0, "Error writing", {"VXMAIN.CFG"}},
      {"config: read-only directory", &kStore, fixed(kNone), true, read_only_dir, nullptr, 0,
       "Error writing", {"VXMAIN.CFG"}},
      {"config: became a directory", &kStore, fixed(kNone), false, nullptr, to_dir("VXMAIN.CFG"),
       0, "Error writing", {}},
      {"exted: limit half-way", &kExted, fixed(100), false, nullptr, nullptr, 0, "Error writing",
       {"VXEXTED.CFG"}},
      {"exted: read-only file", &kExted, fixed(kNone), true,
       chmod_to("VXEXTED.CFG", fs::perms(0444)), nullptr, 0, "Error writing", {"VXEXTED.CFG"}},
      {"exted: became a directory", &kExted, fixed(kNone), false, nullptr, to_dir("VXEXTED.CFG"),
       0, "Error writing", {}},
      {"library: limit inside the new entry", &kLibrary,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.library.size() + 40); }, false,
       nullptr, nullptr, 0, "not inserted", {}},
      {"library: read-only file", &kLibrary, fixed(kNone), true,
       chmod_to("VXCOLORS.LIB", fs::perms(0444)), nullptr, 0, "not inserted", {"VXCOLORS.LIB"}},
      {"library: became a directory", &kLibrary, fixed(kNone), false, nullptr,
       to_dir("VXCOLORS.LIB"), 0, "not inserted", {}},
      {"keyboard: limit inside the command table", &kKeyboard,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.TablePos() + 100); }, false, nullptr,
       nullptr, 1, "Error writing to keyboard installation area", {"VX.HLP"}},
      {"keyboard: limit below the help file's size", &kKeyboard,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.help.size() / 2); }, false, nullptr,
       nullptr, 1, "Error writing help file", {"VX.HLP"}},
      {"keyboard: read-only help file", &kKeyboard, fixed(kNone), true,
       chmod_to("VX.HLP", fs::perms(0444)), nullptr, 1, "help file not found", {"VX.HLP"}},
      {"keyboard: help file became a directory", &kKeyboard, fixed(kNone), false, nullptr,
       to_dir("VX.HLP"), 1, "", {}},
  };
}

TEST(RobustnessWriteFaults, EveryWriteFailingPartWayLosesNothingAndSaysSo) {
  std::map<const Operation*, std::map<std::string, Bytes>> clean;
  bool skipped_unprivileged = false;
  for (const FaultCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && geteuid() != 0 && access("/", W_OK) == 0) {
      skipped_unprivileged = true;  // a user who may write anywhere cannot be stopped here
      continue;
    }
    if (!clean.count(c.op)) clean[c.op] = CleanRun(*c.op);
    ReaderRig rig;
    if (c.prepare) c.prepare(rig);
    const auto before = SnapshotDir(rig.dir.path());
    Fault fault;
    if (rlim_t n = c.limit(rig)) fault.file_size_limit = n;
    fault.unprivileged = c.unprivileged;
    std::function<void()> between = [&] {
      if (c.between) c.between(rig);
    };
    ChildResult r = RunFaulted(fault, [&](std::string& report) {
      return c.op->run(rig, report, between);
    });
    fixtures::OpenToAll(rig.dir.path());  // so the snapshot can read everything again
    fs::permissions(rig.dir.path(), fs::perms(0755));
    EXPECT_EQ(r.exit_code, c.exit_code) << r.report;
    if (*c.message) {
      EXPECT_NE(r.report.find(c.message), std::string::npos) << r.report;
    }
    auto after = SnapshotDir(rig.dir.path());
    // What `between` did is the test's doing, not the program's.
    auto expected_old = before;
    if (c.between) {
      auto moved = SnapshotDir(rig.dir.path());
      for (const auto& [name, bytes] : moved)
        if (bytes == Bytes{'<', 'd', 'i', 'r', '>'}) expected_old[name] = bytes;
      for (auto it = expected_old.begin(); it != expected_old.end();)
        it = moved.count(it->first) ? std::next(it) : expected_old.erase(it);
    }
    for (const std::string& name : c.untouched) {
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_TRUE(after.at(name) == before.at(name)) << name << " changed";
    }
    ExpectOldOrNew(expected_old, clean[c.op], after, ExeRegions(*c.op, rig));
  }
  if (skipped_unprivileged) GTEST_SKIP() << "the read-only cases need root (to become 65534)";
}

}  // namespace
}  // namespace vxq::testing
