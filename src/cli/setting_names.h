#pragma once
// How a setting gets its name on the command line: the section, a dot, and the label the
// screen shows, lower-cased, each run of other characters than letters and digits one "-".

#include <string>
#include <string_view>

namespace vxq::cli {

// "Support path" -> "support-path"; "Use 2 file names :" -> "use-2-file-names".
std::string NameFromLabel(std::string_view label);

}  // namespace vxq::cli
