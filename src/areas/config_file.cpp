#include "areas/config_file.h"

#include <vector>

#include "platform/files.h"
#include "platform/safe_write.h"

namespace vxq::areas {

std::optional<ConfigLayout> LayoutForSize(int64_t size) {
  for (const auto& layout : kConfigLayouts)
    if (static_cast<int64_t>(layout.total) == size) return layout;
  return std::nullopt;
}

FileResult WriteConfigFile(Installer& inst) {
  std::vector<uint8_t> bytes(inst.main_record.begin(), inst.main_record.end());
  bytes.insert(bytes.end(), inst.screen_record.begin(), inst.screen_record.end());
  // The new content replaces the old file whole, so a failure part-way keeps the user's
  // previous configuration.
  const int rc =
      platform::SafeWrite(inst.config_name, platform::FileEdit::WholeBytes(bytes), &inst.writes);
  if (rc != 0)
    return {Outcome::kFailed,
            {platform::FileMessage("Error writing " + inst.config_name + " file", rc,
                                   inst.config_name)}};
  return {};
}

namespace {

// A failure after the records may have been partly overwritten.
FileResult Fatal(std::vector<std::string> sentences) {
  return {Outcome::kFatal, std::move(sentences)};
}

}  // namespace

FileResult ReadConfigFile(Installer& inst) {
  const std::string& name = inst.config_name;
  platform::DosFile file;
  // Opened for writing too, as the reader does: a read-only file is refused.
  if (int rc = file.Open(name, platform::OpenMode::kReadWrite))
    return {Outcome::kFailed, {platform::FileMessage("Error reading " + name, rc, name)}};
  int64_t size = -1;
  // A failed size matches no layout; it is reported after the message, as the close is.
  int unreported = file.Size(&size);
  std::optional<ConfigLayout> layout = LayoutForSize(unreported == 0 ? size : -1);
  if (!layout) {
    std::string no_match = name + " does not match known versions.";
    if (int rc = file.Close(); unreported == 0) unreported = rc;
    if (unreported != 0)
      return Fatal(
          {no_match, platform::FileMessage("Error reading " + name + " file", unreported, name)});
    return {Outcome::kFailed, {no_match}};
  }
  // Guards the table against the records: no layout may hold more than they do.
  if (layout->main_part > inst.main_record.size() ||
      layout->screen_part > inst.screen_record.size())
    return Fatal({"Corrupted CFG"});
  if (int rc = file.ReadExact(inst.main_record.data(), layout->main_part))
    return Fatal({platform::FileMessage("Error reading " + name, rc, name)});
  int rc = file.ReadExact(inst.screen_record.data(), layout->screen_part);
  int close_rc = file.Close();
  if (rc != 0) return Fatal({platform::FileMessage("Error reading " + name, rc, name)});
  inst.records_changed = true;
  if (close_rc != 0)
    return Fatal({platform::FileMessage("Error reading " + name + " file", close_rc, name)});
  return {};
}

}  // namespace vxq::areas
