#include "cli/restore_command.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "areas/find_on_path.h"
#include "areas/visible_text.h"
#include "exted/exted_file.h"
#include "keyboard/help_update.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/safe_write.h"

namespace vxq::cli {

namespace {

using areas::VisibleText;

// A file of the reader and its copy of the step, checked and read.
struct Planned {
  std::string file;
  std::string copy;
  std::vector<uint8_t> bytes;
};

// Where the copies of path are: beside the file itself, which for a link is its target.
std::string CopyBase(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string base = real;
  std::free(real);
  return base;
}

// Who the copy must belong to: the file's owner, or for a file that is gone its directory's.
std::optional<uid_t> ExpectedOwner(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) return st.st_uid;
  const std::string dir = platform::DirectoryOf(file);
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) == 0) return st.st_uid;
  return std::nullopt;
}

bool SameFile(const std::string& path, const struct stat& st) {
  struct stat other {};
  return ::lstat(path.c_str(), &other) == 0 && other.st_dev == st.st_dev &&
         other.st_ino == st.st_ino;
}

// Checks the copy of file for the step and reads it. Nothing planned when there is no copy;
// a refusal or a failure is a sentence in *problem.
std::optional<Planned> Plan(const std::string& file, RestoreStep step, std::string* problem) {
  const std::string base = CopyBase(file);
  const std::string copy = base + CopyEnding(step);
  const std::string other =
      base + CopyEnding(step == RestoreStep::kBackup ? RestoreStep::kFirst : RestoreStep::kBackup);
  const std::string shown = VisibleText(copy);
  struct stat st {};
  if (::lstat(copy.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      *problem = platform::FileMessage("Unable to look at " + shown, errno, copy);
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) {
    *problem = shown + " is a link: not restored";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    *problem = shown + " is not a regular file: not restored";
    return std::nullopt;
  }
  const std::optional<uid_t> owner = ExpectedOwner(base);
  if (!owner || st.st_uid != *owner) {
    *problem = shown + " belongs to user " + std::to_string(st.st_uid) + ", not to the owner of " +
               VisibleText(file) + ": not restored";
    return std::nullopt;
  }
  // The installer's own names for the same old file (the backup and the first copy are one
  // file until the second save, and a killed save may leave the file itself linked too) are
  // the only links a copy may have: any other could be changed behind the user's back.
  nlink_t ours = 1;
  if (SameFile(other, st)) ++ours;
  if (SameFile(base, st)) ++ours;
  if (st.st_nlink > ours) {
    *problem =
        shown + " has other links (" + std::to_string(st.st_nlink - ours) + "): not restored";
    return std::nullopt;
  }
  platform::DosFile in;
  int rc = in.Open(copy, platform::OpenMode::kRead);
  platform::FileIdentity id{};
  if (rc == 0) rc = in.Identity(&id);
  // What was opened must be what was checked.
  if (rc == 0 && (id.dev != st.st_dev || id.ino != st.st_ino)) rc = platform::kChanged;
  Planned planned{file, copy, {}};
  if (rc == 0) {
    planned.bytes.resize(static_cast<size_t>(id.size));
    rc = in.ReadExact(planned.bytes.data(), planned.bytes.size());
  }
  if (rc != 0) {
    *problem = platform::FileMessage("Error reading " + shown, rc, copy);
    return std::nullopt;
  }
  return planned;
}

// The reader's files as the full screen finds them: VX.EXE, VX.HLP and VXEXTED.CFG beside it,
// VXMAIN.CFG and VXCOLORS.LIB as they are looked for.
std::vector<std::string> ReaderFiles(const std::string& target, const std::string& own_directory) {
  std::vector<std::string> files = {target};
  const std::string help = keyboard::HelpFilePath(target);
  files.push_back(platform::ResolveDosName(help).value_or(help));
  files.push_back(exted::LocateExtedFile(target).name);
  for (std::string name : {"VXMAIN.CFG", "VXCOLORS.LIB"}) {
    areas::FindOnPath(name, own_directory);
    files.push_back(name);
  }
  return files;
}

std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

const char* CopyEnding(RestoreStep step) {
  return step == RestoreStep::kBackup ? ".bak" : ".vxqinst-first";
}

int RunRestore(const RestoreRequest& request, std::ostream& out, std::ostream& err) {
  std::string target = "VX.EXE";
  int look_error = 0;
  if (!areas::FindOnPath(target, request.own_directory, &look_error)) {
    err << (look_error != 0 ? platform::FileMessage("Unable to look for VX.EXE", look_error, target)
                            : "VX.EXE not found")
        << "\n";
    return 1;
  }
  // A full screen working on the reader would write over what is restored.
  platform::DirectoryLock lock;
  pid_t holder = 0;
  if (!lock.Take(platform::DirectoryOf(target), &holder)) {
    err << VisibleText(target) << " is being configured by another VXQINST"
        << (holder > 0 ? " (process id " + std::to_string(holder) + ")" : "") << "\n";
    return 1;
  }
  // Every copy is checked and read before the first file is written.
  std::vector<Planned> plan;
  std::vector<std::string> problems;
  for (const std::string& file : ReaderFiles(target, request.own_directory)) {
    std::string problem;
    if (std::optional<Planned> p = Plan(file, request.step, &problem)) plan.push_back(*p);
    if (!problem.empty()) problems.push_back(problem);
  }
  for (const std::string& problem : problems) err << problem << "\n";
  if (!problems.empty()) {
    err << "Nothing restored.\n";
    return 1;
  }
  if (plan.empty()) {
    err << "Nothing to restore: none of the reader's files has a copy NAME"
        << CopyEnding(request.step) << ".\n";
    return 1;
  }

  // One batch: the files come back together or not at all. Whole bytes, not a copy of the
  // open copy, so that a directory that takes no new file is written in place too.
  std::vector<const Planned*> changed;
  std::vector<std::string> restored, unchanged;
  for (const Planned& p : plan) {
    const std::optional<std::vector<uint8_t>> now = platform::ReadWholeFile(p.file);
    if (now && *now == p.bytes) {
      unchanged.push_back(VisibleText(p.file));
    } else {
      changed.push_back(&p);
      restored.push_back(VisibleText(p.file) + " from " + VisibleText(p.copy));
    }
  }
  auto refused = [&](const std::string& file, int rc) {
    err << platform::FileMessage("Error writing " + VisibleText(file), rc, file) << "\n"
        << "Nothing restored.\n";
    return 1;
  };
  // Checked before the first file is prepared: preparing one makes its backup, and that
  // backup may be the very copy the files come back from.
  for (const Planned* p : changed)
    if (platform::NamesAFile(p->file))
      if (int rc = platform::CheckWritable(p->file)) return refused(p->file, rc);
  // The backups as they are, put back should the batch fail after preparing some files.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> backups_before;
  for (const Planned* p : changed) {
    const std::string bak = CopyBase(p->file) + CopyEnding(RestoreStep::kBackup);
    if (std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(bak))
      backups_before.emplace_back(bak, std::move(*bytes));
  }
  auto put_backups_back = [&] {
    for (const auto& [bak, bytes] : backups_before)
      if (platform::ReadWholeFile(bak) != bytes)
        platform::SafeWrite(bak, platform::FileEdit::WholeBytes(bytes), nullptr);
  };
  platform::WriteSession session;
  platform::WriteBatch batch(&session);
  for (const Planned* p : changed) {
    if (int rc = batch.Add(p->file, platform::FileEdit::WholeBytes(p->bytes))) {
      put_backups_back();
      return refused(p->file, rc);
    }
  }
  platform::BatchResult result;
  if (int rc = batch.Commit(&result)) {
    if (!result.changed) {
      put_backups_back();
      return refused(result.failed_path, rc);
    }
    // Renamed before a directory flush that failed: new, but maybe not after a power cut.
    std::vector<std::string> written;
    for (const std::string& path : result.written) written.push_back(VisibleText(path));
    err << platform::FileMessage("Error writing " + VisibleText(result.failed_path), rc,
                                 result.failed_path)
        << "\nChanged all the same: " << Listed(written) << ".\n";
    return 1;
  }
  std::string line;
  if (!restored.empty()) line = "Restored " + Listed(restored) + ".";
  if (!unchanged.empty())
    line += std::string(line.empty() ? "" : " ") + Listed(unchanged) +
            (unchanged.size() == 1 ? " was" : " were") + " already as in the copy.";
  std::vector<std::string> backups;
  for (const auto& w : session.written())
    if (!w.backup.empty()) backups.push_back(VisibleText(w.backup));
  if (!backups.empty())
    line += backups.size() == 1 ? " The replaced file is now " + backups.front() + "."
                                : " The replaced files are now " + Listed(backups) + ".";
  out << line << "\n";
  while (std::optional<std::string> notice = session.TakeNotice()) err << *notice << "\n";
  return 0;
}

}  // namespace vxq::cli
