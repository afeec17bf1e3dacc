#pragma once
// The one safe write. Every change to a file of the reader goes through a WriteBatch (SafeWrite
// is a batch of one): the new content is described (the old file copied in blocks with
// patches laid over it, cut or extended, a tail appended; whole new bytes; or another open
// file copied in blocks), written to a scratch file of a unique name beside the file, given
// the old file's owner, group and mode, flushed, the old file kept as NAME.bak on the first
// write of the run (and as NAME.vxqinst-first on the first write ever), renamed into place
// and the directory flushed. At every instant each file is wholly old or wholly new.
//
// Whether a file is replaced or written in place is decided once per write from its
// directory: one that takes no new file (no write or search right, or a read-only file
// system) gets the patches written over the old bytes, with the old bytes put back if a
// write fails part-way; no backup is possible then, and the session says so once. A
// directory that does take new files never falls back: a scratch file it refuses is a
// failed write.
//
// Everything runs under the file system identity of the owner of the directory named in
// the path (see OwnerIdentity in files.h), never creates through a link, and writes only
// regular files that have write permission bits. Results are the file layer's codes
// (0, an errno value or one of the k codes of files.h); FileMessage turns one into the
// sentence for the user.

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/signal_hold.h"

namespace vxq::platform {

// The new content of a file.
class FileEdit {
 public:
  // Bytes at an offset: what a patch puts there, or what an expectation must find there.
  struct Patch {
    int64_t offset;
    std::vector<uint8_t> bytes;
  };

  // Replaces everything; the file may be new.
  static FileEdit WholeBytes(std::vector<uint8_t> bytes);
  // Replaces everything with the bytes of another open file, read in blocks from its start
  // to its end as it is at the write; the file may be new. fd stays the caller's and must
  // stay open until the write is done. Never written in place: without a scratch file there
  // is nothing to put back from, so a directory that takes no new file refuses it (EACCES).
  static FileEdit CopyOf(int fd);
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
  // An existing file is replaced only when it begins with these bytes (a file that only this
  // program writes, such as an export); otherwise kNotOurs and nothing is written. A missing
  // file is written.
  FileEdit& ExpectWhenPresent(std::vector<uint8_t> beginning);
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
  int copy_of() const { return copy_of_; }  // -1 unless CopyOf
  const std::vector<Patch>& patches() const { return patches_; }
  std::optional<int64_t> new_size() const { return new_size_; }
  const std::vector<uint8_t>& tail() const { return tail_; }
  bool create_if_missing() const { return create_if_missing_; }
  bool only_if_new() const { return only_if_new_; }
  const std::vector<Patch>& expectations() const { return expectations_; }
  const std::vector<uint8_t>& beginning() const { return beginning_; }
  std::optional<FileIdentity> expected_identity() const { return expected_identity_; }
  std::optional<uint32_t> stamp() const { return stamp_; }
  const std::vector<std::string>& parts() const { return parts_; }

 private:
  bool whole_ = false;
  std::vector<uint8_t> bytes_;
  int copy_of_ = -1;
  std::vector<Patch> patches_;
  std::optional<int64_t> new_size_;
  std::vector<uint8_t> tail_;
  bool create_if_missing_ = false;
  bool only_if_new_ = false;
  std::vector<Patch> expectations_;
  std::vector<uint8_t> beginning_;
  std::optional<FileIdentity> expected_identity_;
  std::optional<uint32_t> stamp_;
  std::vector<std::string> parts_;
};

struct WriteReport;

// What one run has written: which files it has already changed (their backup, if any, was
// made then; a later write never makes one from the changed file), which files its own
// writes replaced (so that a holder of the old identity is not told "changed by another
// program" about the installer's own work), and the notices it owes the user.
class WriteSession {
 public:
  // The identity that stands for opened now: opened itself, or the identity of the file
  // that this session's own writes (one or more) put in its place.
  FileIdentity Current(const FileIdentity& opened) const;
  // The next sentence to show, oldest first, such as that no backup could be made or which
  // group a new file got; nullopt when none is due.
  std::optional<std::string> TakeNotice();

  // One file the run wrote, however often: the account the user gets at the end.
  struct Written {
    std::string path;                // as the first write named it
    std::vector<std::string> parts;  // what its writes changed, in order, each once
    std::string backup;              // the file as it was before the run; empty when none
    std::string first_copy;          // NAME.vxqinst-first made by this run; empty when none
    bool in_place = false;           // a write went over the old bytes: no backup
    bool created = false;            // the run made the file
  };
  const std::vector<Written>& written() const { return written_; }
  // Called by the safe write after each successful write of path; key is the file's
  // canonical name, so two spellings of one file are one entry.
  void NoteWritten(const std::string& key, const std::string& path,
                   const std::vector<std::string>& parts, const WriteReport& report, bool created);

  // Used by the safe write. real_path is the file's canonical name.
  bool HasBackup(const std::string& real_path) const { return changed_.count(real_path) > 0; }
  void NoteBackup(const std::string& real_path) { changed_.insert(real_path); }
  void NoteReplaced(const FileIdentity& from, const FileIdentity& to);
  void NoteNoBackup(const std::string& path);
  // A sentence about one file, given once a run for that file and topic.
  void Notify(const std::string& key, std::string sentence);

 private:
  std::set<std::string> changed_;
  std::vector<std::pair<FileIdentity, FileIdentity>> replaced_;
  bool no_backup_told_ = false;
  std::set<std::string> told_;
  std::vector<std::string> notices_;
  std::vector<Written> written_;
  std::vector<std::string> written_keys_;  // the canonical name of each entry of written_
};

// How a successful write went, for callers and tests that care.
struct WriteReport {
  std::string path;        // as the caller named it
  bool in_place = false;   // the directory took no new file: written over the old bytes
  std::string backup;      // the backup made by this write; empty when none
  std::string first_copy;  // NAME.vxqinst-first made by this write; empty when none
  FileIdentity written{};  // the file now at the path
};

// How a batch ended.
struct BatchResult {
  int code = 0;             // 0, or the code of the step that failed
  std::string failed_path;  // the file whose step failed; empty on success
  // Whether some file stayed changed after a failure: a file written in place before
  // another one failed, or renames whose directory flush then failed. written names them.
  bool changed = false;
  std::vector<std::string> written;  // the files now new, in the order they were written
  std::vector<WriteReport> reports;  // one per file added, in the order added; filled for
                                     // the files written
};

// An all-or-nothing write of several files. Add prepares each file as SafeWrite would
// (checks, scratch copy written, owner and mode set, flushed, the backups made) without
// touching the file itself; Commit then renames every prepared copy into place in the order
// added and flushes the directories. Files that must be written in place (their directory
// takes no new file) go last, since they cannot be put back.
//
// If a rename fails after earlier ones succeeded, the earlier files are put back from keep
// links (a hard link to each old file, a copy where the file system has no links, made
// before the first rename under a scratch name, removed once every rename succeeded), and
// the result says nothing changed. A kill between two renames leaves each file whole, some
// old and some new, and the keep links as scratch files that the next write removes.
class WriteBatch {
 public:
  // session may be null for files that are not the reader's (no backup, no identity
  // tracking). The ending signals are held from here until the batch is gone.
  explicit WriteBatch(WriteSession* session);
  ~WriteBatch();  // an uncommitted batch removes its scratch copies
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // Prepares path as edit describes; 0 or a code. After a failure the batch commits nothing.
  // edit is copied where the write needs it later.
  int Add(const std::string& path, const FileEdit& edit);
  // Puts every prepared file in place; 0 or the code of the step that failed (also in
  // result, which may be null). A batch commits once.
  int Commit(BatchResult* result = nullptr);

  struct Prepared;

 private:
  WriteSession* session_;
  SignalHold hold_;
  std::vector<std::unique_ptr<Prepared>> files_;
  int failed_ = 0;
  std::string failed_path_;
  bool committed_ = false;
};

// Writes path as edit describes: a batch of one. session may be null for files that are not
// the reader's (no backup, no identity tracking). Returns 0 or a code; on failure the file is
// as it was, except after a failed directory flush: the file is new then but may not
// survive a power cut (report->written says so).
int SafeWrite(const std::string& path, const FileEdit& edit, WriteSession* session,
              WriteReport* report = nullptr);

// Whether SafeWrite could write the existing file at path now (a regular file, or a link
// the directory's owner may follow to one, with write permission bits, writable by that
// owner). Lets a caller stop before the first of two writes that belong together.
int CheckWritable(const std::string& path);

// Whether SafeWrite would write the walked file over its old bytes instead of replacing it:
// it exists and its directory takes no new file as the owner the write runs as. Content
// given as FileEdit::CopyOf cannot be written so; such a file needs whole bytes.
bool WritesInPlace(const WalkedPath& walked);

// True for the name (without directory) of a scratch file of SafeWrite: a file that is
// not the reader's, left only by a run that was killed (and removed by the next write).
bool IsScratchName(std::string_view file_name);

}  // namespace vxq::platform
