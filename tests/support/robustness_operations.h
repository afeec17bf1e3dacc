#pragma once
// The write operations of the installer as the robustness tests run them in a forked
// child over a ReaderRig, and the check that each file ended as it was or as a clean run
// writes it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "areas/config_file.h"
#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "colours/colour_library.h"
#include "exted/exted_screen.h"
#include "fixtures/process_env.h"
#include "keyboard/keyboard_installer.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "shell/file_actions.h"
#include "support/robustness_rig.h"
#include "support/screen_text.h"
#include "support/start_up.h"

namespace vxq::testing::robustness {

using platform::CharKey;
using platform::TextScreen;
namespace keys = platform::keys;

// A scripted console that notes the message rows each time the program waits for a key,
// so the report holds every message the user saw.
class WatchingConsole : public platform::ScriptedConsole {
 public:
  WatchingConsole(TextScreen& s, std::string& report)
      : ScriptedConsole(s), s_(s), report_(report) {}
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

inline int Fatal(const platform::FatalExit& e, std::string& report) {
  report += "fatal: " + e.line + "\n";
  return e.exit_code;
}

inline int QuitWritesAreas(ReaderRig& rig, std::string& report,
                           const std::function<void()>& between) {
  fixtures::ScopedCwd cwd(rig.dir.path());
  TextScreen screen;
  WatchingConsole console(screen, report);
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  try {
    std::ostringstream lines;
    testing::OrFatal(areas::LocateTarget(inst, lines));
    testing::OrFatal(areas::ReadAreas(inst));
    for (auto& b : inst.main_record) b = static_cast<uint8_t>(b ^ 0x5A);
    for (auto& b : inst.screen_record) b = static_cast<uint8_t>(b ^ 0x3C);
    console.Then([&](TextScreen&) { between(); }).Key(keys::kEnter);
    for (int i = 0; i < 4; ++i) console.Key(keys::kEnter);
    shell::WriteAreas(inst, ui);
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  }
  return 0;
}

inline int StoreConfig(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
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
    shell::StoreConfigFile(inst, ui);
  } catch (const platform::FatalExit& e) {
    return Fatal(e, report);
  }
  return 0;
}

inline int SaveExted(ReaderRig& rig, std::string& report, const std::function<void()>& between) {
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
  int Size(int64_t* bytes) override { return file_->Size(bytes); }
  int ReadAt(int64_t offset, colours::LibraryRecord& r) override {
    return file_->ReadAt(offset, r);
  }
  void Close() override { file_->Close(); }
  int Save(const std::string& path, const platform::FileEdit& edit) override {
    return file_->Save(path, edit);
  }

 private:
  std::unique_ptr<colours::LibraryFile> file_;
  std::function<void()> between_;
};

inline int InsertColourSet(ReaderRig& rig, std::string& report,
                           const std::function<void()>& between) {
  fixtures::ScopedCwd cwd(rig.dir.path());
  colours::ColourLibrary lib(
      rig.dir.path(), [] { return false; }, std::make_unique<LateLibraryFile>(between));
  colours::ColourPart part{};
  part.fill(0x1E);
  platform::TextScreen::Palette palette{};
  if (!lib.Insert(colours::MakeLibraryEntry("Third", part, palette)))
    report += "not inserted\n" + lib.Failure() + "\n";
  return 0;
}

inline int KeyboardWriteBack(ReaderRig& rig, std::string& report,
                             const std::function<void()>& between) {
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

inline const Operation kQuit{"areas", QuitWritesAreas};
inline const Operation kStore{"config", StoreConfig};
inline const Operation kExted{"exted", SaveExted};
inline const Operation kLibrary{"library", InsertColourSet};
inline const Operation kKeyboard{"keyboard", KeyboardWriteBack};

struct Region {
  size_t at, length;
};

// The regions of VX.EXE an operation writes in place; every other byte must stay.
inline std::vector<Region> ExeRegions(const Operation& op, const ReaderRig& rig) {
  if (&op == &kQuit) return {{rig.MainDataPos(), 842}, {rig.ScreenDataPos(), 63}};
  if (&op == &kKeyboard) return {{rig.TablePos(), 2048}};
  return {};
}

// Each file as it was or as the clean run left it; VX.EXE region by region.
inline void ExpectOldOrNew(const std::map<std::string, Bytes>& old_files,
                           const std::map<std::string, Bytes>& new_files,
                           const std::map<std::string, Bytes>& got,
                           const std::vector<Region>& regions) {
  for (const std::string& name : ChangedFiles(old_files, got)) {
    SCOPED_TRACE(name);
    // The backup and the first copy are made just before the file is replaced: they may
    // stand beside the old file, and they are always the file as it was before the run.
    std::string backed_up;
    for (std::string_view end : {".bak", ".vxqinst-first"})
      if (name.ends_with(end)) backed_up = name.substr(0, name.size() - end.size());
    if (!backed_up.empty() && !old_files.count(name) && old_files.count(backed_up)) {
      EXPECT_TRUE(got.at(name) == old_files.at(backed_up)) << "the backup is not the old file";
      continue;
    }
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
inline std::map<std::string, Bytes> CleanRun(const Operation& op) {
  ReaderRig rig;
  ChildResult r = RunFaulted({}, [&](std::string& report) { return op.run(rig, report, [] {}); });
  EXPECT_EQ(r.exit_code, 0) << r.report;
  return SnapshotDir(rig.dir.path());
}

}  // namespace vxq::testing::robustness
