#pragma once
// The main-menu actions around the records' files: the question, the progress text written
// before the work, and the messages the data layer's result calls for.

#include "areas/file_result.h"
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::shell {

// Shows each sentence of a result that was not done; a fatal one then ends the program.
void ShowResult(toolkit::Ui& ui, const areas::FileResult& result);

// What the run's writes owe the user (that no backup could be made), shown once.
void ShowWriteNotices(areas::Installer& inst, toolkit::Ui& ui);

// "Load": reads VXMAIN.CFG into the records after a yes.
void LoadConfigFile(areas::Installer& inst, toolkit::Ui& ui);
// "Store": writes both records to VXMAIN.CFG after a yes.
void StoreConfigFile(areas::Installer& inst, toolkit::Ui& ui);
enum class QuitWrite { kNotWritten, kSaved, kFailed };
// "Quit" with changed records: asks, then writes both records into VX.EXE and closes it.
// kNotWritten when the answer was no (or the file is no longer open).
QuitWrite WriteAreas(areas::Installer& inst, toolkit::Ui& ui);

}  // namespace vxq::shell
