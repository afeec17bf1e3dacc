// "Load" and "Store" of VXMAIN.CFG, with their prompts and messages on the status line.
#include "areas/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "shell/file_actions.h"
#include "support/screen_text.h"

namespace vxq::areas {
namespace {

namespace fs = std::filesystem;
using platform::CharKey;
using platform::ScriptedConsole;
using platform::TextScreen;
using shell::LoadConfigFile;
using shell::StoreConfigFile;
namespace keys = platform::keys;

using testing::Padded;

// What of a message the 80-column status line holds: a long temporary directory (TMPDIR)
// pushes its end off the line.
std::string OnStatusLine(const std::string& text) { return text.substr(0, 80); }

// Because 13 is odd, any 256 consecutive bytes are all different (5, 18, 31, ... with 252 followed
// by 9), so a copy that starts a byte too early or too late cannot match.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + 5);
  return v;
}

// The two records start with different fill bytes, 0x11 and 0x22, so a test can tell a byte that
// was loaded from one that was left alone. The console and ui refer to screen, so screen has to be
// declared before them.
struct ConfigRun {
  ConfigRun() : console(screen) {
    inst.main_record.fill(0x11);
    inst.screen_record.fill(0x22);
    inst.config_name = dir / "VXMAIN.CFG";
  }
  std::string Name() const { return inst.config_name; }
  fixtures::TempDir dir;
  TextScreen screen;
  ScriptedConsole console;
  toolkit::Ui ui{screen, console, {}};
  Installer inst;
};

// The unknown sizes sit next to known ones (848, 904, 906) or would turn into one if cut short:
// 65536 + 905 is 905 again in 16 bits, so the lookup has to use the full 64-bit size.
TEST(ConfigLayouts, SizeTable) {
  struct Case {
    int64_t size;
    bool known;
    size_t main_part, screen_part;
  } cases[] = {
      {849, true, 803, 46}, {875, true, 829, 46}, {877, true, 831, 46}, {895, true, 832, 63},
      {899, true, 836, 63}, {905, true, 842, 63}, {904, false, 0, 0},   {906, false, 0, 0},
      {0, false, 0, 0},     {848, false, 0, 0},   {-1, false, 0, 0},    {65536 + 905, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto layout = LayoutForSize(c.size);
    ASSERT_EQ(layout.has_value(), c.known);
    if (!c.known) continue;
    EXPECT_EQ(layout->main_part, c.main_part);
    EXPECT_EQ(layout->screen_part, c.screen_part);
    EXPECT_EQ(layout->main_part + layout->screen_part, static_cast<size_t>(c.size));
  }
}

// A file of 849 bytes puts bytes 0-802 in the main record and bytes 803-848 in the first 46 of the
// screen record. What lies beyond each part keeps its fill byte, since a shorter layout says
// nothing about those settings.
TEST(LoadConfigFile, EverySizeFillsOnlyTheLeadingParts) {
  for (const auto& layout : kConfigLayouts) {
    SCOPED_TRACE(layout.total);
    ConfigRun run;
    std::vector<uint8_t> cfg = Pattern(layout.total);
    fixtures::WriteFile(run.Name(), cfg);
    run.console.Then([](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Read VXMAIN.CFG? [Y]")); });
    run.console.Key(keys::kEnter);
    LoadConfigFile(run.inst, run.ui);
    EXPECT_TRUE(run.inst.records_changed);
    for (size_t i = 0; i < kMainRecordSize; ++i) {
      // ASSERT stops at the first wrong byte, so one shifted copy does not report hundreds of
      // failures.
      ASSERT_EQ(run.inst.main_record[i], i < layout.main_part ? cfg[i] : 0x11) << i;
    }
    for (size_t i = 0; i < kScreenRecordSize; ++i) {
      // The screen part begins in the file right after this layout's own main part, not at the
      // size of the full main record.
      ASSERT_EQ(run.inst.screen_record[i],
                i < layout.screen_part ? cfg[layout.main_part + i] : 0x22)
          << i;
    }
    EXPECT_EQ(run.screen.Text(25), Padded("Reading new defaults..."));
    EXPECT_EQ(run.console.Bells(), 0);
  }
}

// 904 and 906 miss a known size by one byte, and 0 is an empty file; the size alone decides,
// before either record is touched.
TEST(LoadConfigFile, UnknownSizesChangeNothing) {
  for (size_t size : {904u, 906u, 0u, 100u}) {
    SCOPED_TRACE(size);
    ConfigRun run;
    fixtures::WriteFile(run.Name(), Pattern(size));
    std::string shown;
    run.console.Key(CharKey('y'));
    // This runs while the message waits for a key, the one moment it is sure to be on the line;
    // the Enter after it dismisses the message.
    run.console.Then([&](TextScreen& s) { shown = s.Text(25); });
    run.console.Key(keys::kEnter);
    LoadConfigFile(run.inst, run.ui);
    const std::string expect =
        OnStatusLine(run.Name() + " does not match known versions.. Press any key...");
    EXPECT_EQ(shown.substr(0, expect.size()), expect);
    EXPECT_FALSE(run.inst.records_changed);
    MainRecord before;
    before.fill(0x11);
    EXPECT_EQ(run.inst.main_record, before);
    // Index 62 is the last byte of the 63-byte screen record.
    EXPECT_EQ(run.inst.screen_record[62], 0x22);
  }
}

// A directory under the file's name exists but cannot be read as a file. The system reports EISDIR
// for it whatever user runs the test, so no change of permissions is needed.
TEST(LoadConfigFile, UnreadableFiles) {
  ConfigRun run;
  fs::create_directory(run.Name());
  std::string shown;
  run.console.Key(CharKey('Y'));
  run.console.Then([&](TextScreen& s) { shown = s.Text(25); });
  run.console.Key(keys::kEnter);
  LoadConfigFile(run.inst, run.ui);
  const std::string expect = OnStatusLine("Error reading " + run.Name() + ": " +
                                          std::strerror(EISDIR) + ". Press any key...");
  EXPECT_EQ(shown.substr(0, expect.size()), expect);
  EXPECT_FALSE(run.inst.records_changed);
}

// The mode allows reading, yet the load is refused, with a message that carries no system error
// text. It runs unprivileged because root is not held back by permission bits.
TEST(LoadConfigFile, ReadOnlyFileIsRefused) {
  ConfigRun run;
  fixtures::WriteFile(run.Name(), Pattern(905));
  ::chmod(run.Name().c_str(), 0444);
  fixtures::OpenToAll(run.dir.path());
  int rc = fixtures::RunUnprivileged([&] {
    std::string shown;
    run.console.Key(CharKey('Y'));
    run.console.Then([&](TextScreen& s) { shown = s.Text(25); });
    run.console.Key(keys::kEnter);
    LoadConfigFile(run.inst, run.ui);
    // The checks are folded into the return value, 0 when all hold and 2 otherwise, because that
    // number is all the test looks at after the call. rfind with position 0 asks whether the text
    // starts with the message.
    bool ok = shown.rfind("Error reading " + run.Name() + ". Press any key...", 0) == 0 &&
              !run.inst.records_changed && run.inst.main_record[0] == 0x11;
    return ok ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
}

TEST(LoadConfigFile, AnswerNoDoesNothing) {
  ConfigRun run;
  fixtures::WriteFile(run.Name(), Pattern(905));
  run.console.Key(CharKey('n'));
  LoadConfigFile(run.inst, run.ui);
  EXPECT_FALSE(run.inst.records_changed);
  EXPECT_EQ(run.inst.main_record[0], 0x11);
  EXPECT_EQ(run.screen.Text(25), Padded("Read VXMAIN.CFG? [Y]"));
}

// The stored file is the main record followed directly by the screen record, 842 + 63 = 905 bytes,
// whatever size the file had before.
TEST(StoreConfigFile, WritesBothRecordsAndReadsBack) {
  ConfigRun run;
  std::vector<uint8_t> main = Pattern(842), screen = Pattern(63);
  std::copy(main.begin(), main.end(), run.inst.main_record.begin());
  std::copy(screen.begin(), screen.end(), run.inst.screen_record.begin());
  fixtures::WriteFile(run.Name(), std::vector<uint8_t>(849, 0xEE));  // an older file
  run.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Save changes to VXMAIN.CFG? [Y]")); });
  run.console.Key(CharKey('Y'));
  StoreConfigFile(run.inst, run.ui);
  EXPECT_FALSE(run.inst.records_changed);
  EXPECT_EQ(run.screen.Text(25), Padded("Storing new defaults..."));
  std::vector<uint8_t> expect = main;
  expect.insert(expect.end(), screen.begin(), screen.end());
  EXPECT_EQ(fixtures::ReadFile(run.Name()), expect);
  // Nothing left beside it but the file as it was before, as the backup and the first copy.
  EXPECT_EQ(fixtures::ReadFile(run.Name() + ".bak"), std::vector<uint8_t>(849, 0xEE));
  EXPECT_EQ(fixtures::ReadFile(run.Name() + ".vxqinst-first"), std::vector<uint8_t>(849, 0xEE));
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir.path()), fs::directory_iterator{}), 3);

  // The second run has its own directory but points at the first run's file, and its records hold
  // the fill bytes, so equality can come just from the load. Loading marks the records as changed;
  // storing to the configuration file does not.
  ConfigRun back;
  back.inst.config_name = run.Name();
  back.console.Key(keys::kEnter);
  LoadConfigFile(back.inst, back.ui);
  EXPECT_EQ(back.inst.main_record, run.inst.main_record);
  EXPECT_EQ(back.inst.screen_record, run.inst.screen_record);
  EXPECT_TRUE(back.inst.records_changed);
}

TEST(StoreConfigFile, AnswerNoWritesNothing) {
  ConfigRun run;
  // Esc counts as no, although Enter would take the [Y] shown in the prompt.
  run.console.Key(keys::kEsc);
  StoreConfigFile(run.inst, run.ui);
  EXPECT_FALSE(fs::exists(run.Name()));
  EXPECT_EQ(run.screen.Text(25), Padded("Save changes to VXMAIN.CFG? [Y]"));
}

TEST(StoreConfigFile, DirectoryOfThatNameIsAnError) {
  ConfigRun run;
  fs::create_directory(run.Name());
  std::string shown;
  run.console.Key(keys::kEnter);
  run.console.Then([&](TextScreen& s) { shown = s.Text(25); });
  run.console.Key(keys::kEnter);
  StoreConfigFile(run.inst, run.ui);
  // 19 is the 14 characters of "Error writing " plus the 5 of " file"; the system's reason after
  // them is not compared.
  EXPECT_EQ(shown.substr(0, run.Name().size() + 19), "Error writing " + run.Name() + " file");
  EXPECT_TRUE(fs::is_directory(run.Name()));
  EXPECT_EQ(run.console.Bells(), 1);
}

TEST(StoreConfigFile, FailedStoreKeepsTheOldFile) {
  ConfigRun run;
  std::vector<uint8_t> old = Pattern(905);
  fixtures::WriteFile(run.Name(), old);
  ::chmod(run.Name().c_str(), 0444);
  fixtures::OpenToAll(run.dir.path());
  int rc = fixtures::RunUnprivileged([&] {
    std::string shown;
    run.console.Key(keys::kEnter);
    run.console.Then([&](TextScreen& s) { shown = s.Text(25); });
    run.console.Key(keys::kEnter);
    StoreConfigFile(run.inst, run.ui);
    return shown.rfind("Error writing " + run.Name() + " file. Press any key...", 0) == 0 ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(fixtures::ReadFile(run.Name()), old);
  // One entry means that the refused store left neither a backup nor a partial file beside the old
  // one.
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir.path()), fs::directory_iterator{}), 1);
}

// A store that fails after part of the new content was written keeps the old file whole.
TEST(StoreConfigFile, StoreFailingPartWayKeepsTheOldFile) {
  ConfigRun run;
  std::vector<uint8_t> old = Pattern(849);
  fixtures::WriteFile(run.Name(), old);
  // The child process keeps the size limit to itself; set in the test process it would also hit
  // the tests that follow.
  int rc = fixtures::RunInChild([&] {
    fixtures::LimitFileSize(300);  // the new file stops after 300 of its 905 bytes
    std::string shown;
    run.console.Key(keys::kEnter);
    run.console.Then([&](TextScreen& s) { shown = s.Text(25); });
    run.console.Key(keys::kEnter);
    StoreConfigFile(run.inst, run.ui);
    return shown.rfind("Error writing " + run.Name() + " file: " + std::strerror(EFBIG), 0) == 0
               ? 0
               : 2;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(fixtures::ReadFile(run.Name()), old);
  // A successful store leaves three files here; a failed one has to remove its partial file and
  // leave no backup.
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir.path()), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace vxq::areas
