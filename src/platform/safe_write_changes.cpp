// A file changed underneath: by another program since the caller read it, or under the
// write itself. The installer's own earlier writes do not count as changes.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/safe_write.h"
#include "platform/safe_write_internal.h"

namespace vxq::platform {

FileIdentity WriteSession::Current(const FileIdentity& opened) const {
  FileIdentity id = opened;
  // Each replacement is noted once, so the chain is never longer than the list.
  for (size_t step = 0; step < replaced_.size(); ++step) {
    auto next = std::find_if(replaced_.begin(), replaced_.end(),
                             [&](const auto& r) { return r.first == id; });
    if (next == replaced_.end()) break;
    id = next->second;
  }
  return id;
}

void WriteSession::NoteReplaced(const FileIdentity& from, const FileIdentity& to) {
  if (!(from == to)) replaced_.emplace_back(from, to);
}

namespace safe_write_internal {

int CheckExpectations(const FileEdit& edit, const WriteSession* session, int fd,
                      const FileIdentity& now) {
  if (edit.expected_identity()) {
    FileIdentity want =
        session ? session->Current(*edit.expected_identity()) : *edit.expected_identity();
    if (!(want == now)) return kChanged;
  }
  for (const auto& e : edit.expectations()) {
    std::vector<uint8_t> found(e.bytes.size());
    size_t got = 0;
    if (e.offset < 0) return kChanged;
    if (int rc = ReadFully(fd, e.offset, found.data(), found.size(), &got)) return rc;
    if (got != found.size() || found != e.bytes) return kChanged;
  }
  return 0;
}

int CheckBeginning(const FileEdit& edit, int fd) {
  if (edit.beginning().empty()) return 0;
  std::vector<uint8_t> found(edit.beginning().size());
  size_t got = 0;
  if (int rc = ReadFully(fd, 0, found.data(), found.size(), &got)) return rc;
  return got == found.size() && found == edit.beginning() ? 0 : kNotOurs;
}

bool NameHolds(int dir, const std::string& name, const FileIdentity& id) {
  struct stat now {};
  return ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == id.dev &&
         now.st_ino == id.ino;
}

}  // namespace safe_write_internal
}  // namespace vxq::platform
