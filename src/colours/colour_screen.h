#pragma once
// The "Colors" entry of the main menu: a mock-up of the reader's screen in the colours
// being edited, with the role list, the library of colour sets, the blink switch and the
// palette editor.

#include "areas/installer.h"
#include "colours/colour_library.h"
#include "colours/screen_record.h"
#include "toolkit/ui.h"

namespace vxq::colours {

// Clears the whole screen when it starts and when it ends; the caller redraws its own.
void RunColourScreen(areas::Installer& inst, toolkit::Ui& ui);

// The same over a library file of the caller's choosing (tests use it to make files fail).
void RunColourScreen(areas::Installer& inst, toolkit::Ui& ui,
                     std::unique_ptr<LibraryFile> library_file);

}  // namespace vxq::colours
