// The full-screen start reaches its menu without building a C++ locale or the standard
// streams: they would map most of the C++ runtime's code in for a run that never prints
// through them. The command line builds them when it first prints, which also shows that the
// preloaded note-taker sees them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

std::vector<std::string> NoteEnv(const std::string& log) {
  return {"LD_PRELOAD=" VXQ_LOCALE_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
          "VXQ_LOCALE_LOG=" + log};
}

// What the run noted; no file when it noted nothing.
std::string Notes(const std::string& log) {
  std::ifstream in(log);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StartStreams, FullScreenBuildsNoLocaleBeforeTheMenu) {
  ReaderRig rig;
  fixtures::TempDir logs;
  const std::string log = logs.path() + "/notes";
  PtyRun run(InRig(rig, NoteEnv(log)));
  ASSERT_TRUE(run.WaitForText("Keyboard")) << run.ScreenText();
  EXPECT_EQ(Notes(log), "");
}

TEST(StartStreams, CommandLineBuildsThemWhenItPrints) {
  ReaderRig rig;
  fixtures::TempDir logs;
  const std::string log = logs.path() + "/notes";
  RunOptions o = InRig(rig, NoteEnv(log));
  o.args = {"--version"};
  PtyRun run(o);
  EXPECT_EQ(run.WaitExit(), 0) << run.ScreenText();
  EXPECT_NE(Notes(log).find("locale"), std::string::npos);
}

}  // namespace
}  // namespace vxq::testing
