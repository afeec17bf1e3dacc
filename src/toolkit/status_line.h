#pragma once
// The status line (the last screen row) and the prompts that use it.

#include <string>
#include <string_view>

#include "toolkit/ui.h"

namespace vxq::toolkit {

// Writes text at column 1 of row, padded with blanks to the screen width, in the status
// colours. The text cursor does not move. A longer text is cut at the screen width.
void WriteStatus(Ui& ui, std::string_view text, int row);
// A progress text, written before work that can take time: the status line as WriteStatus
// writes it, shown on the display at once rather than at the next key.
void WriteProgress(Ui& ui, std::string_view text);
// text + ". Press any key..." on the status line, a bell, one key; then the row's
// characters come back.
void ShowMessage(Ui& ui, std::string_view text);
// prompt + " [" + letter + "]"; Y yes, N or Esc no, Enter or the left button the default.
// Other keys are ignored and the prompt keeps waiting.
bool AskYesNo(Ui& ui, std::string_view prompt, char default_letter = 'Y');
void ReportNoMemory(Ui& ui);
// The toolkit's error handler: an empty message becomes "Internal error " + code.
void ReportToolkitError(Ui& ui, int code, std::string_view message = {});

uint8_t StatusColour(const platform::TextScreen& s);

}  // namespace vxq::toolkit
