/*
 * Carries out the main menu's load, store and quit-time save: each asks first, writes a progress
 * text, calls the data layer and hands its result to ShowResult. The two that write then show the
 * pending write notices, which a fatal result never reaches because ShowResult ends the program
 * first.
 */
#include "shell/file_actions.h"

#include "areas/config_file.h"
#include "areas/target_areas.h"
#include "platform/fatal.h"
#include "toolkit/status_line.h"

namespace vxq::shell {

namespace {
constexpr char kStoring[] = "Storing new defaults...";
}  // namespace

void ShowResult(toolkit::Ui& ui, const areas::FileResult& result) {
  // A done result returns here even when it carries sentences, so those are not shown.
  if (result.Done()) return;
  for (const std::string& sentence : result.sentences) toolkit::ShowMessage(ui, sentence);
  // The messages were the user's notice; the end itself prints nothing more.
  if (result.outcome == areas::Outcome::kFatal) platform::Fatal("");
}

void ShowWriteNotices(areas::Installer& inst, toolkit::Ui& ui) {
  // Taking continues until an empty optional comes back, so several pending notices each get their
  // own message.
  while (std::optional<std::string> notice = inst.writes.TakeNotice())
    toolkit::ShowMessage(ui, *notice);
}

void LoadConfigFile(areas::Installer& inst, toolkit::Ui& ui) {
  if (!toolkit::AskYesNo(ui, "Read VXMAIN.CFG?", 'Y')) return;
  toolkit::WriteProgress(ui, "Reading new defaults...");
  ShowResult(ui, areas::ReadConfigFile(inst));
}

void StoreConfigFile(areas::Installer& inst, toolkit::Ui& ui) {
  if (!toolkit::AskYesNo(ui, "Save changes to VXMAIN.CFG?", 'Y')) return;
  toolkit::WriteProgress(ui, kStoring);
  ShowResult(ui, areas::WriteConfigFile(inst));
  ShowWriteNotices(inst, ui);
}

QuitWrite WriteAreas(areas::Installer& inst, toolkit::Ui& ui) {
  // Tested ahead of the question, so without an open target nothing is asked and the caller gets
  // the same answer as after a no.
  if (!areas::TargetOpen(inst)) return QuitWrite::kNotWritten;
  if (!toolkit::AskYesNo(ui, "Save changes to VX.EXE?", 'Y')) return QuitWrite::kNotWritten;
  toolkit::WriteProgress(ui, kStoring);
  const areas::FileResult result = areas::WriteRecordsToTarget(inst);
  ShowResult(ui, result);
  ShowWriteNotices(inst, ui);
  return result.Done() ? QuitWrite::kSaved : QuitWrite::kFailed;
}

}  // namespace vxq::shell
