// Replays every input kept beside the fuzz targets (inputs that once broke a parser, and
// the hand-made seeds) through the same bodies the fuzzers run, in the normal build.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/reader_dir.h"
#include "fuzz/fuzz_help_learning.h"
#include "fuzz/fuzz_targets.h"

namespace vxq::testing::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*body)(const uint8_t*, size_t);
};

constexpr Target kTargets[] = {
    {"key_decoder", FuzzKeyDecoder},         {"config_load", FuzzConfigLoad},
    {"exted_read", FuzzExtedRead},           {"colour_library", FuzzColourLibrary},
    {"command_table", FuzzCommandTable},     {"patch_search", FuzzPatchSearch},
    {"target_search", FuzzTargetSearch},     {"help_file", FuzzHelpFile},
    {"help_references", FuzzHelpReferences}, {"help_learning", FuzzHelpLearning},
    {"settings_text", FuzzSettingsText},
};

const fs::path kFuzzDir = fs::path(__FILE__).parent_path().parent_path() / "fuzz";

class KeptInputs : public ::testing::TestWithParam<Target> {};

TEST_P(KeptInputs, RunCleanly) {
  const Target& t = GetParam();
  int replayed = 0;
  for (const char* kind : {"regressions", "seeds"}) {
    fs::path dir = kFuzzDir / kind / t.name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      std::vector<uint8_t> bytes = fixtures::ReadFile(e.path().string());
      // A failed check inside a body aborts, which fails this test with its message.
      EXPECT_EQ(t.body(bytes.data(), bytes.size()), 0);
      ++replayed;
    }
  }
  // Bodies also meet the empty input and a single byte of each kind.
  EXPECT_EQ(t.body(nullptr, 0), 0);
  for (int b : {0, 0x1B, 0xFF}) {
    uint8_t one = static_cast<uint8_t>(b);
    EXPECT_EQ(t.body(&one, 1), 0);
  }
  RecordProperty("replayed", replayed);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, KeptInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace vxq::testing::fuzz
