// The batch: each file prepared (checked, its scratch copy written, its backup's name
// checked), then every copy renamed into place, put back together if one rename fails.
#include "platform/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "platform/safe_write_internal.h"

namespace vxq::platform {

using safe_write_internal::ApplyStamp;
using safe_write_internal::CanonicalName;
using safe_write_internal::CheckBackupName;
using safe_write_internal::CheckBeginning;
using safe_write_internal::CheckExpectations;
using safe_write_internal::CreateScratch;
using safe_write_internal::DirectoryTakesNewFile;
using safe_write_internal::IdentityOf;
using safe_write_internal::LinkOrCopy;
using safe_write_internal::MakeFirstCopy;
using safe_write_internal::NameHolds;
using safe_write_internal::PlaceBackup;
using safe_write_internal::PutInPlace;
using safe_write_internal::RemoveDeadScratch;
using safe_write_internal::Shown;
using safe_write_internal::StageBackup;
using safe_write_internal::SyncDirectory;
using safe_write_internal::TakeOwnerAndMode;
using safe_write_internal::TakesNoFile;
using safe_write_internal::WriteContent;
using safe_write_internal::WriteInPlace;

namespace {

// A link is followed only to an existing regular file, never created through.
int Resolve(const std::string& path, bool may_create, bool only_if_new, WalkedPath* w) {
  if (int rc = WalkPath(path, w)) return rc;
  // Anything of that name counts, a link to nothing too.
  if (only_if_new && (w->exists() || w->through_link || w->leaf.empty())) return EEXIST;
  if (!w->exists() && !w->leaf.empty() && !w->through_link) return may_create ? 0 : ENOENT;
  return CheckWalkedFile(*w, path, true);
}

// Opened for writing as well: the kernel then says whether the owner may change it.
int OpenOld(const std::string& path, const WalkedPath& w, UniqueFd* out) {
  int fd = -1;
  int rc = OpenWalkedFile(w, path, O_RDWR, &fd);
  out->Reset(fd);
  return rc;
}

}  // namespace

struct WriteBatch::Prepared {
  std::string path;  // as the caller named it
  std::string key;   // one name for the file however it was named
  WalkedPath w;      // the file as the walk found it: every name below is in w.dir
  UniqueFd old;
  FileIdentity old_id{};
  bool in_place = false;
  std::optional<FileEdit> edit;  // kept for a write in place, made at the commit
  std::string scratch;           // the new file (a name in w.dir), until it is in place
  FileIdentity new_id{};
  std::string keep;           // a second name of the old file while other renames are pending
  std::string owner_notice;   // what the new file could not take over; said once it is in place
  bool wants_backup = false;  // the first write of the run to this file: NAME.bak is due
  std::string stage;          // the old file under a scratch name, until it becomes NAME.bak
  WriteReport report;
  std::vector<std::string> parts;  // what the write changes, for the session's account

  ~Prepared() {
    if (scratch.empty() && keep.empty() && stage.empty()) return;
    OwnerIdentity as_owner(w);
    for (const std::string* name : {&scratch, &keep, &stage})
      if (!name->empty()) ::unlinkat(w.dir.get(), name->c_str(), 0);
  }
};

namespace {

int Prepare(const std::string& path, const FileEdit& edit, WriteSession* session,
            WriteBatch::Prepared* p) {
  p->path = path;
  p->report.path = path;
  p->parts = edit.parts();
  WalkedPath& w = p->w;
  if (int rc = Resolve(path, edit.create_if_missing(), edit.only_if_new(), &w)) return rc;
  OwnerIdentity as_owner(w);
  if (int rc = as_owner.error()) return rc;
  const int dir = w.dir.get();
  int64_t old_size = 0;
  if (w.exists()) {
    if (int rc = OpenOld(path, w, &p->old)) return rc;
    p->old_id = IdentityOf(p->old.get());
    old_size = p->old_id.size;
    if (int rc = CheckExpectations(edit, session, p->old.get(), p->old_id)) return rc;
    if (int rc = CheckBeginning(edit, p->old.get())) return rc;
  } else if (edit.expected_identity() || !edit.expectations().empty()) {
    return kChanged;  // the file read earlier is gone
  }
  p->key = CanonicalName(w);

  // Decided here, from the directory, and only here: a scratch file refused later is a
  // failed write, never a reason to write over the old bytes.
  if (int rc = DirectoryTakesNewFile(dir)) {
    if (!TakesNoFile(rc) || !w.exists() || edit.copy_of() >= 0) return rc;
    p->in_place = true;
    p->edit = edit;
    return 0;
  }

  RemoveDeadScratch(dir, w.leaf);
  UniqueFd fresh;
  int rc = CreateScratch(dir, w.leaf, &p->scratch, &fresh);
  if (rc != 0) {
    p->scratch.clear();
    return rc;
  }
  rc = WriteContent(edit, p->old.get(), old_size, fresh.get());
  if (rc == 0) rc = TakeOwnerAndMode(w, fresh.get(), path, session ? &p->owner_notice : nullptr);
  if (rc == 0) rc = ApplyStamp(edit, fresh.get());
  if (rc == 0 && ::fsync(fresh.get()) != 0) rc = errno;
  p->new_id = IdentityOf(fresh.get());
  if (int closed = fresh.Close(); rc == 0) rc = closed;
  // One backup per file and run, however the file is named; the first ever is kept too.
  // Both are made at the commit; a name that cannot take the backup stops the write here.
  if (rc == 0 && session && w.exists() && !session->HasBackup(p->key)) {
    bool already = false;
    rc = CheckBackupName(path, w, &already);
    p->wants_backup = rc == 0;
    if (already) p->report.backup = Shown(path, w.leaf + ".bak");
  }
  return rc;
}

// After its rename: the old file back at its name (a file that was new: taken away).
int PutBack(WriteBatch::Prepared& p) {
  OwnerIdentity as_owner(p.w);
  const int dir = p.w.dir.get();
  const char* name = p.w.leaf.c_str();
  if (!p.w.exists()) {
    if (!NameHolds(dir, p.w.leaf, p.new_id)) return kChanged;
    return ::unlinkat(dir, name, 0) != 0 ? errno : 0;
  }
  if (::renameat(dir, p.keep.c_str(), dir, name) != 0) return errno;
  p.keep.clear();
  return 0;
}

}  // namespace

WriteBatch::WriteBatch(WriteSession* session) : session_(session) {}

WriteBatch::~WriteBatch() = default;

int WriteBatch::Add(const std::string& path, const FileEdit& edit) {
  if (failed_ != 0) return failed_;
  if (committed_) return EINVAL;
  auto p = std::make_unique<Prepared>();
  if (int rc = Prepare(path, edit, session_, p.get())) {
    failed_ = rc;
    failed_path_ = path;
    return rc;
  }
  files_.push_back(std::move(p));
  return 0;
}

int WriteBatch::Commit(BatchResult* result) {
  BatchResult local;
  BatchResult& r = result ? *result : local;
  r = BatchResult{};
  auto fail = [&](int code, const std::string& path) {
    r.code = code;
    r.failed_path = path;
    r.changed = !r.written.empty();
    for (const auto& p : files_) r.reports.push_back(p->report);
    return code;
  };
  if (committed_) return fail(EINVAL, "");
  committed_ = true;
  if (failed_ != 0) return fail(failed_, failed_path_);

  std::vector<Prepared*> renamed;
  std::vector<Prepared*> in_place;
  for (const auto& p : files_) (p->in_place ? in_place : renamed).push_back(p.get());

  // Every old file but the last renamed keeps a second name until all renames are done, so
  // that a failed rename can put the earlier ones back. Made before the first rename: a
  // failure here changes nothing.
  for (size_t i = 0; i < renamed.size(); ++i) {
    Prepared& p = *renamed[i];
    if (!p.w.exists()) continue;
    OwnerIdentity as_owner(p.w);
    int rc = as_owner.error();
    if (rc == 0 && i + 1 < renamed.size()) rc = LinkOrCopy(p.w, p.old.get(), p.w.leaf, &p.keep);
    if (rc != 0) p.keep.clear();
    if (rc == 0 && p.wants_backup && p.report.backup.empty()) {
      rc = StageBackup(p.w, p.old.get(), &p.stage);
      if (rc != 0) p.stage.clear();
    }
    // The first copy holds the file as it was before any change: made before the rename, so
    // that no kill can leave the next run to take it from a changed file. Nothing else has
    // that name yet, and the file it copies is unchanged if the batch fails.
    if (rc == 0 && p.wants_backup)
      rc = MakeFirstCopy(p.path, p.w, p.old.get(), &p.report.first_copy);
    if (rc != 0) return fail(rc, p.path);
  }
  for (size_t i = 0; i < renamed.size(); ++i) {
    Prepared& p = *renamed[i];
    int rc = 0;
    {
      OwnerIdentity as_owner(p.w);
      rc = as_owner.error();
      if (rc == 0) rc = PutInPlace(p.scratch, p.w, p.old_id);
    }
    if (rc != 0) {
      // The earlier files get their old selves back, the last renamed first; written keeps
      // only those that could not be put back.
      r.written.clear();
      for (size_t j = i; j-- > 0;)
        if (PutBack(*renamed[j]) != 0) r.written.insert(r.written.begin(), renamed[j]->path);
      for (size_t j = 0; j < i; ++j) {
        OwnerIdentity as_owner(renamed[j]->w);
        (void)SyncDirectory(renamed[j]->w.dir.get());
      }
      return fail(rc, p.path);
    }
    p.scratch.clear();
    r.written.push_back(p.path);
  }
  for (Prepared* p : renamed) {
    if (!p->keep.empty()) {
      OwnerIdentity as_owner(p->w);
      ::unlinkat(p->w.dir.get(), p->keep.c_str(), 0);
      p->keep.clear();
    }
    if (session_ && p->w.exists()) session_->NoteReplaced(p->old_id, p->new_id);
    if (session_ && !p->owner_notice.empty())
      session_->Notify(p->key + " owner", std::move(p->owner_notice));
    p->report.written = p->new_id;
  }
  // Every file is in place: the old ones become the backups.
  // The save itself has succeeded by now, so a backup that cannot be kept is said, not failed.
  for (Prepared* p : renamed) {
    if (!p->wants_backup) continue;
    OwnerIdentity as_owner(p->w);
    int rc = as_owner.error();
    if (rc == 0 && !p->stage.empty()) rc = PlaceBackup(p->w, &p->stage);
    if (rc == 0) p->report.backup = Shown(p->path, p->w.leaf + ".bak");
    if (rc != 0 && session_)
      session_->Notify(
          p->key + ".bak",
          FileMessage("The old " + p->path + " could not be kept as its backup", rc, p->path));
    if (session_) session_->NoteBackup(p->key);
  }
  std::set<std::pair<dev_t, ino_t>> flushed;
  for (Prepared* p : renamed) {
    if (!flushed.insert({p->w.dir_st.st_dev, p->w.dir_st.st_ino}).second) continue;
    OwnerIdentity as_owner(p->w);
    if (int rc = SyncDirectory(p->w.dir.get())) return fail(rc, p->path);
  }
  if (session_)
    for (Prepared* p : renamed)
      session_->NoteWritten(p->key, p->path, p->parts, p->report, !p->w.exists());

  // Last, what cannot be put back.
  for (Prepared* p : in_place) {
    OwnerIdentity as_owner(p->w);
    int rc = as_owner.error();
    if (rc == 0) rc = WriteInPlace(*p->edit, p->old.get(), p->old_id.size);
    if (rc != 0) return fail(rc, p->path);
    const FileIdentity now = IdentityOf(p->old.get());
    if (session_) {
      session_->NoteNoBackup(p->path);
      session_->NoteBackup(p->key);  // changed now: no later write may back it up
      session_->NoteReplaced(p->old_id, now);
    }
    p->report.in_place = true;
    p->report.written = now;
    if (session_) session_->NoteWritten(p->key, p->path, p->parts, p->report, false);
    r.written.push_back(p->path);
  }
  for (const auto& p : files_) r.reports.push_back(p->report);
  return 0;
}

int SafeWrite(const std::string& path, const FileEdit& edit, WriteSession* session,
              WriteReport* report) {
  WriteBatch batch(session);
  BatchResult result;
  int rc = batch.Add(path, edit);
  if (rc == 0) rc = batch.Commit(&result);
  if (report && !result.reports.empty()) *report = result.reports.front();
  return rc;
}

int CheckWritable(const std::string& path) {
  WalkedPath w;
  if (int rc = Resolve(path, false, false, &w)) return rc;
  OwnerIdentity as_owner(w);
  if (int rc = as_owner.error()) return rc;
  UniqueFd old;
  return OpenOld(path, w, &old);
}

}  // namespace vxq::platform
