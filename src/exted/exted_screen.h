#pragma once
#include <functional>
#include <memory>
#include <span>

#include "areas/installer.h"
#include "exted/exted_fields.h"
#include "toolkit/entry_form.h"
#include "toolkit/ui.h"

namespace vxq::exted {

// How the editor screen ends: back to the main menu, or with the whole installer, at once
// and with exit code 0, when its window cannot be made.
enum class EditorEnd { kBackToMenu, kEndInstaller };

// The "Editor" entry: finds or creates VXEXTED.CFG beside the target executable, edits
// its fields and saves it on request. It never touches the main record.
EditorEnd EditExternalEditor(areas::Installer& inst, toolkit::Ui& ui);

// Makes the entry window; a failure to make it (std::bad_alloc) ends the installer.
using WindowMaker = std::function<std::unique_ptr<toolkit::EntryForm>(toolkit::Ui&)>;
std::unique_ptr<toolkit::EntryForm> MakeEditorWindow(toolkit::Ui& ui);
// fields: the screen's fields, which a test may place otherwise.
EditorEnd EditExternalEditor(areas::Installer& inst, toolkit::Ui& ui, const WindowMaker& make,
                             std::span<const ExtedField> fields = kExtedFields);

}  // namespace vxq::exted
