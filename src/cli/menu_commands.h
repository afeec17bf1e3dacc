#pragma once
// The main menu's Load and Store from the command line: VXMAIN.CFG into VX.EXE (Load, then
// Quit with Y) and both records into VXMAIN.CFG (Store).

#include <ostream>
#include <string>

#include "cli/reader_settings.h"

namespace vxq::cli {

// Reads VXMAIN.CFG as Load does and writes the records into VX.EXE as Quit does, only
// where they differ. 0 done, 1 refused or failed.
int LoadConfigIntoTarget(ReaderSettings& reader, std::ostream& err);
// Writes both records to VXMAIN.CFG as Store does; a file that already holds them is left
// as it is. 0 done, 1 refused or failed.
int StoreTargetIntoConfig(ReaderSettings& reader, std::ostream& err);

// Before a write of file: names it on err when it was found in the installer's directory
// or along PATH rather than in the reader's directory, so that it never changes unawares.
void SayWhereFound(const std::string& file, const std::string& own_directory, std::ostream& err);

}  // namespace vxq::cli
