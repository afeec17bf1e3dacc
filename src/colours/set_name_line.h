#pragma once
// The one-line editor for the name of a set going into the library, over the name box.

#include <string>

#include "toolkit/ui.h"

namespace vxq::colours {

// Returns the 28-character name, centred, or an empty string when the user pressed Esc;
// then the box keeps the text typed so far in the editing colours.
std::string RunSetNameLine(toolkit::Ui& ui);

// Moves a name to the middle of its 28 cells the way the library's names always were:
// blanks go in front while the tail, read from the end two cells at a time, is blank.
std::string CentreSetName(std::string name);

}  // namespace vxq::colours
