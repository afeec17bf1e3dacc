#include "shell/help_setup.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "areas/find_on_path.h"
#include "helpfile/help_file.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "toolkit/help_window.h"

namespace vxq::shell {

namespace {

constexpr const char* kHelpFileName = "VXQINST.HLP";

// As given, the installer's own directory, the installed data directory beside it,
// then along PATH. A directory that could not be read ends the look-up with its errno in
// look_error: the file may be there.
std::optional<std::string> FindHelpFile(const std::string& own_directory, int* look_error) {
  std::vector<std::string> dirs;
  if (!own_directory.empty()) {
    dirs.push_back(own_directory);
    dirs.push_back(platform::JoinPath(own_directory, "../share/vxqinst"));
  }
  // PATH as the shared look-up walks it, but without its limit on the length of names
  // the installer keeps: this name is only opened, so a deep directory must not hide it.
  for (const std::string& dir : areas::PathDirectories()) dirs.push_back(dir);
  if (auto found = platform::ResolveDosName(kHelpFileName, look_error)) return found;
  for (const std::string& dir : dirs) {
    if (*look_error != 0) return std::nullopt;
    if (auto found = platform::FindInDirectory(dir, kHelpFileName, look_error)) return found;
  }
  return std::nullopt;
}

// The start-up line of a help file that cannot be used, from a file operation's result.
// One line per cause a user can act on (no file, not a help file, no memory); anything else
// shows its code, with 100 for a file cut short, which has no errno of its own.
std::string FailureLine(int code, const std::string& path) {
  constexpr int kCutShortStatus = 100;
  switch (code) {
    case ENOENT:
      return std::string("Help file ") + kHelpFileName + " not found";
    case helpfile::kNotHelpFile:
      return "Help file has invalid format";
    case ENOMEM:
      return "Insufficient memory";
    case platform::kShortTransfer:
      return "Help initialization error " + std::to_string(kCutShortStatus);
    default:
      // The number is the line the reader's users know; the cause says what it means here.
      return platform::FileMessage("Help initialization error " + std::to_string(code), code, path);
  }
}

}  // namespace

void CreateHelpWindow(areas::Installer& inst, toolkit::Ui& ui) {
  std::unique_ptr<helpfile::HelpFile> file;
  int look_error = 0;
  std::optional<std::string> path = FindHelpFile(inst.own_directory, &look_error);
  int code = look_error != 0 ? look_error : ENOENT;
  if (path) {
    try {
      code = helpfile::HelpFile::Open(*path, &file);
    } catch (const std::bad_alloc&) {
      code = ENOMEM;
    }
  }
  if (code != helpfile::kHelpOk) platform::Fatal(FailureLine(code, path.value_or(kHelpFileName)));
  auto window = std::make_shared<toolkit::HelpWindow>(std::move(file));
  ui.help = [window, &ui](int topic) { toolkit::ShowHelpTopic(ui, *window, topic); };
}

}  // namespace vxq::shell
