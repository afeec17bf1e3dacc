#pragma once
// One reader's settings as the command line sees them: the two records from VX.EXE, the
// external editor record and the key table, each read only when a setting needs it, and
// written back through the same routines the screens use, only where something changed.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "areas/installer.h"
#include "cli/setting_values.h"
#include "cli/settings_table.h"
#include "exted/exted_file.h"
#include "exted/exted_record.h"
#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/help_update.h"
#include "keyboard/table_area.h"
#include "keyboard/target_file.h"
#include "platform/plain_text.h"

namespace vxq::cli {

// A setting's value out of the records and the table it lives in.
Value ValueIn(const Setting& s, std::span<const uint8_t> main, std::span<const uint8_t> screen,
              std::span<const uint8_t> editor, const keyboard::CommandRecords& keys);

class ReaderSettings {
 public:
  // The records settings live in; a section names its own.
  enum class Record { kMain, kScreen, kEditor, kKeyTable };
  // The files one Write changes, each with its edit, in the order they are put in place.
  struct WritePlan {
    struct File {
      std::string path;
      platform::FileEdit edit;
    };
    std::vector<File> files;
    // The edit of path, begun as start when the path is first named.
    platform::FileEdit& EditOf(const std::string& path, platform::FileEdit start);
  };

  // A reader opened for reading only (an export, a get) can be one the user may only read;
  // Write then fails.
  explicit ReaderSettings(std::string own_directory,
                          platform::OpenMode mode = platform::OpenMode::kReadWrite);
  ~ReaderSettings();
  ReaderSettings(const ReaderSettings&) = delete;
  ReaderSettings& operator=(const ReaderSettings&) = delete;

  // Every Load reads its part once, and gives why it could not (a refusal of line 0, in
  // the words the full screen uses), or nothing.
  //
  // Finds VX.EXE as the full screen does and reads both records.
  std::optional<platform::Refusal> LoadRecords();
  // VXEXTED.CFG beside VX.EXE. A missing one is no error (EditorExists tells).
  std::optional<platform::Refusal> LoadEditor();
  bool EditorExists() const { return editor_where_.exists; }
  bool EditorLoaded() const { return editor_loaded_; }
  // The reader has the file and it was read.
  bool EditorPresent() const { return EditorExists() && EditorLoaded(); }
  const std::string& EditorName() const { return editor_where_.name; }
  const exted::ExtedRecord& Editor() const { return editor_; }
  // The key table. Entries the table cannot hold are dropped, with a warning each, as the
  // keyboard installation does.
  std::optional<platform::Refusal> LoadKeys();
  const std::vector<std::string>& KeyWarnings() const { return key_warnings_; }

  const std::string& TargetName() const { return inst_.target_name; }
  // The records and file names, for the commands of the main menu (Load, Store, check).
  areas::Installer& Inst() { return inst_; }
  const std::string& OwnDirectory() const { return inst_.own_directory; }

  Value Get(const Setting& s) const;
  // The value as the reader held it before any Put.
  Value GetAsRead(const Setting& s) const;
  void Put(const Setting& s, const Value& v);

  bool RecordsChanged() const;
  bool EditorChanged() const { return editor_created_ || editor_ != editor_read_; }
  // Marks the slots that differ from the table as read, as the key editor does.
  bool MarkKeyChanges();
  keyboard::CommandRecords& Keys() { return keys_; }
  const keyboard::CommandRecords& KeysRead() const { return keys_read_; }

  // A slot (or a table entry no slot holds) that the table as written will not hold as it
  // was asked for (or, for a slot the input did not name, as it was read).
  struct KeyOutcome {
    int code = 0;
    bool secondary = false;
    bool entry = false;  // a table entry no slot holds: a third key, codes 255, a long one
    std::string from, to;
    std::string reason;
  };
  // After the conflict check: the slots become what the reader will read back from the
  // table as written (a command's keys fill the primary first, codes 253 and 254 and
  // entries no slot holds are gone from a rewritten table). When that table equals the one
  // read, it is not written at all. requested: the slots as the input set them, before the
  // check emptied secondaries equal to their primaries.
  std::vector<KeyOutcome> SettleKeys(const keyboard::CommandRecords& requested);
  // The input names keys: the help file is brought in step with the table, changed or not.
  void FollowHelp() { follow_help_ = true; }

  // Why the changed key table could not be written in full (the area's room, the help
  // file and its reference table); nullopt when it can. Prepares the help file's update.
  std::optional<platform::Refusal> KeyWriteProblem();
  // Writes what changed, all or nothing: VXEXTED.CFG, the key table and both records as
  // one change of VX.EXE, the help file. Why it failed, or nothing.
  std::optional<platform::Refusal> Write();
  // Whether Write has anything to write.
  bool HasWrites() const;
  // What each section's changes add to a Write (see SectionRow::write).
  std::optional<platform::Refusal> PlanRecords(WritePlan& plan);
  std::optional<platform::Refusal> PlanEditor(WritePlan& plan);
  std::optional<platform::Refusal> PlanKeys(WritePlan& plan);
  // What the writes owe the user besides (that no backup could be made, what was learned
  // from the help file), each once.
  std::optional<std::string> TakeWriteNotice();

 private:
  platform::OpenMode mode_;
  areas::Installer inst_;
  std::optional<std::optional<platform::Refusal>> records_loaded_;  // LoadRecords's answer
  areas::MainRecord main_read_{};
  areas::ScreenRecord screen_read_{};

  exted::ExtedLocation editor_where_{};
  bool editor_loaded_ = false;
  bool editor_created_ = false;
  exted::ExtedRecord editor_{};
  exted::ExtedRecord editor_read_{};

  std::unique_ptr<keyboard::TargetFile> key_target_;
  std::optional<platform::Refusal> key_failure_;  // what the keyboard routines reported
  keyboard::TableArea area_{};
  keyboard::CommandRecords keys_{};
  keyboard::CommandRecords keys_read_{};
  std::vector<std::string> key_warnings_;
  std::vector<keyboard::DroppedEntry> key_dropped_;
  bool keys_changed_ = false;
  bool follow_help_ = false;
  std::optional<keyboard::HelpUpdate> help_;  // prepared by KeyWriteProblem

  // A help file without its data file: the positions learned from it, as the keyboard
  // installation learns them, stand in for the data file.
  void LearnHelpReferences();
  // VX.EXE as read: its records and its key table are one change of the file, one copy and
  // one rename.
  platform::FileEdit TargetEdit() const;
  bool learning_ = false;
  bool learning_done_ = false;
  std::optional<keyboard::HelpReferences> learned_;
  std::string learned_text_;  // the data file to write beside the help file
  std::string learned_ref_path_;
  std::vector<std::string> notes_;
};

}  // namespace vxq::cli
