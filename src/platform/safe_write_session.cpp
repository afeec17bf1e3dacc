// What one run has written, and the notices it owes the user.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/safe_write.h"

namespace vxq::platform {

void WriteSession::NoteNoBackup(const std::string& path) {
  if (no_backup_told_) return;
  no_backup_told_ = true;
  notices_.push_back("No backup of " + path + ": its directory takes no new files");
}

void WriteSession::Notify(const std::string& key, std::string sentence) {
  if (told_.insert(key).second) notices_.push_back(std::move(sentence));
}

std::optional<std::string> WriteSession::TakeNotice() {
  if (notices_.empty()) return std::nullopt;
  std::string n = std::move(notices_.front());
  notices_.erase(notices_.begin());
  return n;
}

void WriteSession::NoteWritten(const std::string& key, const std::string& path,
                               const std::vector<std::string>& parts, const WriteReport& report,
                               bool created) {
  auto at = std::find(written_keys_.begin(), written_keys_.end(), key);
  if (at == written_keys_.end()) {
    written_keys_.push_back(key);
    written_.push_back(
        Written{path, {}, report.backup, report.first_copy, report.in_place, created});
    at = written_keys_.end() - 1;
  }
  Written& w = written_[static_cast<size_t>(at - written_keys_.begin())];
  for (const std::string& part : parts)
    if (std::find(w.parts.begin(), w.parts.end(), part) == w.parts.end()) w.parts.push_back(part);
  // The first write says where the file as it was before the run is: a backup a later
  // write made would hold this run's own changes.
  w.in_place = w.in_place || report.in_place;
}

}  // namespace vxq::platform
