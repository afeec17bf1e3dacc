#pragma once
// The pieces of the safe write that its files share; nothing outside src/platform/safe_write*
// includes this. Every name below is relative to a walked directory (WalkedPath::dir) and
// runs under the identity the caller has already taken (OwnerIdentity).

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/path_walk.h"
#include "platform/safe_write.h"

namespace vxq::platform::safe_write_internal {

// ---- the edit laid over the old bytes (safe_write_edit.cpp) ----

// The length of the new file before the tail.
int64_t BaseSize(const FileEdit& edit, int64_t old_size);
// Whether a patch meets [pos, pos + n); Overlay lays those patches over the block.
bool PatchMeets(const FileEdit& edit, int64_t pos, size_t n);
void Overlay(const FileEdit& edit, int64_t pos, uint8_t* block, size_t n);
// The size changes only when it differs: some file systems refuse a cut to the same size.
int TruncateTo(int fd, int64_t size);
// The edit's time of day with today's date on fd; 0 without a stamp.
int ApplyStamp(const FileEdit& edit, int fd);

// ---- identity: owner, group and mode (safe_write_identity.cpp) ----

FileIdentity IdentityOf(int fd);
// One name for one file however the path spelled it.
std::string CanonicalName(const WalkedPath& w);
// The walked old file's owner, group and mode on fd (a new file: what the umask leaves);
// what the file system cannot hold is put in notice (when given), for the caller to tell once
// the new file has taken the old one's place.
int TakeOwnerAndMode(const WalkedPath& w, int fd, const std::string& path, std::string* notice);

// ---- the scratch copy and its rename (safe_write_scratch.cpp) ----

// Removes the scratch files of dead runs beside base.
void RemoveDeadScratch(int dir, const std::string& base);
// A new scratch file beside `beside`, opened for reading and writing.
int CreateScratch(int dir, const std::string& beside, std::string* name, UniqueFd* out);
// The new content from the old file src (old_size bytes) into dst.
int WriteContent(const FileEdit& edit, int src, int64_t old_size, int dst);
// A scratch-named second name (or copy) of the old file src beside `beside`.
int LinkOrCopy(const WalkedPath& w, int src, const std::string& beside, std::string* scratch);
// The scratch file takes the file's name; old is what the name held when it was read.
int PutInPlace(const std::string& scratch, const WalkedPath& w, const FileIdentity& old);
int SyncDirectory(int dir);

// ---- backups and first copies (safe_write_backup.cpp) ----

// The name of a copy beside the file as the user should see it.
std::string Shown(const std::string& path, const std::string& name);
// Whether NAME.bak may be made; *already when it already is the old file.
int CheckBackupName(const std::string& path, const WalkedPath& w, bool* already);
// The old file under a scratch name beside NAME.bak; PlaceBackup then gives it that name.
int StageBackup(const WalkedPath& w, int src, std::string* stage);
int PlaceBackup(const WalkedPath& w, std::string* stage);
// NAME.vxqinst-first, once ever; *made names it when this call made it.
int MakeFirstCopy(const std::string& path, const WalkedPath& w, int src, std::string* made);

// ---- the in-place fallback (safe_write_in_place.cpp) ----

// 0 when the directory takes new names as the current identity, else the code why not.
int DirectoryTakesNewFile(int dir);
// Whether that code means "write in place" rather than a failure.
bool TakesNoFile(int rc);
// The edit over the old bytes of fd, undone when a write fails part-way.
int WriteInPlace(const FileEdit& edit, int fd, int64_t old_size);

// ---- a file changed underneath (safe_write_changes.cpp) ----

// kChanged unless the file open as fd (identity now) is still what the edit expects.
int CheckExpectations(const FileEdit& edit, const WriteSession* session, int fd,
                      const FileIdentity& now);
// kNotOurs unless fd begins as the edit requires.
int CheckBeginning(const FileEdit& edit, int fd);
// Whether name in dir is still the file id names (the name itself, never followed).
bool NameHolds(int dir, const std::string& name, const FileIdentity& id);

}  // namespace vxq::platform::safe_write_internal
