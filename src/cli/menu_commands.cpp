/*
 * Carries out the menu's Load and Store for the command line and turns their outcome into an exit
 * code. Both first have the reader load its two records, since the later steps work on the
 * Installer that this fills. Load then takes the records from the config file and lets the reader
 * write them back, while Store joins them and writes them the other way. Messages go to err as
 * visible text.
 */
#include "cli/menu_commands.h"

#include <filesystem>
#include <vector>

#include "areas/config_file.h"
#include "areas/find_on_path.h"
#include "areas/main_record.h"
#include "areas/visible_text.h"
#include "cli/settings_text.h"
#include "platform/files.h"

namespace vxq::cli {

namespace {

void Say(std::ostream& err, const std::string& line) { err << areas::VisibleText(line) << "\n"; }

int Said(std::ostream& err, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Say(err, line);
  return lines.empty() ? 0 : 1;
}

// VX.EXE as the full screen reads it; false, said on err, when it cannot be read.
bool Loaded(ReaderSettings& reader, std::ostream& err) {
  // A repeated call gives the first call's answer again without reading the file anew.
  const std::optional<platform::Refusal> failed = reader.LoadRecords();
  if (failed) PrintLines(err, failed->reason);
  return !failed;
}

}  // namespace

void SayWhereFound(const std::string& file, const std::string& own_directory, std::ostream& err) {
  const std::string dir = platform::DirectoryOf(file);
  if (dir.empty()) return;
  std::error_code ec;
  // Compares the directories themselves, not their spelling; with ec passed, one that cannot be
  // examined counts as not own instead of throwing.
  const bool own =
      !own_directory.empty() && std::filesystem::equivalent(dir, own_directory, ec) && !ec;
  Say(err, "Changing " + file + ", found in " + (own ? "the installer's directory" : "PATH"));
}

int LoadConfigIntoTarget(ReaderSettings& reader, std::ostream& err) {
  if (!Loaded(reader, err)) return 1;
  areas::Installer& inst = reader.Inst();
  // Found as the menu finds it before it offers Load.
  if (!areas::FindOnPath(inst.config_name, inst.own_directory)) {
    Say(err, inst.config_name + " not found: there is nothing to load");
    return 1;
  }
  const areas::FileResult read = areas::ReadConfigFile(inst);
  if (!read.Done()) return Said(err, read.sentences);
  // Compared with the copies LoadRecords kept, so a config file holding the same settings ends
  // here with nothing written.
  if (!reader.RecordsChanged()) return 0;
  SayWhereFound(reader.TargetName(), reader.OwnDirectory(), err);
  // Write closes the executable before committing, so the records cannot be laid into another edit
  // afterwards.
  const std::optional<platform::Refusal> failed = reader.Write();
  if (failed) Say(err, failed->reason);
  while (std::optional<std::string> notice = reader.TakeWriteNotice()) Say(err, *notice);
  return failed ? 1 : 0;
}

int StoreTargetIntoConfig(ReaderSettings& reader, std::ostream& err) {
  if (!Loaded(reader, err)) return 1;
  areas::Installer& inst = reader.Inst();
  // The menu offers Store only once the reader has a Work path.
  if (areas::StringEmpty(inst.main_record, areas::kWorkPathOffset)) {
    Say(err, "Nothing stored: the Work path (options.work-path) is empty");
    return 1;
  }
  // The result is ignored because a missing file is no failure here, unlike in Load: Store goes on
  // to write it.
  areas::FindOnPath(inst.config_name, inst.own_directory);
  std::vector<uint8_t> bytes(inst.main_record.begin(), inst.main_record.end());
  bytes.insert(bytes.end(), inst.screen_record.begin(), inst.screen_record.end());
  // Asking for one byte more than the records fill makes a longer file compare unequal, even when
  // it begins with the same bytes.
  if (platform::ReadWholeFile(inst.config_name, bytes.size() + 1) == bytes) return 0;
  SayWhereFound(inst.config_name, inst.own_directory, err);
  const areas::FileResult written = areas::WriteConfigFile(inst);
  // The exit code is settled here; notices told afterwards do not change it.
  const int rc = Said(err, written.sentences);
  while (std::optional<std::string> notice = inst.writes.TakeNotice()) Say(err, notice->c_str());
  return rc;
}

}  // namespace vxq::cli
