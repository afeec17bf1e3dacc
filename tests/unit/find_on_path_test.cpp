/*
 * Checks the order in which a file name is looked up: the current directory, then the installer's
 * own directory, then the PATH directories in turn. Each test builds these under a temporary root,
 * puts small files in some of them and calls FindOnPath. The name goes in and comes out through
 * one string, so the tests check both the result and what the string then holds.
 */
#include "areas/find_on_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"

namespace vxq::areas {
namespace {

namespace fs = std::filesystem;

// Current directory, the installer's own directory and two PATH directories.
struct Dirs {
  Dirs() : cwd(root / "cwd"), path("PATH", root / "p1" + ":" + "" + ":" + root / "p2") {}
  fixtures::TempDir root;
  // Members are initialised in the order they are declared, so this creates the directories after
  // the root exists and before cwd enters one of them. Moving it below cwd would break that.
  bool made = MakeAll();
  fixtures::ScopedCwd cwd;
  fixtures::ScopedEnv path;
  bool MakeAll() {
    for (const char* d : {"cwd", "own", "p1", "p2"}) fs::create_directory(root / d);
    return true;
  }
  void Put(const std::string& rel) { fixtures::WriteFile(root / rel, {1}); }
  std::string own() const { return root / "own"; }
};

TEST(FindOnPath, Order) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string expect;  // relative to the root; "=" for the name as given; "" for not found
  } cases[] = {
      {"as given first", {"cwd/VXMAIN.CFG", "own/VXMAIN.CFG", "p1/VXMAIN.CFG"}, "="},
      {"own directory before PATH", {"own/VXMAIN.CFG", "p1/VXMAIN.CFG"}, "own/VXMAIN.CFG"},
      {"PATH in order", {"p1/VXMAIN.CFG", "p2/VXMAIN.CFG"}, "p1/VXMAIN.CFG"},
      {"later PATH entry", {"p2/VXMAIN.CFG"}, "p2/VXMAIN.CFG"},
      {"case-insensitive as given", {"cwd/vxmain.cfg"}, "vxmain.cfg"},
      {"case-insensitive on PATH", {"p2/VxMain.Cfg"}, "p2/VxMain.Cfg"},
      {"exact name before another case", {"p1/vxmain.cfg", "p1/VXMAIN.CFG"}, "p1/VXMAIN.CFG"},
      {"nowhere", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dirs d;
    for (const auto& f : c.files) d.Put(f);
    std::string name = "VXMAIN.CFG";
    bool found = FindOnPath(name, d.own());
    EXPECT_EQ(found, !c.expect.empty());
    // A name found exactly as given, or not found at all, must come back unchanged.
    if (c.expect == "=" || c.expect.empty()) {
      EXPECT_EQ(name, "VXMAIN.CFG");
    } else if (c.expect.find('/') == std::string::npos) {
      // No slash means a match in the current directory: the name takes the spelling on disk but
      // gains no directory.
      EXPECT_EQ(name, c.expect);
    } else {
      EXPECT_EQ(name, d.root / c.expect);
    }
  }
}

// Both an exact and a differently spelt directory stand earlier in the order, and the search must
// pass them to reach the real file.
TEST(FindOnPath, DirectoriesAreNoCandidates) {
  Dirs d;
  fs::create_directory(d.root / "cwd/VX.EXE");
  fs::create_directory(d.root / "own/vx.exe");
  d.Put("p2/VX.EXE");
  std::string name = "VX.EXE";
  EXPECT_TRUE(FindOnPath(name, d.own()));
  EXPECT_EQ(name, d.root / "p2/VX.EXE");
}

TEST(FindOnPath, FullNamesOverTheLimitAreSkipped) {
  // The expected result adds the ten characters of "/p2/VX.EXE" to the root, so the root may have
  // at most 69 for it to fit.
  Dirs d;
  // A PATH directory whose full name would make the file's name longer than 79 characters.
  std::string deep = d.root / std::string(80, 'd');
  fs::create_directory(deep);
  fixtures::WriteFile(deep + "/VX.EXE", {1});
  d.Put("p2/VX.EXE");
  fixtures::ScopedEnv path("PATH", deep + ":" + (d.root / "p2"));
  std::string name = "VX.EXE";
  EXPECT_TRUE(FindOnPath(name, d.own()));
  EXPECT_EQ(name, d.root / "p2/VX.EXE");
}

// An empty name joined to a directory would name the directory itself, so it must not count as
// found.
TEST(FindOnPath, EmptyNameAndEmptyPath) {
  Dirs d;
  fixtures::ScopedEnv path("PATH", std::nullopt);
  std::string empty;
  EXPECT_FALSE(FindOnPath(empty, d.own()));
  std::string name = "VX.EXE";
  EXPECT_FALSE(FindOnPath(name, ""));
  EXPECT_EQ(name, "VX.EXE");
}

}  // namespace
}  // namespace vxq::areas
