/*
 * Goes through the reader's key table, help file, config file, colour library and directory in
 * turn, gathering every finding in one shared report that is printed once at the end. CheckReader
 * loads the records, the editor and the keys first, because the checks work on what the reader
 * then holds. A check that cannot go on returns early, and the ones after it still run. The number
 * of gathered lines decides both the closing "In step" line and the exit code.
 */
#include "cli/settings_check.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "areas/config_file.h"
#include "areas/find_on_path.h"
#include "areas/visible_text.h"
#include "cli/settings_apply.h"
#include "cli/settings_query.h"
#include "cli/settings_table.h"
#include "cli/settings_text.h"
#include "colours/colour_library.h"
#include "keyboard/conflict_check.h"
#include "keyboard/help_references.h"
#include "keyboard/help_update.h"
#include "platform/files.h"
#include "platform/path_walk.h"
#include "platform/safe_write.h"
#include "platform/text.h"

namespace vxq::cli {

namespace {

// "/dos/VX.EXE" gives "VX.EXE"; a name without a slash comes back whole, and a path ending in a
// slash gives an empty name.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Kept until the end, so that a failed output is told with its own cause.
class Report {
 public:
  // The newline is added after VisibleText has run, so it stays the line's own end. Text and count
  // grow together: a count of 0 means there is nothing to print.
  void Line(const std::string& file, const std::string& what) {
    text_ += areas::VisibleText(file + ": " + what) + "\n";
    ++count_;
  }
  int count() const { return count_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int count_ = 0;
};

// What a help field shows: the text between its 02h and 03h, or the page's padded name.
std::string FieldText(const std::vector<uint8_t>& field) {
  std::string text(field.begin(), field.end());
  if (!text.empty() && text[0] == '\x02') {
    // For 02h F 1 03h the end is at 3, so two characters from position 1 give "F1". Without a 03h
    // everything after the 02h is taken.
    const size_t end = text.find('\x03');
    return text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return std::string(platform::TrimEnd(text));
}

void CheckKeys(ReaderSettings& reader, Report& report) {
  const std::string exe = BaseName(reader.TargetName());
  for (const std::string& w : reader.KeyWarnings())
    report.Line(exe, w + " (a write of the key table drops it)");
  // A copy, so that the marks set on it for the conflict check stay out of the reader's own
  // records.
  keyboard::CommandRecords all = reader.KeysRead();
  for (int code = 0; code <= keyboard::kLastWrittenCode; ++code) {
    keyboard::CommandRecord& r = all[static_cast<size_t>(code)];
    // Two empty slots are equal too but are no duplicate, hence the test for an empty primary
    // first.
    if (!r.primary.sequence.empty() && r.primary.sequence == r.secondary.sequence)
      report.Line(exe, KeySlotName(code, true) + " is the same as its primary (a write of the " +
                           "key table empties it)");
    // Every command taken as changed: the check then looks at the clashes the table holds.
    r.primary.changed = r.secondary.changed = true;
  }
  // Against an empty table every command with a key takes part.
  keyboard::CommandRecords none;
  keyboard::InitRecords(none);
  std::vector<keyboard::Clash> clashes;
  if (keyboard::CheckConflicts(all, none, {}, &clashes)) return;
  for (int code = 0; code <= keyboard::kLastWrittenCode; ++code) {
    // Each slot is asked for its own partners, so one clash can give two lines, one from either
    // side.
    for (bool secondary : {false, true}) {
      const keyboard::CommandRecord& r = all[static_cast<size_t>(code)];
      const keyboard::KeySlot& slot = secondary ? r.secondary : r.primary;
      if (!slot.conflict || slot.sequence.empty()) continue;
      const std::string with = ClashPartners(all, clashes, {code, secondary});
      if (with.empty()) continue;
      report.Line(exe, KeySlotName(code, secondary) + " = " + KeyValueText(slot.sequence) +
                           " clashes with " + with);
    }
  }
}

// Prepares the update a write of the key table would make to the help file and reads it as a list
// of differences: the old bytes are what the help shows now, the patch bytes what the key table
// calls for. No patches means that the fields agree.
void CheckHelp(ReaderSettings& reader, Report& report, std::ostream& err) {
  const std::string wanted = keyboard::HelpFilePath(reader.TargetName());
  const std::optional<std::string> help = platform::ResolveDosName(wanted);
  if (!help) {
    report.Line(BaseName(wanted), "not found");
    return;
  }
  if (!platform::ResolveDosName(keyboard::HelpReferencesName(*help))) {
    // This goes to err and not into the report, so a missing references file alone leaves the exit
    // code at 0.
    err << areas::VisibleText(BaseName(keyboard::HelpReferencesName(*help)) +
                              " not found: the key fields of " + BaseName(*help) +
                              " are not checked")
        << "\n";
    return;
  }
  const keyboard::HelpUpdate u =
      keyboard::PrepareHelpUpdate(reader.TargetName(), reader.KeysRead());
  if (!u.error.empty()) {
    report.Line(BaseName(*help), u.ErrorSentence());
    return;
  }
  for (size_t i = 0; i < u.patches.size(); ++i) {
    // Fields, patches and old bytes run in parallel: the same index means the same place in the
    // help file.
    const keyboard::HelpField& f = u.fields[i];
    const std::string shows = "the field at offset " + std::to_string(u.patches[i].offset) +
                              " shows \"" + FieldText(u.old_bytes[i]) + "\"";
    // A negative code belongs to no command, so there is no slot name to give and the line speaks
    // of the function-key page instead.
    if (f.code >= 0) {
      report.Line(BaseName(*help), shows + ", the table has " + KeySlotName(f.code, f.secondary) +
                                       " = " + FieldText(u.patches[i].bytes));
    } else {
      report.Line(BaseName(*help), shows + " on the function-key page, the table has \"" +
                                       FieldText(u.patches[i].bytes) + "\"");
    }
  }
}

// Reads the config file into a second Installer and compares its two records with the loaded ones,
// first by setting, then byte by byte if no setting differs.
void CheckConfig(ReaderSettings& reader, Report& report) {
  areas::Installer& inst = reader.Inst();
  areas::Installer copy;
  copy.config_name = inst.config_name;
  if (!areas::FindOnPath(copy.config_name, inst.own_directory)) return;  // never stored
  // The copy starts out equal to the loaded records, so bytes that the read leaves alone cannot
  // show up as differences.
  copy.main_record = inst.main_record;
  copy.screen_record = inst.screen_record;
  const std::string cfg = BaseName(copy.config_name);
  const areas::FileResult read = areas::ReadConfigFile(copy);
  if (!read.Done()) {
    for (const std::string& sentence : read.sentences) report.Line(cfg, sentence);
    return;
  }
  const keyboard::CommandRecords no_keys{};
  int named = 0;
  for (const Setting& s : AllSettings()) {
    // These two sections get the same empty arguments on both sides below, so comparing them would
    // tell nothing.
    if (s.section == Section::kEditor || s.section == Section::kKeys) continue;
    const Value in_cfg = ValueIn(s, copy.main_record, copy.screen_record, {}, no_keys);
    const Value in_exe = ValueIn(s, inst.main_record, inst.screen_record, {}, no_keys);
    if (in_cfg == in_exe) continue;
    ++named;
    report.Line(cfg, std::string(s.name) + " = " + FormatValue(s, in_cfg) + ", " +
                         BaseName(reader.TargetName()) + " has " + FormatValue(s, in_exe));
  }
  // Bytes are counted only when no setting differs. One differing setting plus three other bytes
  // gives the setting's line alone.
  if (named > 0) return;
  // Unequal bytes of both records add up: two in the main record and one in the screen record are
  // told as 3.
  size_t bytes = 0;
  for (size_t i = 0; i < copy.main_record.size(); ++i)
    bytes += copy.main_record[i] != inst.main_record[i];
  for (size_t i = 0; i < copy.screen_record.size(); ++i)
    bytes += copy.screen_record[i] != inst.screen_record[i];
  if (bytes > 0)
    report.Line(cfg, std::to_string(bytes) + " bytes that no setting names differ from " +
                         BaseName(reader.TargetName()) + "'s records");
}

void CheckLibrary(ReaderSettings& reader, Report& report) {
  std::string name = colours::kLibraryName;
  if (!areas::FindOnPath(name, reader.OwnDirectory())) return;  // made when first used
  // The library holds at most some 32767 entries of 93 bytes.
  const std::optional<std::vector<uint8_t>> bytes =
      platform::ReadWholeFile(name, 32768 * colours::kLibraryRecordSize);
  if (!bytes) {
    report.Line(BaseName(name), "cannot be read");
    return;
  }
  colours::LibraryRecord header{};
  // A file shorter than the header is not copied from, which would read past its end; the size
  // test in the next condition then reports it before the signature is looked at.
  if (bytes->size() >= header.size()) std::copy_n(bytes->begin(), header.size(), header.begin());
  if (bytes->size() < header.size() || !colours::HasLibrarySignature(header)) {
    report.Line(BaseName(name), "damaged: it does not start with the library's header");
  } else if (bytes->size() % colours::kLibraryRecordSize != 0) {
    // A file of 200 bytes holds two whole records of 93 and is told as "14 of 93 bytes".
    report.Line(BaseName(name), "damaged: its last colour set is cut short (" +
                                    std::to_string(bytes->size() % colours::kLibraryRecordSize) +
                                    " of 93 bytes)");
  }
}

// The directory is listed through the walk's descriptor, so a name swapped for a link after
// the look-up cannot show another directory's names; a listing that fails is told, since
// "In step" would otherwise claim a directory nobody looked at.
void CheckScratch(ReaderSettings& reader, Report& report) {
  const std::string dir = platform::DirectoryOf(reader.TargetName());
  // An empty directory stands for the current one, which the walk and the messages need spelled
  // out.
  const std::string shown = dir.empty() ? "." : dir;
  std::vector<std::string> left;
  platform::WalkedPath walked;
  // Holds the first failure of the walk, the change of identity, the reopening or the listing; a
  // later step runs only while it is 0.
  int code = platform::WalkPath(shown, &walked);
  if (code == 0) {
    // Listed as the directory's owner, as the look-ups of the reader's files are.
    platform::OwnerIdentity as_owner(walked.dir_st.st_uid);
    if ((code = as_owner.error()) == 0) {
      platform::UniqueFd listing(platform::Reopen(walked.dir.get(), O_RDONLY | O_DIRECTORY));
      // errno is read straight after the failed reopening, before another call can change it. The
      // descriptor is moved into the listing, so it must not be used here afterwards.
      code = !listing.valid() ? errno
                              : platform::ForEachName(std::move(listing), [&](const char* name) {
                                  if (platform::IsScratchName(name)) left.push_back(name);
                                  return true;
                                });
    }
  }
  if (code != 0) {
    report.Line(shown,
                platform::FileMessage("could not be searched for scratch files", code, shown));
    return;
  }
  // A directory lists its names in no fixed order; sorting keeps the output the same from run to
  // run.
  std::sort(left.begin(), left.end());
  for (const std::string& name : left)
    report.Line(name,
                "a scratch file left by a run that was killed (the next write of its file "
                "removes it)");
}

}  // namespace

int CheckReader(ReaderSettings& reader, std::ostream& out, std::ostream& err) {
  if (std::optional<platform::Refusal> failed = reader.LoadRecords()) {
    PrintLines(err, failed->reason);
    return 1;
  }
  Report report;
  // An unreadable editor is one more finding and the checks go on, whereas records or keys that
  // fail to load end the command.
  if (std::optional<platform::Refusal> problem = reader.LoadEditor())
    report.Line(BaseName(reader.EditorName()), "cannot be read: " + problem->reason);
  // Returning here drops the report, including a line about the editor gathered just before: err
  // then carries the reason alone.
  if (std::optional<platform::Refusal> failed = reader.LoadKeys()) {
    PrintLines(err, failed->reason);
    return 1;
  }
  CheckKeys(reader, report);
  CheckHelp(reader, report, err);
  CheckConfig(reader, report);
  CheckLibrary(reader, report);
  CheckScratch(reader, report);
  const std::string text = report.count() > 0
                               ? report.text()
                               : "In step: " + areas::VisibleText(reader.TargetName()) + "\n";
  // Output that cannot be printed gives 1 even when everything is in step, so a 0 also means that
  // the answer was delivered.
  if (PrintOutput(out, err, text) != 0) return 1;
  return report.count() == 0 ? 0 : 1;
}

}  // namespace vxq::cli
