#pragma once
// vxqinst --restore [bak|first] [DIR]: puts the reader's files back as they were one save ago
// (NAME.bak) or before VXQINST first changed them (NAME.vxqinst-first). Every file of the
// reader that has a copy of that step is restored from it, through the safe write, so the file
// it replaces becomes the new NAME.bak. Copies that someone else could have planted (another
// owner, more links than the installer's own) are refused before anything is written.

#include <ostream>
#include <string>

namespace vxq::cli {

enum class RestoreStep { kBackup, kFirst };

struct RestoreRequest {
  RestoreStep step = RestoreStep::kBackup;
  std::string own_directory;  // where VX.EXE is looked for after the current directory
};

// What it restored on out, refusals and failures on err; 0 done, 1 refused or failed (also
// when there was nothing to restore).
int RunRestore(const RestoreRequest& request, std::ostream& out, std::ostream& err);

// The ending of a copy of the step: ".bak" or ".vxqinst-first".
const char* CopyEnding(RestoreStep step);

}  // namespace vxq::cli
