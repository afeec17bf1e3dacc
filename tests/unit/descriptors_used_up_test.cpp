// With no file descriptor left (a small `ulimit -n`), every look-up and open says so: none of
// them calls a file that is there missing.
#include "support/descriptors_used_up.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "areas/find_on_path.h"
#include "areas/installer.h"
#include "areas/target_areas.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "keyboard/help_update.h"
#include "keyboard/kbd_screen.h"
#include "keyboard/target_file.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/text_screen.h"

namespace vxq::testing {
namespace {

using fixtures::TempDir;

// The line of a look-up or open that found no descriptor: the file layer's sentence with
// its cause, never "not found".
std::string OutOfDescriptors(const std::string& message, const std::string& path) {
  return platform::FileMessage(message, EMFILE, path);
}

std::string FatalLine(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::FatalExit& e) {
    return e.line;
  }
  return "";
}

// A current directory and a PATH of the test's own.
struct LookUpDirs {
  TempDir cwd_dir, own_dir, path_dir;
  fixtures::ScopedCwd cwd{cwd_dir.path()};
  fixtures::ScopedEnv path{"PATH", path_dir.path()};
};

TEST(DescriptorsUsedUp, FindOnPathTellsCouldNotLookFromNotThere) {
  struct Case {
    const char* name;
    const char* where;  // "cwd" or "path", empty for nowhere
    const char* file_name;
    bool used_up;
    bool found;
    int look_error;
  } cases[] = {
      // Even the exact name is reached through descriptors of its directories.
      {"exact name here", "cwd", "VX.EXE", true, false, EMFILE},
      {"another case here", "cwd", "vx.exe", true, false, EMFILE},
      // The current directory could not be listed: it might hold the file, so no later
      // directory's file is taken.
      {"only on PATH", "path", "VX.EXE", true, false, EMFILE},
      {"nowhere, descriptors left", "", "VX.EXE", false, false, 0},
      {"another case here, descriptors left", "cwd", "vx.exe", false, true, 0},
  };
  for (const auto& c : cases) {
    LookUpDirs d;
    const std::string where = std::string(c.where) == "cwd" ? d.cwd_dir.path() : d.path_dir.path();
    if (*c.where) fixtures::WriteFile(where + "/" + c.file_name, {1, 2, 3});
    std::string name = "VX.EXE";
    int look_error = -1;
    bool found = false;
    {
      std::optional<DescriptorsUsedUp> used_up;
      if (c.used_up) used_up.emplace();
      found = areas::FindOnPath(name, d.own_dir.path(), &look_error);
    }
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(look_error, c.look_error) << c.name;
    if (!found) {
      EXPECT_EQ(name, "VX.EXE") << c.name;
    }
  }
}

TEST(DescriptorsUsedUp, StartUpLooksForTheTarget) {
  LookUpDirs d;
  fixtures::WriteFile(d.cwd_dir / "vx.exe", {1, 2, 3});
  const std::string line = Warmed([&] {
    areas::Installer inst;
    std::ostringstream out;
    // With descriptors free the file is found and fails on its content instead.
    return areas::LocateTarget(inst, out).value_or("");
  });
  EXPECT_EQ(line, OutOfDescriptors("Unable to look for VX.EXE", "VX.EXE"));
}

TEST(DescriptorsUsedUp, KeyboardOpensOfTheTargetAndTheHelpFile) {
  using Run = std::function<void(keyboard::KbdScreen&, const std::string& target)>;
  const Run open_target = [](keyboard::KbdScreen& kbd, const std::string& target) {
    keyboard::TargetFile file(keyboard::EndProgramOn(kbd));
    file.Open(target);
  };
  const Run check_help = [](keyboard::KbdScreen& kbd, const std::string& target) {
    keyboard::CommandRecords records;
    keyboard::InitRecords(records);
    keyboard::PrepareHelpFile(kbd, target, records);
  };
  struct Case {
    const char* name;
    const char* help_name;
    Run run;
    std::string message, file;  // the line: message, the file in the directory, the cause
  } cases[] = {
      {"the target", "VX.HLP", open_target, "Unable to open ", "VX.EXE"},
      {"the help file", "VX.HLP", check_help, "Unable to look for ", "VX.HLP"},
      {"the help file in another case", "vx.hlp", check_help, "Unable to look for ", "VX.HLP"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fixtures::WriteFile(dir / "VX.EXE", {1, 2, 3});
    fixtures::WriteFile(dir / c.help_name, {1, 2, 3});
    platform::TextScreen screen;
    keyboard::KbdScreen kbd(screen);
    const std::string line = Warmed([&] { return FatalLine([&] { c.run(kbd, dir / "VX.EXE"); }); });
    EXPECT_EQ(line, OutOfDescriptors(c.message + (dir / c.file), dir / c.file)) << c.name;
  }
}

}  // namespace
}  // namespace vxq::testing
