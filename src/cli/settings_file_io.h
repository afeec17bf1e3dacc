#pragma once
// The FILE of --export and --import: reached through the path walk like every file of the
// reader, as the user the walk chose, never as whoever runs the command. A file that is
// not regular is taken only as a descriptor the caller opened ("-", /dev/stdin,
// /dev/stdout, /dev/fd/N), read or written through that descriptor itself: reopening it by
// name would give the run rights that the caller's descriptor never had.

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/plain_text.h"

namespace vxq::cli {

// The first words of every export; an existing file without them is never replaced.
inline constexpr std::string_view kExportHeader = "# Settings of ";
// An import larger than this is no settings file.
inline constexpr size_t kMaxSettingsFile = 1024 * 1024;

// Writes text to the export's FILE: "-" or "" is out; shown names FILE in messages and path
// is where it is opened. nullopt when written, else why not.
std::optional<platform::Refusal> WriteSettingsFile(const std::string& shown,
                                                   const std::string& path, const std::string& text,
                                                   std::ostream& out);

struct SettingsFileText : platform::Refusal {
  std::optional<std::string> text;  // there when it could be read
};
// Reads the import's FILE ("-" is in).
SettingsFileText ReadSettingsFile(const std::string& shown, const std::string& path,
                                  std::istream& in);

}  // namespace vxq::cli
