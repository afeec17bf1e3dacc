// Every write the installer makes, failing part-way: through a file size limit, a
// read-only file or directory, or a file that became a directory after it was looked up.
// Each run happens in a forked child over a whole reader directory; afterwards every file
// is either as it was or as a clean run writes it, region by region for the files written
// in place, and the user was told.
#include <grp.h>
#include <gtest/gtest.h>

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
#include "support/robustness_operations.h"

namespace vxq::testing {
namespace {

namespace fs = std::filesystem;
using namespace robustness;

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
  const char* message;                 // shown or printed; empty: none expected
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
  // A help file a killed run left behind: a help file in step is not written at all.
  auto stale_help = [](ReaderRig& rig) {
    rig.help[fixtures::DemoHelpLayout().positions[0][0].front() + 1] = 'Z';
    fixtures::WriteFile(rig / "VX.HLP", rig.help);
  };
  const rlim_t kNone = 0;
  return {
      {"areas: limit inside the main record",
       &kQuit,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.MainDataPos() + 400); },
       false,
       nullptr,
       nullptr,
       0,
       "Error writing to EXE file",
       {}},
      {"areas: limit between the two records",
       &kQuit,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.ScreenDataPos() - 100); },
       false,
       nullptr,
       nullptr,
       0,
       "Error writing to EXE file",
       {}},
      {"config: limit half-way",
       &kStore,
       fixed(400),
       false,
       nullptr,
       nullptr,
       0,
       "Error writing",
       {"VXMAIN.CFG"}},
      {"config: read-only file",
       &kStore,
       fixed(kNone),
       true,
       chmod_to("VXMAIN.CFG", fs::perms(0444)),
       nullptr,
       0,
       "Error writing",
       {"VXMAIN.CFG"}},
      // The directory takes no new file, the file itself is writable: written in place.
      {"config: read-only directory",
       &kStore,
       fixed(kNone),
       true,
       read_only_dir,
       nullptr,
       0,
       "No backup of",
       {}},
      {"config: became a directory",
       &kStore,
       fixed(kNone),
       false,
       nullptr,
       to_dir("VXMAIN.CFG"),
       0,
       "Error writing",
       {}},
      {"exted: limit half-way",
       &kExted,
       fixed(100),
       false,
       nullptr,
       nullptr,
       0,
       "Error writing",
       {"VXEXTED.CFG"}},
      {"exted: read-only file",
       &kExted,
       fixed(kNone),
       true,
       chmod_to("VXEXTED.CFG", fs::perms(0444)),
       nullptr,
       0,
       "Error writing",
       {"VXEXTED.CFG"}},
      {"exted: became a directory",
       &kExted,
       fixed(kNone),
       false,
       nullptr,
       to_dir("VXEXTED.CFG"),
       0,
       "Error writing",
       {}},
      {"library: limit inside the new entry",
       &kLibrary,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.library.size() + 40); },
       false,
       nullptr,
       nullptr,
       0,
       "not inserted",
       {}},
      {"library: read-only file",
       &kLibrary,
       fixed(kNone),
       true,
       chmod_to("VXCOLORS.LIB", fs::perms(0444)),
       nullptr,
       0,
       "not inserted",
       {"VXCOLORS.LIB"}},
      {"library: became a directory",
       &kLibrary,
       fixed(kNone),
       false,
       nullptr,
       to_dir("VXCOLORS.LIB"),
       0,
       "not inserted",
       {}},
      {"keyboard: limit inside the command table",
       &kKeyboard,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.TablePos() + 100); },
       false,
       nullptr,
       nullptr,
       1,
       "Error writing to keyboard installation area",
       {"VX.HLP"}},
      {"keyboard: limit below the help file's size",
       &kKeyboard,
       [](const ReaderRig& r) { return static_cast<rlim_t>(r.help.size() / 2); },
       false,
       stale_help,
       nullptr,
       1,
       "Error writing help file",
       {"VX.HLP"}},
      {"keyboard: read-only help file",
       &kKeyboard,
       fixed(kNone),
       true,
       chmod_to("VX.HLP", fs::perms(0444)),
       nullptr,
       1,
       "help file not found",
       {"VX.HLP"}},
      {"keyboard: help file became a directory",
       &kKeyboard,
       fixed(kNone),
       false,
       nullptr,
       to_dir("VX.HLP"),
       1,
       "",
       {}},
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
    ChildResult r =
        RunFaulted(fault, [&](std::string& report) { return c.op->run(rig, report, between); });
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
