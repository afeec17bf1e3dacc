#pragma once
// A reader directory for the settings command tests (the robustness rig, an unusual one of
// bytes no screen writes, or the demo reader) and a way to run a command in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/settings_command.h"
#include "demo/demo_dir.h"
#include "fixtures/process_env.h"
#include "support/robustness_rig.h"

namespace vxq::cli {

using testing::Bytes;
using testing::ReaderRig;
using testing::SnapshotDir;

// A reader directory and a way to run the command in it.
enum class ReaderKind { kRig, kUnusual, kDemo };

struct Reader {
  explicit Reader(bool unusual = false) {
    if (unusual) MakeUnusual();
  }
  explicit Reader(ReaderKind kind) : Reader(kind == ReaderKind::kUnusual) {
    if (kind != ReaderKind::kDemo) return;
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path()))
      std::filesystem::remove_all(e.path());
    demo::WriteDemoReaderDir(rig.dir.path());
  }
  // Records, command table and VXEXTED.CFG of bytes no screen would write: lengths beyond
  // their fields, choices outside their lists, yes/no bytes of 7, reserved bits set.
  void MakeUnusual() {
    Bytes main = fixtures::Filler(842, 7), screen = fixtures::Filler(63, 9);
    for (size_t i = 0; i < main.size(); i += 3) main[i] = static_cast<uint8_t>(i * 37 + 200);
    rig.spec.main_record = main;
    rig.spec.screen_record = screen;
    rig.exe = fixtures::BuildExe(rig.spec);
    fixtures::WriteFile(rig / "VX.EXE", rig.exe);
    Bytes exted = fixtures::Filler(269 + 11, 3);  // with bytes beyond the record
    exted[0] = 7;
    fixtures::WriteFile(rig / "VXEXTED.CFG", exted);
  }
  int Run(SettingsAction action, std::vector<std::string> items, const std::string& file = "",
          bool dry_run = false) {
    fixtures::ScopedCwd cwd(rig.dir.path());
    out.str("");
    err.str("");
    SettingsRequest r;
    r.action = action;
    r.items = std::move(items);
    r.file = file;
    r.version = "9.99";
    r.dry_run = dry_run;
    return RunSettingsCommand(r, out, err);
  }
  std::string Get(const std::string& name) {
    EXPECT_EQ(Run(SettingsAction::kGet, {name}), 0) << err.str();
    std::string v = out.str();
    return v.empty() ? v : v.substr(0, v.size() - 1);
  }
  std::string Export() {
    EXPECT_EQ(Run(SettingsAction::kExport, {}), 0) << err.str();
    return out.str();
  }
  std::map<std::string, Bytes> Files() const { return SnapshotDir(rig.dir.path()); }
  // Which files differ from a snapshot, for a short failure message.
  std::vector<std::string> ChangedSince(const std::map<std::string, Bytes>& before) const {
    return testing::ChangedFiles(before, Files());
  }

  ReaderRig rig;
  std::ostringstream out, err;
};

}  // namespace vxq::cli
