#include "exted/exted_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "areas/main_record.h"
#include "exted/editor_spec_check.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"

namespace vxq::exted {
namespace {

TEST(ExtedRecord, NewFileValuesFromTheMainRecord) {
  struct Case {
    std::string work;
    std::string refer, message;
  } cases[] = {
      {"C:\\MAIL\\WORK\\", "C:\\MAIL\\WORK\\REFER.TXT", "C:\\MAIL\\WORK\\MESSAGE.TXT"},
      {"C:\\MAIL\\WORK", "C:\\MAIL\\WORKREFER.TXT", "C:\\MAIL\\WORKMESSAGE.TXT"},
      // 60 characters: both joined names are cut to 64.
      {std::string(59, 'W') + "\\", std::string(59, 'W') + "\\REFE",
       std::string(59, 'W') + "\\MESS"},
  };
  for (const Case& c : cases) {
    areas::MainRecord main = areas::BuiltInMainRecord();
    areas::WriteString(main, areas::kWorkPathOffset, 64, c.work);
    main[724] = 1;                             // Allow disk shell swap
    main[719] = 1;                             // Enable smart shell swapping
    main[725] = 0;                             // Use EMS for swap if possible
    areas::WriteInt32(main, 720, 0x00012345);  // only the low 16 bits go over
    areas::WriteInt16(main, 791, 512);
    ExtedRecord r = NewExtedRecord(main);
    EXPECT_EQ(areas::ReadString(r, kReferOffset), c.refer);
    EXPECT_EQ(areas::ReadString(r, kMessageOffset), c.message);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[kOptionsOffset], 0);
    EXPECT_EQ(r[kEdSpecOffset], 0);
    EXPECT_EQ(r[261], 1);
    EXPECT_EQ(r[262], 1);
    EXPECT_EQ(r[263], 0);
    EXPECT_EQ(areas::ReadInt16(r, 264), 0x2345);
    EXPECT_EQ(areas::ReadInt16(r, 266), 512);
    EXPECT_EQ(r[268], 0);
    // Positions beyond each string's length are zero in a new record.
    size_t len = c.refer.size();
    for (size_t i = kReferOffset + 1 + len; i < kMessageOffset; ++i) EXPECT_EQ(r[i], 0) << i;
  }
}

TEST(ExtedRecord, FileBesideTheTargetExecutable) {
  struct Case {
    std::string target, expect;
  } cases[] = {
      {"VX.EXE", "VXEXTED.CFG"},
      {"./VX.EXE", "./VXEXTED.CFG"},
      {"/VX.EXE", "/VXEXTED.CFG"},
      {"/home/reader/vx/VX.EXE", "/home/reader/vx/VXEXTED.CFG"},
      // A long host path is kept whole: a cut one would name another file.
      {"/" + std::string(70, 'd') + "/VX.EXE", "/" + std::string(70, 'd') + "/VXEXTED.CFG"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtedFileName(c.target), c.expect) << c.target;
}

TEST(EditorSpecCheck, HostPathsIgnoringCaseDosPathsUntold) {
  fixtures::TempDir dir;
  ::mkdir((dir / "Bin").c_str(), 0755);
  fixtures::WriteFile(dir / "Bin/myEdit", {1});
  ::mkdir((dir / "Sub").c_str(), 0755);
  fixtures::ScopedCwd cwd(dir.path());
  fixtures::ScopedEnv path("PATH", dir / "Bin");
  struct Case {
    std::string spec;
    SpecCheck expect;
  } cases[] = {
      {dir / "BIN/MYEDIT", SpecCheck::kFound},
      {"BIN/MYEDIT", SpecCheck::kFound},
      {"MYEDIT", SpecCheck::kFound},  // along PATH
      {dir / "BIN/NOEDIT", SpecCheck::kNotFound},
      {"NOEDIT", SpecCheck::kNotFound},
      {"SUB", SpecCheck::kNotFound},  // a directory does not count
      {"C:\\EDITORS\\Q.EXE", SpecCheck::kCannotTell},
      {"C:Q.EXE", SpecCheck::kCannotTell},
      {"EDITORS\\Q.EXE", SpecCheck::kCannotTell},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckEditorSpec(c.spec), c.expect) << c.spec;
}

}  // namespace
}  // namespace vxq::exted
