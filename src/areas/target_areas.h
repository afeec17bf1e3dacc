#pragma once
// The main and screen installation areas of the target executable: found by their
// identification strings at start-up, read into the records, written back on "Quit".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/file_result.h"
#include "areas/installer.h"
#include "areas/patch_file.h"
#include "platform/line_out.h"

namespace vxq::areas {

inline constexpr char kMainAreaId[] = "MAIN INST_05_TION AREA";
inline constexpr char kScreenAreaId[] = "SCREEN INSTAL_1.01_ AREA";

// The data position of the area behind the length-prefixed identification string. Not
// finding it, for any reason, ends the program with "ID string (...) not found" and a second
// line naming the file called name: that it does not contain it, or its read error.
int32_t FindArea(PatchFile& file, const std::string& id, const std::string& name = "VX.EXE");

// Each step of the start-up gives the line of its failure, or nothing when it got through;
// the full screen ends the program with that line, the command line reports it.
//
// Finds VX.EXE, opens it and finds both areas, printing its progress lines on out (the full
// screen does not exist yet). Opened only for reading, the file serves a caller that will
// not write the records back. Given the keyboard installation area's text, the same pass
// over the file finds its first place too (into inst.keyboard_text_at), for CheckAreasApart
// and the keyboard's own search.
[[nodiscard]] std::optional<std::string> LocateTarget(
    Installer& inst, platform::LineOut out,
    platform::OpenMode mode = platform::OpenMode::kReadWrite, std::string_view keyboard_id = {});
// Reads both records from their areas; a short read is a failure.
[[nodiscard]] std::optional<std::string> ReadAreas(Installer& inst);
// An executable whose areas overlap (a damaged or hostile file) is refused: writing one
// would destroy another. keyboard_id is the keyboard installation area's text.
[[nodiscard]] std::optional<std::string> CheckAreasApart(Installer& inst,
                                                         const std::string& keyboard_id);
// The three in turn, up to the first failure.
[[nodiscard]] std::optional<std::string> LoadTarget(Installer& inst, platform::LineOut out,
                                                    platform::OpenMode mode,
                                                    const std::string& keyboard_id);
// What of the records differs from VX.EXE as it was read ("options", "colours"), in the
// words the end of the run uses.
std::vector<std::string> ChangedParts(const Installer& inst);
// Whether the executable is still open for the records to be written back.
bool TargetOpen(const Installer& inst);
// Lays both records into edit (a patched copy of the open executable), with the checks that
// the areas still stand where they were found in the file that was opened; the executable
// must be open. Lets other changes to the same file go into the same write.
void PutRecords(const Installer& inst, platform::FileEdit& edit);
// Writes both records into their areas in one safe write and closes the file. A failure
// (the areas moved, the file changed underneath, a write error) comes to kFailed with
// nothing written; the file is closed all the same.
FileResult WriteRecordsToTarget(Installer& inst);

}  // namespace vxq::areas
