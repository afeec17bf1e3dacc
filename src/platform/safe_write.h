#pragma once
// The one safe write. Every change to a file of the reader goes through SafeWrite: the new
// content is described (the old file copied in blocks with patches laid over it, cut or
// extended, a tail appended; or whole new bytes), written to a scratch file of a unique
// name beside the file, flushed, the old file kept as NAME.bak on the first write of the
// run, renamed into place and the directory flushed. At every instant the file is wholly
// old or wholly new. Where the directory cannot take a new file but the file itself is
// writable, the patches are written in place instead, with the old bytes put back if a
// write fails part-way; no backup is possible then, and the session says so once.
//
// Everything runs under the file system identity of the owner of the directory named in
// the path (see OwnerIdentity in files.h), never creates through a link, and writes only
// regular files that have write permission bits. Results are the file layer's codes
// (0, an errno value or one of the k codes of files.h); FileMessage turns one into the
// sentence for the user.

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace vxq::platform {

// The new content of a file.
class FileEdit {
 public:
  struct Patch {
    int64_t offset;
    std::vector<uint8_t> bytes;
  };
  struct Expectation {
    int64_t offset;
    std::vector<uint8_t> bytes;
  };

  // Replaces everything; the file may be new.
  static FileEdit WholeBytes(std::vector<uint8_t> bytes);
  // The old file as it is, to be changed by the calls below. The file must exist, unless
  // CreateIfMissing is called (then a missing file counts as empty).
  static FileEdit OfOldFile();

  // bytes replace the old ones at offset (beyond the old end the gap reads as zeros).
  FileEdit& Put(int64_t offset, std::vector<uint8_t> bytes);
  // The old content is cut or extended (with zeros) to new_size before the tail.
  FileEdit& Resize(int64_t new_size);
  // Appended behind the (resized) old content.
  FileEdit& Append(std::vector<uint8_t> tail);
  FileEdit& CreateIfMissing();
  // Only a file that does not exist yet is written; anything of that name (a link too)
  // gives EEXIST.
  FileEdit& OnlyIfNew();

  // Written only when these bytes still stand at offset (an identification string in
  // front of its area). Otherwise the result is kChanged and nothing is written.
  FileEdit& Expect(int64_t offset, std::vector<uint8_t> bytes);
  // Written only when the file at the path is still the one the caller read (same device,
  // inode and size), or what this session's own writes put in its place. Else kChanged.
  FileEdit& ExpectIdentity(FileIdentity opened);
  // The new file gets today's date with the time of day of this DOS stamp (the target
  // executable's rule); without it the file simply has the time of the write.
  FileEdit& StampTodayWithTimeOf(uint32_t dos_stamp);
  // What of the file this write changes, in the user's words ("options", "keys"), for the
  // session's account of the run.
  FileEdit& Part(std::string part);

  // Read by the routine.
  bool whole() const { return whole_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::vector<Patch>& patches() const { return patches_; }
  std::optional<int64_t> new_size() const { return new_size_; }
  const std::vector<uint8_t>& tail() const { return tail_; }
  bool create_if_missing() const { return create_if_missing_; }
  bool only_if_new() const { return only_if_new_; }
  const std::vector<Expectation>& expectations() const { return expectations_; }
  std::optional<FileIdentity> expected_identity() const { return expected_identity_; }
  std::optional<uint32_t> stamp() const { return stamp_; }
  const std::vector<std::string>& parts() const { return parts_; }

 private:
  bool whole_ = false;
  std::vector<uint8_t> bytes_;
  std::vector<Patch> patches_;
  std::optional<int64_t> new_size_;
  std::vector<uint8_t> tail_;
  bool create_if_missing_ = false;
  bool only_if_new_ = false;
  std::vector<Expectation> expectations_;
  std::optional<FileIdentity> expected_identity_;
  std::optional<uint32_t> stamp_;
  std::vector<std::string> parts_;
};

struct WriteReport;

// What one run has written: which files already have their backup, which files its own
// writes replaced (so that a holder of the old identity is not told "changed by another
// program" about the installer's own work), and the notices it owes the user.
class WriteSession {
 public:
  // The identity that stands for opened now: opened itself, or the identity of the file
  // that this session's own writes (one or more) put in its place.
  FileIdentity Current(const FileIdentity& opened) const;
  // A sentence to show once, such as that no backup could be made; nullopt when none is due.
  std::optional<std::string> TakeNotice();

  // One file the run wrote, however often: the account the user gets at the end.
  struct Written {
    std::string path;                // as the first write named it
    std::vector<std::string> parts;  // what its writes changed, in order, each once
    std::string backup;              // the file as it was before the run; empty when none
    bool in_place = false;           // a write went over the old bytes: no backup
    bool created = false;            // the run made the file
  };
  const std::vector<Written>& written() const { return written_; }
  // Called after each successful write of path (by SafeWrite, and by writers of their own).
  void NoteWritten(const std::string& path, const std::vector<std::string>& parts,
                   const WriteReport& report, bool created);

  // Used by SafeWrite.
  bool HasBackup(const std::string& real_path) const { return backed_up_.count(real_path) > 0; }
  void NoteBackup(const std::string& real_path) { backed_up_.insert(real_path); }
  void NoteReplaced(const FileIdentity& from, const FileIdentity& to);
  void NoteNoBackup(const std::string& path);

 private:
  std::set<std::string> backed_up_;
  std::vector<std::pair<FileIdentity, FileIdentity>> replaced_;
  bool no_backup_told_ = false;
  std::optional<std::string> notice_;
  std::vector<Written> written_;
  std::vector<std::string> written_keys_;  // the canonical name of each entry of written_
};

// How a successful write went, for callers and tests that care.
struct WriteReport {
  bool in_place = false;   // the directory took no new file: written over the old bytes
  std::string backup;      // the backup made by this write; empty when none
  FileIdentity written{};  // the file now at the path
};

// Writes path as edit describes. session may be null for files that are not the reader's
// (no backup, no identity tracking). Returns 0 or a code; on failure the file is as it was.
int SafeWrite(const std::string& path, const FileEdit& edit, WriteSession* session,
              WriteReport* report = nullptr);

// Whether SafeWrite could write the existing file at path now (a regular file, or a link
// the directory's owner may follow to one, with write permission bits, writable by that
// owner). Lets a caller stop before the first of two writes that belong together.
int CheckWritable(const std::string& path);

// True for the name (without directory) of a scratch file of SafeWrite: a file that is
// not the reader's, left only by a run that was killed (and removed by the next write).
bool IsScratchName(std::string_view file_name);

}  // namespace vxq::platform
