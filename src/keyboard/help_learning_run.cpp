/*
 * Fills in for a missing data file during a keyboard run, in three steps that share one HelpSetup.
 * PrepareHelpReferences learns the field positions and stores them there, PrepareHelp turns them
 * into a checked update before the table is written, and UpdateHelp writes that update afterwards
 * or tells the user why there is none.
 */
#include "keyboard/help_learning_run.h"

#include <cerrno>
#include <cstring>

#include "keyboard/help_learning.h"
#include "keyboard/help_update.h"
#include "platform/files.h"

namespace vxq::keyboard {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A message row in the normal attribute, cut to the width of the screen.
void ShowRow(KbdScreen& screen, int row, std::string text) {
  if (text.size() > 80) text.resize(80);
  screen.ClearRow(1, row, screen.Attr().normal);
  screen.WriteAt(text, row, 1, screen.Attr().normal);
}

}  // namespace

int CreateNewFile(const std::string& path, const std::string& data,
                  platform::WriteSession* session) {
  // The one safe write: as the directory's owner, whole or not at all, never through a link.
  platform::FileEdit edit = platform::FileEdit::WholeBytes({data.begin(), data.end()});
  // The lookup in PrepareHelpReferences and this write are separate steps, so a data file that
  // appears between them has to be refused here, not replaced.
  edit.OnlyIfNew();
  const int rc = platform::SafeWrite(path, edit, session);
  // Shown through strerror: the program's own refusals read as the errno they amount to.
  return rc == 0 || rc < 1000 ? rc : EEXIST;
}

HelpSetup PrepareHelpReferences(KbdScreen& screen, KbdPrompts& prompts,
                                const std::string& target_path, const CommandRecords& records,
                                platform::WriteSession* session) {
  // The early returns below hand this back with learning false, so WillUpdateHelp stays true and
  // PrepareHelp takes the ordinary path through the data file, where problems are reported.
  HelpSetup setup;
  const std::optional<std::string> help = platform::ResolveDosName(HelpFilePath(target_path));
  if (!help) return setup;  // the update names the missing help file
  const std::string ref_path = HelpReferencesName(*help);
  if (platform::ResolveDosName(ref_path)) return setup;
  std::optional<LearnedReferences> learned = LearnHelpFile(*help, records);
  if (!learned) return setup;  // unreadable: the update says so

  // From here on an empty setup.learned means that the help file is left alone.
  setup.learning = true;
  setup.help_name = BaseName(*help);
  const std::string ref_name = BaseName(ref_path);
  platform::TextScreen& s = screen.Screen();
  // Has to be taken before the first ShowRow, while rows 1 and 2 still hold what the messages will
  // cover.
  platform::ScreenStateGuard keep(s);
  keep.KeepCells(platform::Rect{1, 1, 2, 80}).KeepCursor();

  ShowRow(screen, 1,
          "Learned from " + setup.help_name + ": " + std::to_string(learned->tied) +
              " key fields tied, " + std::to_string(learned->untied) + " left; " +
              (learned->page ? "function-key page found." : "no function-key page found."));
  std::string outcome;
  if (!learned->Learned()) {
    outcome = "Nothing learned, nothing written: " + setup.help_name + " will not be updated.";
  } else {
    // The text is built from learned->refs, so this has to come before the move below empties
    // them.
    const int rc =
        CreateNewFile(ref_path, LearnedReferencesText(*learned, records, setup.help_name), session);
    if (rc == 0) {
      outcome = "Written to " + ref_name + " and used for this run.";
    } else {
      outcome = ref_name + " not written: " + std::strerror(rc) + "; used for this run only.";
      // The prompt added below takes 15 characters, and 65 + 15 fills the 80 columns exactly; a
      // longer outcome would have its prompt cut off by ShowRow.
      if (outcome.size() > 65) outcome = ref_name + " not written; used for this run only.";
    }
    // Set whether or not the file could be written, so a failed write still lets this run update
    // the help file.
    setup.learned = std::move(learned->refs);
  }
  ShowRow(screen, 2, outcome + " Press a key...");
  prompts.MessageKey();
  return setup;
}

std::optional<HelpUpdate> PrepareHelp(KbdScreen& screen, const std::string& target_path,
                                      const CommandRecords& records, const HelpSetup& setup) {
  if (!WillUpdateHelp(setup)) return std::nullopt;
  // A null pointer makes PrepareHelpUpdate read the positions from the data file.
  return PrepareHelpFile(screen, target_path, records, setup.learned ? &*setup.learned : nullptr);
}

void UpdateHelp(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                const HelpSetup& setup, const std::optional<HelpUpdate>& update,
                platform::WriteSession* session) {
  // PrepareHelp gives no update only when learning found nothing, so help_name is already filled
  // in here.
  if (!update) {
    ShowRow(screen, 1,
            setup.help_name + " not updated: its key fields match no key of " +
                BaseName(target_path) + ". Press a key...");
    prompts.MessageKey();
    return;
  }
  WriteHelpFile(screen, prompts, *update, session);
}

}  // namespace vxq::keyboard
