#pragma once
// The installer's own help text, compiled as the build compiles it, in a help window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "support/help_fixture.h"
#include "toolkit/help_window.h"

namespace vxq::testing {

inline std::unique_ptr<toolkit::HelpWindow> InstallerHelp() {
  std::string path = platform::DirectoryOf(__FILE__) + "/../../help/vxqinst_help.txt";
  auto source = platform::ReadWholeFile(path);
  EXPECT_TRUE(source) << path;
  if (!source) return nullptr;
  std::unique_ptr<helpfile::HelpFile> file;
  EXPECT_EQ(helpfile::HelpFile::FromBytes(CompileHelp(std::string(source->begin(), source->end())),
                                          &file),
            helpfile::kHelpOk);
  return std::make_unique<toolkit::HelpWindow>(std::move(file));
}

}  // namespace vxq::testing
