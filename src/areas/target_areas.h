#pragma once
// The main and screen installation areas of the target executable: found by their
// identification strings at start-up, read into the records, written back on "Quit".

#include <ostream>
#include <string>

#include "areas/installer.h"
#include "areas/patch_file.h"
#include "toolkit/ui.h"

namespace vxq::areas {

inline constexpr char kMainAreaId[] = "MAIN INST_05_TION AREA";
inline constexpr char kScreenAreaId[] = "SCREEN INSTAL_1.01_ AREA";

// The data position of the area behind the length-prefixed identification string. Not
// finding it, for any reason, ends the program with "ID string (...) not found".
int32_t FindArea(PatchFile& file, const std::string& id);

// Finds VX.EXE, opens it and finds both areas, printing its progress lines on out (the full
// screen does not exist yet). Every failure ends the program with its line.
void LocateTarget(Installer& inst, std::ostream& out);
// Reads both records from their areas; a short read ends the program.
void ReadAreas(Installer& inst);
// "Quit" with changed records: asks, writes both records, flushes and closes the file.
void WriteAreas(Installer& inst, toolkit::Ui& ui);

}  // namespace vxq::areas
