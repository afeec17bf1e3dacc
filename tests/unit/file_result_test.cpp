// The records' files without a screen: what each load and store comes to and the sentences
// it asks to be shown, with no question answered first.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "areas/config_file.h"
#include "areas/target_areas.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "support/start_up.h"

namespace vxq::areas {
namespace {

namespace fs = std::filesystem;
using Sentences = std::vector<std::string>;

// The file holds sevens while the main record starts as 0x11, so its first byte tells whether the
// load replaced it. A file of an unknown size, even 904 bytes, one short of the current 905, must
// leave the record and the changed flag alone.
TEST(ReadConfigFile, OutcomesAndSentences) {
  struct Case {
    const char* name;
    int size;  // -1: a directory of that name
    Outcome outcome;
    const char* sentence;  // after the file name, or the whole sentence when it starts with "Error"
  } cases[] = {
      {"current size", 905, Outcome::kDone, nullptr},
      {"oldest size", 849, Outcome::kDone, nullptr},
      {"unknown size", 904, Outcome::kFailed, " does not match known versions."},
      {"empty file", 0, Outcome::kFailed, " does not match known versions."},
      {"a directory", -1, Outcome::kFailed, "Error reading "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    Installer inst;
    inst.config_name = dir / "VXMAIN.CFG";
    inst.main_record.fill(0x11);
    if (c.size < 0) {
      fs::create_directory(inst.config_name);
    } else {
      fixtures::WriteFile(inst.config_name, std::vector<uint8_t>(static_cast<size_t>(c.size), 7));
    }
    FileResult r = ReadConfigFile(inst);
    EXPECT_EQ(r.outcome, c.outcome);
    // Only a load that succeeds marks the records as changed; a refused file must not.
    EXPECT_EQ(inst.records_changed, c.outcome == Outcome::kDone);
    EXPECT_EQ(inst.main_record[0], c.outcome == Outcome::kDone ? 7 : 0x11);
    if (!c.sentence) {
      EXPECT_TRUE(r.sentences.empty());
    } else if (std::string(c.sentence).rfind("Error", 0) == 0) {
      // A directory's cause follows the sentence.
      const std::string cause = c.size < 0 ? std::string(": ") + std::strerror(EISDIR) : "";
      EXPECT_EQ(r.sentences, Sentences{c.sentence + inst.config_name + cause});
    } else {
      EXPECT_EQ(r.sentences, Sentences{inst.config_name + c.sentence});
    }
  }
}

// A stored file is the 842 bytes of the main record followed by the 63 of the screen record, 905
// in all, which is the current size that loading accepts.
TEST(WriteConfigFile, StoresBothRecordsOrNamesTheFile) {
  fixtures::TempDir dir;
  Installer inst;
  inst.config_name = dir / "VXMAIN.CFG";
  inst.main_record.fill(0x44);
  inst.screen_record.fill(0x55);
  EXPECT_TRUE(WriteConfigFile(inst).Done());
  std::vector<uint8_t> expect(842, 0x44);
  expect.insert(expect.end(), 63, 0x55);
  EXPECT_EQ(fixtures::ReadFile(inst.config_name), expect);

  // A directory under the configuration's name makes the write fail whatever rights the test runs
  // with; a read-only file would not stop root.
  inst.config_name = dir / "sub";
  fs::create_directory(inst.config_name);
  FileResult r = WriteConfigFile(inst);
  EXPECT_EQ(r.outcome, Outcome::kFailed);
  EXPECT_EQ(r.sentences,
            Sentences{"Error writing " + inst.config_name + " file: " + std::strerror(EISDIR)});
}

TEST(WriteRecordsToTarget, WritesClosesAndReportsFailure) {
  for (bool limited : {false, true}) {
    SCOPED_TRACE(limited);
    fixtures::TempDir dir;
    fixtures::ScopedCwd cwd(dir.path());
    fixtures::ExeSpec spec;
    spec.main_offset = 5000;
    spec.screen_offset = 15000;
    spec.size = 24576;
    spec.keyboard_offset = 12000;
    std::vector<uint8_t> exe = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe);
    // The size limit is set in a child process so that it cannot reach the parent, which reads the
    // file afterwards. The exit code names the check that failed: 2 for a target left open, 3 for
    // a plain write that did not succeed silently, 4 for a wrong outcome or sentence under the
    // limit.
    int rc = fixtures::RunInChild([&] {
      Installer inst;
      std::ostringstream out;
      testing::OrFatal(LocateTarget(inst, out));
      testing::OrFatal(ReadAreas(inst));
      inst.main_record.fill(0xA5);
      inst.screen_record.fill(0x5A);
      // Set only after the areas are read. The main record ends below 10000 and the screen record
      // starts above it, so writing in place would change the first and then fail on the second.
      if (limited) fixtures::LimitFileSize(10000);  // the screen area lies beyond it
      FileResult r = WriteRecordsToTarget(inst);
      if (TargetOpen(inst)) return 2;
      if (!limited) return r.Done() && r.sentences.empty() ? 0 : 3;
      return r.outcome == Outcome::kFailed &&
                     r.sentences == Sentences{std::string("Error writing to EXE file: ") +
                                              std::strerror(EFBIG)}
                 ? 0
                 : 4;
    });
    EXPECT_EQ(rc, 0);
    // Both records or neither: under the limit the new copy cannot be written at all.
    if (!limited) {
      // The records start 23 and 25 bytes after the offsets given to the builder: 5000 becomes
      // 5023 and 15000 becomes 15025.
      std::fill_n(exe.begin() + 5023, 842, 0xA5);
      std::fill_n(exe.begin() + 15025, 63, 0x5A);
    }
    // Under the limit the expected bytes are still those first written, so a half-done store would
    // show here.
    EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), exe);
  }
}

}  // namespace
}  // namespace vxq::areas
