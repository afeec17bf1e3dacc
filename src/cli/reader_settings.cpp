#include "cli/reader_settings.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <sstream>

#include "areas/main_record.h"
#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "cli/settings_sections.h"
#include "cli/settings_text.h"
#include "keyboard/help_learning.h"
#include "keyboard/help_learning_run.h"
#include "keyboard/help_update.h"
#include "keyboard/table_area.h"
#include "platform/signal_hold.h"

namespace vxq::cli {

namespace {

keyboard::KeySlot& SlotOf(keyboard::CommandRecords& keys, const Setting& s) {
  keyboard::CommandRecord& r = keys[s.offset];
  return s.secondary ? r.secondary : r.primary;
}

// Why a prepared help update cannot be written, as one line (a data file's faulty line
// comes as a second one); nullopt when it can.
std::optional<platform::Refusal> HelpProblem(const keyboard::HelpUpdate& help) {
  if (help.error.empty()) return std::nullopt;
  return platform::Refusal{0, help.ErrorSentence()};
}

}  // namespace

ReaderSettings::ReaderSettings(std::string own_directory, platform::OpenMode mode) : mode_(mode) {
  inst_.own_directory = std::move(own_directory);
}

ReaderSettings::~ReaderSettings() = default;

std::optional<platform::Refusal> ReaderSettings::LoadRecords() {
  if (records_loaded_) return *records_loaded_;
  // The progress lines belong to the full screen's start-up; here they would only be noise.
  std::ostringstream progress;
  // One pass over VX.EXE finds both areas and the keyboard's, however large the file.
  std::optional<std::string> failed =
      areas::LoadTarget(inst_, progress, mode_, keyboard::kKeyboardAreaId);
  records_loaded_.emplace();
  if (failed) return *records_loaded_ = Refused(*failed);
  main_read_ = inst_.main_record;
  screen_read_ = inst_.screen_record;
  return std::nullopt;
}

std::optional<platform::Refusal> ReaderSettings::LoadEditor() {
  if (editor_loaded_) return std::nullopt;
  editor_where_ = exted::LocateExtedFile(inst_.target_name);
  if (editor_where_.exists) {
    if (int rc = exted::ReadExtedFile(editor_where_.name, editor_))
      return Refused(
          platform::FileFailure{rc, editor_where_.name, "Error reading " + editor_where_.name}
              .Sentence());
  } else {
    // A setting of the editor on a reader without the file sets it up, as the screen does.
    editor_ = exted::NewExtedRecord(inst_.main_record);
  }
  editor_read_ = editor_;
  editor_loaded_ = true;
  return std::nullopt;
}

std::optional<platform::Refusal> ReaderSettings::LoadKeys() {
  if (key_target_) return key_failure_;
  // The keyboard routines' failure ends their run; here it is the command's answer.
  key_target_ = std::make_unique<keyboard::TargetFile>(
      [this](const std::string& line) { key_failure_ = Refused(line); });
  if (!key_target_->Open(inst_.target_name, mode_)) return key_failure_;
  if (inst_.keyboard_searched && inst_.target)
    key_target_->KnowFirst(keyboard::kKeyboardAreaId, inst_.keyboard_text_at,
                           inst_.target->OpenIdentity());
  std::optional<keyboard::TableArea> area = keyboard::ReadTableArea(*key_target_, {});
  if (!area) return key_failure_;
  area_ = *area;
  keyboard::InitRecords(keys_);
  key_warnings_ = keyboard::DecodeTable(area_.buffer, keys_, &key_dropped_);
  keys_read_ = keys_;
  return std::nullopt;
}

Value ValueIn(const Setting& s, std::span<const uint8_t> main, std::span<const uint8_t> screen,
              std::span<const uint8_t> editor, const keyboard::CommandRecords& keys) {
  const ReaderSettings::Record record = SectionOf(s.section).record;
  if (record == ReaderSettings::Record::kKeyTable) {
    const keyboard::CommandRecord& c = keys[s.offset];
    return Value{0, (s.secondary ? c.secondary : c.primary).sequence};
  }
  const std::span<const uint8_t> records[] = {main, screen, editor};
  const std::span<const uint8_t> r = records[static_cast<size_t>(record)];
  switch (s.kind) {
    case Kind::kText: {
      // A damaged length byte shows no more than the field holds.
      const size_t n = std::min<size_t>(r[s.offset], s.chars);
      return Value{0, std::string(r.begin() + static_cast<std::ptrdiff_t>(s.offset + 1),
                                  r.begin() + static_cast<std::ptrdiff_t>(s.offset + 1 + n))};
    }
    case Kind::kGroup:
      return Value{areas::ReadGroup(r, s.offset, s.group), {}};
    case Kind::kNumber:
      return Value{s.bytes == 4 ? areas::ReadInt32(r, s.offset) : areas::ReadInt16(r, s.offset),
                   {}};
    default:
      return Value{r[s.offset], {}};
  }
}

Value ReaderSettings::Get(const Setting& s) const {
  return ValueIn(s, inst_.main_record, inst_.screen_record, editor_, keys_);
}

Value ReaderSettings::GetAsRead(const Setting& s) const {
  return ValueIn(s, main_read_, screen_read_, editor_read_, keys_read_);
}

void ReaderSettings::Put(const Setting& s, const Value& v) {
  const Record record = SectionOf(s.section).record;
  if (record == Record::kKeyTable) {
    SlotOf(keys_, s).sequence = v.bytes;
    return;
  }
  // A setting of the editor on a reader without the file makes it.
  if (record == Record::kEditor) editor_created_ = !editor_where_.exists;
  const std::span<uint8_t> records[] = {inst_.main_record, inst_.screen_record, editor_};
  const std::span<uint8_t> r = records[static_cast<size_t>(record)];
  switch (s.kind) {
    case Kind::kText:
      areas::WriteString(r, s.offset, s.chars, v.bytes);
      break;
    case Kind::kGroup:
      areas::WriteGroup(r, s.offset, s.group, static_cast<int>(v.number));
      break;
    case Kind::kNumber:
      if (s.bytes == 4) {
        areas::WriteInt32(r, s.offset, static_cast<int32_t>(v.number));
      } else {
        areas::WriteInt16(r, s.offset, static_cast<int16_t>(v.number));
      }
      break;
    default:
      r[s.offset] = static_cast<uint8_t>(v.number);
      break;
  }
}

bool ReaderSettings::RecordsChanged() const {
  return inst_.main_record != main_read_ || inst_.screen_record != screen_read_;
}

bool ReaderSettings::MarkKeyChanges() {
  keys_changed_ = false;
  for (size_t code = 0; code < keys_.size(); ++code) {
    for (bool secondary : {false, true}) {
      keyboard::KeySlot& now = secondary ? keys_[code].secondary : keys_[code].primary;
      const keyboard::KeySlot& was =
          secondary ? keys_read_[code].secondary : keys_read_[code].primary;
      now.changed = now.sequence != was.sequence;
      keys_changed_ |= now.changed;
    }
  }
  return keys_changed_;
}

void ReaderSettings::LearnHelpReferences() {
  if (learning_done_) return;
  learning_done_ = true;
  const std::optional<std::string> help =
      platform::ResolveDosName(keyboard::HelpFilePath(inst_.target_name));
  if (!help) return;  // the update names the missing help file
  const std::string ref_path = keyboard::HelpReferencesName(*help);
  if (platform::ResolveDosName(ref_path)) return;  // a data file that is there is used
  // Learned against the table as VX.EXE holds it: the help file shows those keys.
  std::optional<keyboard::LearnedReferences> learned = keyboard::LearnHelpFile(*help, keys_read_);
  if (!learned) return;  // unreadable: the update says so
  learning_ = true;
  notes_.push_back("Learned from " + *help + ": " + std::to_string(learned->tied) +
                   " key fields tied, " + std::to_string(learned->untied) + " left; " +
                   (learned->page ? "function-key page found" : "no function-key page found"));
  if (!learned->Learned()) {
    notes_.push_back(*help + " not updated: its key fields match no key of " + inst_.target_name);
    return;
  }
  learned_text_ = keyboard::LearnedReferencesText(*learned, keys_read_, *help);
  learned_ref_path_ = ref_path;
  learned_ = std::move(learned->refs);
}

std::optional<std::string> ReaderSettings::TakeWriteNotice() {
  if (std::optional<std::string> notice = inst_.writes.TakeNotice()) return notice;
  if (notes_.empty()) return std::nullopt;
  std::string note = std::move(notes_.front());
  notes_.erase(notes_.begin());
  return note;
}

std::vector<ReaderSettings::KeyOutcome> ReaderSettings::SettleKeys(
    const keyboard::CommandRecords& requested) {
  // The table as the reader will read it back, built by the routines that write and read it.
  keyboard::CommandRecords settled;
  keyboard::InitRecords(settled);
  keyboard::TableBuffer table{};
  const std::vector<uint8_t> encoded = keyboard::EncodeTable(keys_);
  std::copy_n(encoded.begin(), std::min(encoded.size(), table.size() - 1), table.begin());
  keyboard::DecodeTable(table, settled);
  bool differs = false;
  for (int code = 0; code <= keyboard::kLastWrittenCode; ++code) {
    const size_t c = static_cast<size_t>(code);
    differs |= settled[c].primary.sequence != keys_read_[c].primary.sequence ||
               settled[c].secondary.sequence != keys_read_[c].secondary.sequence;
  }
  // A table that reads back as it was is left alone: its codes 253 and 254 and the entries
  // no slot holds stay where they are.
  if (!differs) settled = keys_read_;
  std::vector<KeyOutcome> outcomes;
  for (size_t c = 0; c < keys_.size(); ++c) {
    for (bool secondary : {false, true}) {
      const std::string& asked =
          (secondary ? requested[c].secondary : requested[c].primary).sequence;
      const std::string& checked = (secondary ? keys_[c].secondary : keys_[c].primary).sequence;
      const std::string& stored = (secondary ? settled[c].secondary : settled[c].primary).sequence;
      if (asked == stored) continue;
      std::string why;
      if (c > static_cast<size_t>(keyboard::kLastWrittenCode)) {
        why = "the table never keeps keys of codes 253 and 254";
      } else if (secondary && checked.empty() && asked == requested[c].primary.sequence) {
        why = "it was the same as the primary";
      } else {
        why = "a command's keys fill the primary first";
      }
      outcomes.push_back({static_cast<int>(c), secondary, false, asked, stored, why});
    }
  }
  if (differs) {
    for (const keyboard::DroppedEntry& e : key_dropped_) {
      outcomes.push_back(
          {e.code, false, true, e.sequence, "",
           e.code >= static_cast<int>(keyboard::kCommandCount) ? "no command has that code"
           : e.sequence.size() > keyboard::kMaxKeyBytes ? "a key sequence holds at most 6 bytes"
                                                        : "a command keeps two keys"});
    }
  }
  for (auto& r : settled) r.primary.changed = r.secondary.changed = false;
  keys_ = settled;
  keys_changed_ = differs;
  return outcomes;
}

std::optional<platform::Refusal> ReaderSettings::KeyWriteProblem() {
  help_.reset();
  if (keys_changed_) {
    if (!keyboard::EncodeForArea(keys_, area_.len)) {
      return Refused("the new command table needs " +
                     std::to_string(keyboard::EncodeTable(keys_).size()) + " bytes, " +
                     inst_.target_name + " has room for " + std::to_string(area_.len));
    }
    LearnHelpReferences();
    if (learning_ && !learned_) return std::nullopt;  // the help file is left as it is
    help_ = keyboard::PrepareHelpUpdate(inst_.target_name, keys_, learned_ ? &*learned_ : nullptr);
    return HelpProblem(*help_);
  }
  if (!follow_help_) return std::nullopt;
  // The table stays: a help file left behind by an earlier run is put right, but one that
  // cannot be had is no reason to refuse settings that change nothing.
  const std::optional<std::string> help =
      platform::ResolveDosName(keyboard::HelpFilePath(inst_.target_name));
  if (!help || !platform::ResolveDosName(keyboard::HelpReferencesName(*help))) return std::nullopt;
  keyboard::HelpUpdate update = keyboard::PrepareHelpUpdate(inst_.target_name, keys_);
  if (std::optional<platform::Refusal> problem = HelpProblem(update)) {
    notes_.push_back(*help + " not checked against the table: " + problem->reason);
    return std::nullopt;
  }
  help_ = std::move(update);
  return std::nullopt;
}

bool ReaderSettings::HasWrites() const {
  return keys_changed_ || (help_ && !help_->patches.empty()) ||
         (editor_loaded_ && EditorChanged()) || RecordsChanged();
}

platform::FileEdit& ReaderSettings::WritePlan::EditOf(const std::string& path,
                                                      platform::FileEdit start) {
  for (File& f : files)
    if (f.path == path) return f.edit;
  return files.emplace_back(File{path, std::move(start)}).edit;
}

platform::FileEdit ReaderSettings::TargetEdit() const {
  platform::FileEdit edit = platform::FileEdit::OfOldFile();
  edit.ExpectIdentity(inst_.target->OpenIdentity());
  return edit;
}

std::optional<platform::Refusal> ReaderSettings::PlanRecords(WritePlan& plan) {
  if (RecordsChanged()) areas::PutRecords(inst_, plan.EditOf(inst_.target_name, TargetEdit()));
  return std::nullopt;
}

std::optional<platform::Refusal> ReaderSettings::PlanEditor(WritePlan& plan) {
  if (editor_loaded_ && EditorChanged())
    plan.files.push_back({editor_where_.name, exted::ExtedFileEdit(editor_where_, editor_)});
  return std::nullopt;
}

std::optional<platform::Refusal> ReaderSettings::PlanKeys(WritePlan& plan) {
  if (keys_changed_ &&
      !keyboard::PutTable(area_, keys_, plan.EditOf(inst_.target_name, TargetEdit())))
    return Refused("Nothing written: the new command table does not fit " + inst_.target_name);
  // The help file follows the table, changed or not.
  if (help_ && !help_->patches.empty())
    plan.files.push_back({help_->path, keyboard::HelpUpdateEdit(*help_)});
  return std::nullopt;
}

std::optional<platform::Refusal> ReaderSettings::Write() {
  // The files of one command change together or not at all.
  WritePlan plan;
  std::vector<decltype(SectionRow::write)> done;
  // The files of sections of their own first; VX.EXE and the help file that follows its
  // table last, side by side.
  for (const bool own_file : {true, false}) {
    for (const SectionRow& row : Sections()) {
      if ((row.present != nullptr) != own_file) continue;
      if (std::find(done.begin(), done.end(), row.write) != done.end()) continue;
      done.push_back(row.write);
      if (std::optional<platform::Refusal> refused = (this->*row.write)(plan)) return refused;
    }
  }
  if (key_target_) key_target_->Close();
  if (inst_.target) inst_.target->Close();

  // Every file is prepared (its copy written and flushed, its checks passed) before the
  // first is put in place; a failure after that puts the earlier ones back.
  platform::WriteBatch batch(&inst_.writes);
  for (const WritePlan::File& f : plan.files) {
    if (int rc = batch.Add(f.path, f.edit))
      return Refused(platform::FileFailure{rc, f.path, "Error writing " + f.path}.Sentence() +
                     "; nothing was changed");
  }
  platform::BatchResult result;
  if (int rc = batch.Commit(&result)) {
    const std::string failed = result.failed_path.empty() ? inst_.target_name : result.failed_path;
    std::string sentence = platform::FileFailure{rc, failed, "Error writing " + failed}.Sentence();
    if (!result.changed) return Refused(sentence + "; nothing was changed");
    sentence += "; already written: ";
    for (size_t i = 0; i < result.written.size(); ++i)
      sentence += (i ? ", " : "") + result.written[i];
    return Refused(sentence);
  }
  if (keys_changed_ && learned_) {
    // Written for the user to read and correct, as the keyboard installation does; the
    // update used what was learned either way, so this file is no part of the change.
    const int rc = keyboard::CreateNewFile(learned_ref_path_, learned_text_);
    notes_.push_back(
        rc == 0 ? "Written to " + learned_ref_path_
                : platform::FileFailure{rc, learned_ref_path_, learned_ref_path_ + " not written"}
                          .Sentence() +
                      "; used for this run only");
  }
  return std::nullopt;
}

}  // namespace vxq::cli
