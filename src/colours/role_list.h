#pragma once
// The role list (Ctrl E) and its colour chooser: pick one of the sixteen shown roles, then
// one of the 256 attributes for it, watching the role's label take the colour. F1 shows the
// help of either; the wheel moves in the role list.

#include "colours/colour_preview.h"
#include "toolkit/ui.h"

namespace vxq::colours {

// Edits set in place; true when a role left the chooser with another attribute than it had.
bool RunRoleList(toolkit::Ui& ui, AttributeSet set);

// The chooser for role (0-15); the role list's line for it is redrawn as the cursor moves.
// mark_attr colours the line's selection mark.
void RunColourChooser(toolkit::Ui& ui, AttributeSet set, size_t role, uint8_t mark_attr);

}  // namespace vxq::colours
