#include "keyboard/help_learning_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "keyboard/help_learning.h"
#include "keyboard/help_update.h"
#include "platform/files.h"

namespace vxq::keyboard {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A message row in the normal attribute, cut to the width of the screen.
void ShowRow(KbdScreen& screen, int row, std::string text) {
  if (text.size() > 80) text.resize(80);
  screen.ClearRow(1, row, screen.Attr().normal);
  screen.WriteAt(text, row, 1, screen.Attr().normal);
}

}  // namespace

int CreateNewFile(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // Run by the administrator in a user's directory, the file still belongs to that user.
  struct stat dir {};
  const std::string dir_name = platform::DirectoryOf(path);
  if (::geteuid() == 0 && ::stat(dir_name.empty() ? "." : dir_name.c_str(), &dir) == 0 &&
      ::fchown(fd, dir.st_uid, dir.st_gid) != 0) {
    // Refused: the file stays the administrator's, as any file created here would.
  }
  int rc = 0;
  size_t done = 0;
  while (rc == 0 && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) rc = n < 0 ? errno : EIO;  // shown through strerror, so an errno value
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (::close(fd) != 0 && rc == 0) rc = errno;
  if (rc != 0) {
    ::unlink(path.c_str());  // ours: O_EXCL made it
    return rc;
  }
  const int dfd =
      ::open(dir_name.empty() ? "." : dir_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

HelpSetup PrepareHelpReferences(KbdScreen& screen, KbdPrompts& prompts,
                                const std::string& target_path, const CommandRecords& records) {
  HelpSetup setup;
  const std::optional<std::string> help = platform::ResolveDosName(HelpFilePath(target_path));
  if (!help) return setup;  // the update names the missing help file
  const std::string ref_path = HelpReferencesName(*help);
  if (platform::ResolveDosName(ref_path)) return setup;
  std::optional<LearnedReferences> learned = LearnHelpFile(*help, records);
  if (!learned) return setup;  // unreadable: the update says so

  setup.learning = true;
  setup.help_name = BaseName(*help);
  const std::string ref_name = BaseName(ref_path);
  platform::TextScreen& s = screen.Screen();
  platform::ScreenStateGuard keep(s);
  keep.KeepCells(platform::Rect{1, 1, 2, 80}).KeepCursor();

  ShowRow(screen, 1,
          "Learned from " + setup.help_name + ": " + std::to_string(learned->tied) +
              " key fields tied, " + std::to_string(learned->untied) + " left; " +
              (learned->page ? "function-key page found." : "no function-key page found."));
  std::string outcome;
  if (!learned->Learned()) {
    outcome = "Nothing learned, nothing written: " + setup.help_name + " will not be updated.";
  } else {
    const int rc =
        CreateNewFile(ref_path, LearnedReferencesText(*learned, records, setup.help_name));
    if (rc == 0) {
      outcome = "Written to " + ref_name + " and used for this run.";
    } else {
      outcome = ref_name + " not written: " + std::strerror(rc) + "; used for this run only.";
      if (outcome.size() > 65) outcome = ref_name + " not written; used for this run only.";
    }
    setup.learned = std::move(learned->refs);
  }
  ShowRow(screen, 2, outcome + " Press a key...");
  prompts.ReadKey();
  return setup;
}

void UpdateHelp(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                const CommandRecords& records, const HelpSetup& setup) {
  if (setup.learning && !setup.learned) {
    ShowRow(screen, 1,
            setup.help_name + " not updated: its key fields match no key of " +
                BaseName(target_path) + ". Press a key...");
    prompts.ReadKey();
    return;
  }
  UpdateHelpFile(screen, prompts, target_path, records, setup.learned ? &*setup.learned : nullptr);
}

}  // namespace vxq::keyboard
