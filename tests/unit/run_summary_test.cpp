// The closing line's sentences from the session's account: lists, plurals, and file names
// shown, never sent.
#include "shell/run_summary.h"

#include <gtest/gtest.h>

namespace vxq::shell {
namespace {

using Written = platform::WriteSession::Written;

// Each sentence appears only when the account has something for it, so an empty account gives an
// empty line. The verb follows the count: two backups give "the previous files are", one gives
// "the previous file is".
TEST(RunSummary, SaysWhatWasWrittenWhereTheOldFilesAreAndWhatWasDropped) {
  struct Case {
    const char* name;
    // A row gives the path, the changed parts, the backup, the first copy, then whether the file
    // was written in place and whether it is new. An empty backup or first copy keeps the file out
    // of that sentence.
    std::vector<Written> written;
    std::vector<std::string> dropped;
    std::string line;
  } cases[] = {
      {"nothing", {}, {}, ""},
      {"three files, two backups, one new",
       {{"VX.EXE", {"keys"}, "VX.EXE.bak", "VX.EXE.vxqinst-first", false, false},
        {"VX.HLP", {}, "VX.HLP.bak", "", false, false},
        {"VX.HLP.REF", {}, "", "", false, true}},
       {},
       "Saved VX.EXE (keys), VX.HLP and VX.HLP.REF; the previous files are VX.EXE.bak and "
       "VX.HLP.bak. The file as it was before VXQINST first changed it is kept as "
       "VX.EXE.vxqinst-first. VX.HLP.REF is new."},
      {"two written in place",
       {{"VX.EXE", {"options"}, "", "", true, false}, {"VXMAIN.CFG", {}, "", "", true, false}},
       {},
       "Saved VX.EXE (options) and VXMAIN.CFG. VX.EXE and VXMAIN.CFG were written in place and "
       "have no backup."},
      {"dropped only", {}, {"colours"}, "The changes to the colours were not saved to VX.EXE."},
      // Names come from the file system: their control characters are shown as text.
      {"a name with an escape sequence",
       {{"/r/a\x1b[2Jb/VX.EXE",
         {"options", "colours"},
         "/r/a\x1b[2Jb/VX.EXE.bak",
         "",
         false,
         false}},
       {"options"},
       "Saved /r/a^[[2Jb/VX.EXE (options, colours); the previous file is /r/a^[[2Jb/VX.EXE.bak. "
       "The changes to the options were not saved to /r/a^[[2Jb/VX.EXE."},
  };
  for (const auto& c : cases) {
    // The dropped changes are told against this name. With nothing written there is no path to
    // take, so VX.EXE is used; otherwise the first written path, which is how the escape sequence
    // also reaches the last sentence of its row.
    const std::string target = c.written.empty() ? "VX.EXE" : c.written.front().path;
    EXPECT_EQ(RunSummary(c.written, c.dropped, target), c.line) << c.name;
  }
}

}  // namespace
}  // namespace vxq::shell
