#include "cli/restore_command.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "areas/find_on_path.h"
#include "areas/visible_text.h"
#include "cli/settings_query.h"
#include "exted/exted_file.h"
#include "keyboard/help_update.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/plain_text.h"
#include "platform/safe_write.h"

namespace vxq::cli {

namespace {

using areas::VisibleText;

// A file of the reader and its copy of the step, checked and opened: the copy is read
// through the descriptor that was checked, so a name swapped afterwards changes nothing.
struct Planned {
  std::string file;
  std::string copy;             // the copy's name, for the user
  platform::WalkedPath walked;  // the file as the walk found it; its copies are beside it
  platform::UniqueFd copy_fd;   // the copy, open for reading
  struct stat copy_st {};       // what was checked
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The copy's name for the user: beside the file as named, or, for a file reached through a
// link, in the directory of the link's target, where the copies are.
std::string CopyName(const std::string& file, const platform::WalkedPath& walked,
                     const std::string& copy_leaf) {
  if (walked.through_link) {
    const std::string dir = platform::LinkTarget(platform::DescriptorPath(walked.dir.get()));
    if (!dir.empty()) return platform::JoinPath(dir, copy_leaf);
  }
  return platform::JoinPath(platform::DirectoryOf(file), copy_leaf);
}

// Checks the copy of file for the step and opens it. Nothing planned when there is no copy;
// a refusal or a failure is a sentence in *problem.
std::optional<Planned> Plan(const std::string& file, RestoreStep step, std::string* problem) {
  Planned p;
  p.file = file;
  const platform::WalkedPath& walked = p.walked;
  if (int rc = platform::WalkPath(file, &p.walked)) {
    if (rc != ENOENT && rc != ENOTDIR)
      *problem = platform::FileMessage("Unable to look at " + VisibleText(file), rc, file);
    return std::nullopt;
  }
  if (walked.leaf.empty()) return std::nullopt;  // a directory of that name has no copies
  const RestoreStep other_step =
      step == RestoreStep::kBackup ? RestoreStep::kFirst : RestoreStep::kBackup;
  const std::string copy_leaf = walked.leaf + CopyEnding(step);
  p.copy = CopyName(file, walked, copy_leaf);
  const std::string shown = VisibleText(p.copy);
  platform::WalkedPath copy;
  if (int rc = platform::LookUpEntry(walked, copy_leaf, &copy)) {
    if (rc != ENOENT) *problem = platform::FileMessage("Unable to look at " + shown, rc, p.copy);
    return std::nullopt;
  }
  const struct stat& st = copy.file_st;
  if (S_ISLNK(st.st_mode)) {
    *problem = shown + " is a link: not restored";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    *problem =
        shown + " is " + platform::FileTypeName(st.st_mode) + ", not a regular file: not restored";
    return std::nullopt;
  }
  // Who the copy must belong to: the file's owner, or for a file that is gone its
  // directory's.
  const uid_t owner = walked.exists() ? walked.file_st.st_uid : walked.dir_st.st_uid;
  if (st.st_uid != owner) {
    *problem = shown + " belongs to " + platform::OwnerName(st.st_uid) + " and " +
               (walked.exists() ? "" : "the directory of ") + VisibleText(file) + " to " +
               platform::OwnerName(owner) + ": not restored";
    return std::nullopt;
  }
  // The installer's own names for the same old file (the backup and the first copy are one
  // file until the second save, and a killed save may leave the file itself linked too) are
  // the only links a copy may have: any other could be changed behind the user's back.
  nlink_t ours = 1;
  platform::WalkedPath other;
  if (platform::LookUpEntry(walked, walked.leaf + CopyEnding(other_step), &other) == 0 &&
      SameFile(other.file_st, st))
    ++ours;
  if (walked.exists() && SameFile(walked.file_st, st)) ++ours;
  if (st.st_nlink > ours) {
    *problem =
        shown + " has other links (" + std::to_string(st.st_nlink - ours) + "): not restored";
    return std::nullopt;
  }
  int fd = -1;
  int rc = 0;
  {
    platform::OwnerIdentity as_owner(copy);
    rc = as_owner.error();
    if (rc == 0) rc = platform::OpenWalkedFile(copy, p.copy, O_RDONLY, &fd);
  }
  if (rc != 0) {
    *problem = platform::FileMessage("Error reading " + shown, rc, p.copy);
    return std::nullopt;
  }
  p.copy_fd.Reset(fd);
  p.copy_st = st;
  return p;
}

constexpr size_t kBlock = 64 * 1024;

// Whether the file already holds the copy's bytes, compared a block at a time. A file that
// may not be read is taken as different: its write then says why.
bool AlreadyAsCopy(const Planned& p) {
  const platform::WalkedPath& walked = p.walked;
  if (!walked.exists()) return false;
  if (SameFile(walked.file_st, p.copy_st)) return true;
  struct stat copy_now {};
  if (::fstat(p.copy_fd.get(), &copy_now) != 0 || copy_now.st_size != walked.file_st.st_size ||
      platform::CheckWalkedFile(walked, p.file, false) != 0)
    return false;
  int fd = -1;
  {
    platform::OwnerIdentity as_owner(walked);
    if (as_owner.error() != 0 || platform::OpenWalkedFile(walked, p.file, O_RDONLY, &fd) != 0)
      return false;
  }
  const platform::UniqueFd now(fd);
  std::vector<uint8_t> a(kBlock), b(kBlock);
  for (int64_t pos = 0;; pos += static_cast<int64_t>(kBlock)) {
    size_t got_a = 0, got_b = 0;
    if (platform::ReadFully(now.get(), pos, a.data(), kBlock, &got_a) != 0 ||
        platform::ReadFully(p.copy_fd.get(), pos, b.data(), kBlock, &got_b) != 0 ||
        got_a != got_b || !std::equal(a.begin(), a.begin() + got_a, b.begin()))
      return false;
    if (got_a < kBlock) return true;
  }
}

// The new content of the file: the open copy, read in blocks as it is written; or, where
// the file is written over its old bytes (its directory takes no new file), the copy's
// bytes whole, the only content such a write takes.
int RestoredContent(const Planned& p, std::optional<platform::FileEdit>* edit) {
  if (!platform::WritesInPlace(p.walked)) {
    edit->emplace(platform::FileEdit::CopyOf(p.copy_fd.get()));
    return 0;
  }
  struct stat st {};
  if (::fstat(p.copy_fd.get(), &st) != 0) return errno;
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t got = 0;
  if (int rc = platform::ReadFully(p.copy_fd.get(), 0, bytes.data(), bytes.size(), &got)) return rc;
  if (got != bytes.size()) return platform::kChanged;
  edit->emplace(platform::FileEdit::WholeBytes(std::move(bytes)));
  return 0;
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
  if (!lock.Take(target, &holder)) {
    err << VisibleText(target) << " is being configured by another VXQINST"
        << (holder > 0 ? " (process id " + std::to_string(holder) + ")" : "") << "\n";
    return 1;
  }
  if (!lock.Notice().empty()) err << VisibleText(lock.Notice()) << "\n";
  // Every copy is checked and opened before the first file is written.
  std::vector<Planned> plan;
  std::vector<std::string> problems;
  for (const std::string& file : ReaderFiles(target, request.own_directory)) {
    std::string problem;
    if (std::optional<Planned> p = Plan(file, request.step, &problem))
      plan.push_back(std::move(*p));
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

  // One batch: the files come back together or not at all. The batch stages the backups
  // and gives them their names only once every file is in place, so a failure leaves every
  // copy (the one restored from among them) as it was.
  std::vector<const Planned*> changed;
  std::vector<std::string> restored, unchanged;
  for (const Planned& p : plan) {
    if (AlreadyAsCopy(p)) {
      unchanged.push_back(VisibleText(p.file));
    } else {
      changed.push_back(&p);
      restored.push_back(VisibleText(p.file) + " from " + VisibleText(p.copy));
    }
  }
  auto refused = [&](const std::string& message, const std::string& file, int rc) {
    err << platform::FileMessage(message + " " + VisibleText(file), rc, file) << "\n"
        << "Nothing restored.\n";
    return 1;
  };
  platform::WriteSession session;
  platform::WriteBatch batch(&session);
  for (const Planned* p : changed) {
    std::optional<platform::FileEdit> edit;
    if (int rc = RestoredContent(*p, &edit)) return refused("Error reading", p->copy, rc);
    if (int rc = batch.Add(p->file, *edit)) return refused("Error writing", p->file, rc);
  }
  platform::BatchResult result;
  if (int rc = batch.Commit(&result)) {
    if (!result.changed) return refused("Error writing", result.failed_path, rc);
    // Renamed before a directory flush that failed: new, but maybe not after a power cut.
    std::vector<std::string> written;
    for (const std::string& path : result.written) written.push_back(VisibleText(path));
    err << platform::FileMessage("Error writing " + VisibleText(result.failed_path), rc,
                                 result.failed_path)
        << "\nChanged all the same: " << platform::Listed(written) << ".\n";
    return 1;
  }
  std::string line;
  if (!restored.empty()) line = "Restored " + platform::Listed(restored) + ".";
  if (!unchanged.empty())
    line += std::string(line.empty() ? "" : " ") + platform::Listed(unchanged) +
            (unchanged.size() == 1 ? " was" : " were") + " already as in the copy.";
  std::vector<std::string> backups;
  for (const auto& w : session.written())
    if (!w.backup.empty()) backups.push_back(VisibleText(w.backup));
  if (!backups.empty())
    line += backups.size() == 1 ? " The replaced file is now " + backups.front() + "."
                                : " The replaced files are now " + platform::Listed(backups) + ".";
  // The files are back either way; a report that did not arrive is said where it can be.
  const int printed = PrintOutput(out, err, line + "\n");
  if (printed != 0) err << line << "\n";
  while (std::optional<std::string> notice = session.TakeNotice()) err << *notice << "\n";
  return printed;
}

}  // namespace vxq::cli
