#pragma once
// The settings command line: export, import, get and set, load, store and check, on the
// reader found as the full screen finds it, without a screen.

#include <ostream>
#include <string>
#include <vector>

namespace vxq::cli {

enum class SettingsAction { kExport, kImport, kGet, kSet, kList, kDescribe, kLoad, kStore, kCheck };

struct SettingsRequest {
  SettingsAction action = SettingsAction::kExport;
  std::string file;                // export: where to ("" or "-": out); import: from ("-": in)
  std::string file_path;           // where file is opened, when not file itself (as named
                                   // before the change to DIR); errors show file
  std::vector<std::string> items;  // get: the names and prefixes; set: the NAME=VALUE
                                   // arguments; list: the prefix, if any; describe: the name
  std::string own_directory;       // where the installer's own files are looked for
  std::string version;             // named in the export's first comment
  bool dry_run = false;            // import, set: say what would change, write nothing
};

// Runs one request; the exit code: 0 done, 1 refused or failed (for a check: something out
// of step). Errors go to err, one a line, as FILE:LINE: sentence where they have a place;
// nothing is written on any error.
int RunSettingsCommand(const SettingsRequest& request, std::ostream& out, std::ostream& err,
                       std::istream* in = nullptr);

// The whole export of a reader's settings.
class ReaderSettings;
std::string ExportText(ReaderSettings& reader, const std::string& version);

}  // namespace vxq::cli
