#pragma once
// Finding settings and reading them: --list, --get and --describe. The names and what
// each setting takes come from the program's own tables; only a value needs the reader.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_table.h"

namespace vxq::cli {

class ReaderSettings;

// The names that start with prefix (every name when it is empty), one a line. Opens no
// file, so that shell completion reads nothing in the directory it runs in.
int ListSettings(std::string_view prefix, std::ostream& out, std::ostream& err);

// One name prints its bare value; several names, or a prefix ending in ".", print
// "name = value" lines as the export writes them, ready for --import.
int GetSettings(ReaderSettings& reader, const std::vector<std::string>& items, std::ostream& out,
                std::ostream& err);

// The label, the prompt, what the setting takes, where it lives, and its current value.
int DescribeSetting(ReaderSettings& reader, std::string_view name, std::ostream& out,
                    std::ostream& err);
// The lines of a description that need no reader.
std::string DescriptionText(const Setting& s);

// Writes text to out and flushes it; 0 when it arrived, else 1 with the cause on err.
int PrintOutput(std::ostream& out, std::ostream& err, const std::string& text);

}  // namespace vxq::cli
