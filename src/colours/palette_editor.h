#pragma once
// The palette editor (Ctrl P): sets each of the sixteen palette registers to one of the 64
// colour values while all 256 attributes show the effect. Every change goes straight into
// the record's palette part and to the display.

#include <functional>
#include <optional>

#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::colours {

// Takes the copy of the screen that the editor gives back on leaving; nothing when there
// is no memory for it.
using ScreenSaver = std::function<std::optional<platform::SavedRect>(const platform::TextScreen&)>;

std::optional<platform::SavedRect> SaveWholeScreen(const platform::TextScreen& s);

void RunPaletteEditor(areas::ScreenRecord& record, toolkit::Ui& ui,
                      const ScreenSaver& save = SaveWholeScreen);

}  // namespace vxq::colours
