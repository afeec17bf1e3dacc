#include "areas/config_file.h"

#include <vector>

#include "platform/fatal.h"
#include "platform/files.h"
#include "toolkit/status_line.h"

namespace vxq::areas {

std::optional<ConfigLayout> LayoutForSize(int64_t size) {
  for (const auto& layout : kConfigLayouts)
    if (static_cast<int64_t>(layout.total) == size) return layout;
  return std::nullopt;
}

void StoreConfigFile(Installer& inst, toolkit::Ui& ui) {
  if (!toolkit::AskYesNo(ui, "Save changes to VXMAIN.CFG?", 'Y')) return;
  toolkit::WriteProgress(ui, "Storing new defaults...");
  std::vector<uint8_t> bytes(inst.main_record.begin(), inst.main_record.end());
  bytes.insert(bytes.end(), inst.screen_record.begin(), inst.screen_record.end());
  // The new content goes beside the old file and replaces it whole, so a failure part-way
  // keeps the user's previous configuration.
  if (platform::ReplaceFileContents(inst.config_name, bytes) != 0)
    toolkit::ShowMessage(ui, "Error writing " + inst.config_name + " file");
}

namespace {

// A failure after the records may have been partly overwritten: the message, then the end
// without writing anything more.
[[noreturn]] void FatalAfterMessage(toolkit::Ui& ui, const std::string& text) {
  toolkit::ShowMessage(ui, text);
  platform::Fatal("");
}

}  // namespace

void LoadConfigFile(Installer& inst, toolkit::Ui& ui) {
  if (!toolkit::AskYesNo(ui, "Read VXMAIN.CFG?", 'Y')) return;
  toolkit::WriteProgress(ui, "Reading new defaults...");
  const std::string& name = inst.config_name;
  platform::DosFile file;
  // Opened for writing too, as the reader does: a read-only file is refused.
  if (file.Open(name, platform::OpenMode::kReadWrite) != 0) {
    toolkit::ShowMessage(ui, "Error reading " + name);
    return;
  }
  int64_t size = -1;
  // A failed size matches no layout; it is reported after the message, as the close is.
  int unreported = file.Size(&size);
  std::optional<ConfigLayout> layout = LayoutForSize(unreported == 0 ? size : -1);
  if (!layout) {
    toolkit::ShowMessage(ui, name + " does not match known versions.");
    if (int rc = file.Close(); unreported == 0) unreported = rc;
    if (unreported != 0) FatalAfterMessage(ui, "Error reading " + name + " file");
    return;
  }
  // Guards the table against the records: no layout may hold more than they do.
  if (layout->main_part > inst.main_record.size() ||
      layout->screen_part > inst.screen_record.size())
    FatalAfterMessage(ui, "Corrupted CFG");
  if (file.ReadExact(inst.main_record.data(), layout->main_part) != 0)
    FatalAfterMessage(ui, "Error reading " + name);
  int rc = file.ReadExact(inst.screen_record.data(), layout->screen_part);
  int close_rc = file.Close();
  if (rc != 0) FatalAfterMessage(ui, "Error reading " + name);
  inst.records_changed = true;
  if (close_rc != 0) FatalAfterMessage(ui, "Error reading " + name + " file");
}

}  // namespace vxq::areas
