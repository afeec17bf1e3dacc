#include "cli/reader_settings.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <sstream>

#include "areas/main_record.h"
#include "areas/patch_file.h"
#include "areas/target_areas.h"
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
std::optional<std::string> HelpProblem(const keyboard::HelpUpdate& help) {
  if (help.error.empty()) return std::nullopt;
  std::string sentence = help.error;
  for (size_t nl = sentence.find('\n'); nl != std::string::npos; nl = sentence.find('\n', nl))
    sentence.replace(nl, 1, ": ");
  return sentence;
}

}  // namespace

ReaderSettings::ReaderSettings(std::string own_directory, platform::OpenMode mode) : mode_(mode) {
  inst_.own_directory = std::move(own_directory);
}

ReaderSettings::~ReaderSettings() = default;

void ReaderSettings::LoadRecords() {
  // The progress lines belong to the full screen's start-up; here they would only be noise.
  std::ostringstream progress;
  // One pass over VX.EXE finds both areas and the keyboard's, however large the file.
  areas::LocateTarget(inst_, progress, mode_, keyboard::kKeyboardAreaId);
  areas::ReadAreas(inst_);
  areas::CheckAreasApart(inst_, keyboard::kKeyboardAreaId);
  main_read_ = inst_.main_record;
  screen_read_ = inst_.screen_record;
}

std::optional<std::string> ReaderSettings::LoadEditor() {
  if (editor_loaded_) return std::nullopt;
  editor_where_ = exted::LocateExtedFile(inst_.target_name);
  if (editor_where_.exists) {
    if (int rc = exted::ReadExtedFile(editor_where_.name, editor_))
      return FileError("Error reading " + editor_where_.name, rc, editor_where_.name);
  } else {
    // A setting of the editor on a reader without the file sets it up, as the screen does.
    editor_ = exted::NewExtedRecord(inst_.main_record);
  }
  editor_read_ = editor_;
  editor_loaded_ = true;
  return std::nullopt;
}

void ReaderSettings::LoadKeys() {
  if (key_target_) return;
  key_target_ = std::make_unique<keyboard::TargetFile>(kbd_);
  key_target_->Open(inst_.target_name, mode_);
  if (inst_.keyboard_searched && inst_.target)
    key_target_->KnowFirst(keyboard::kKeyboardAreaId, inst_.keyboard_text_at,
                           inst_.target->OpenIdentity());
  area_ = keyboard::ReadTableArea(kbd_, *key_target_, {});
  keyboard::InitRecords(keys_);
  key_warnings_ = keyboard::DecodeTable(area_.buffer, keys_, &key_dropped_);
  keys_read_ = keys_;
}

std::string FileError(const std::string& message, int code, const std::string& path) {
  std::string sentence = platform::FileMessage(message, code, path);
  if (sentence != message) return sentence;  // the file layer named the cause itself
  switch (code) {
    case platform::kShortTransfer:
      return sentence + ": fewer bytes were moved than asked";
    case platform::kReadOnly:
      return sentence + ": the file is read-only";
    case platform::kNotRegular:
      return sentence + ": not a regular file";
    case platform::kLinkRefused:
      return sentence + ": a link that is not followed";
    case platform::kTooLarge:
      return sentence + ": too large for the reader's 32-bit positions";
    default:
      return code > 0 && code < 1000 ? sentence + ": " + std::strerror(code) : sentence;
  }
}

Value ValueIn(const Setting& s, std::span<const uint8_t> main, std::span<const uint8_t> screen,
              std::span<const uint8_t> editor, const keyboard::CommandRecords& keys) {
  std::span<const uint8_t> r;
  switch (s.section) {
    case Section::kOptions:
      r = main;
      break;
    case Section::kEditor:
      r = editor;
      break;
    case Section::kColours:
    case Section::kPalette:
      r = screen;
      break;
    case Section::kKeys: {
      const keyboard::CommandRecord& c = keys[s.offset];
      return Value{0, (s.secondary ? c.secondary : c.primary).sequence};
    }
  }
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
  std::span<uint8_t> r;
  switch (s.section) {
    case Section::kOptions:
      r = inst_.main_record;
      break;
    case Section::kEditor:
      r = editor_;
      editor_created_ = !editor_where_.exists;
      break;
    case Section::kColours:
    case Section::kPalette:
      r = inst_.screen_record;
      break;
    case Section::kKeys:
      SlotOf(keys_, s).sequence = v.bytes;
      return;
  }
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

std::optional<std::string> ReaderSettings::KeyWriteProblem() {
  help_.reset();
  if (keys_changed_) {
    if (!keyboard::EncodeForArea(keys_, area_.len)) {
      return "the new command table needs " + std::to_string(keyboard::EncodeTable(keys_).size()) +
             " bytes, " + inst_.target_name + " has room for " + std::to_string(area_.len);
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
  if (std::optional<std::string> problem = HelpProblem(update)) {
    notes_.push_back(*help + " not checked against the table: " + *problem);
    return std::nullopt;
  }
  help_ = std::move(update);
  return std::nullopt;
}

bool ReaderSettings::HasWrites() const {
  return keys_changed_ || (help_ && !help_->patches.empty()) ||
         (editor_loaded_ && EditorChanged()) || RecordsChanged();
}

std::vector<std::string> ReaderSettings::Write() {
  // The files of one command change together or not at all.
  struct Planned {
    std::string path;   // as opened
    std::string shown;  // as messages name it
    platform::FileEdit edit;
  };
  std::vector<Planned> plan;
  if (editor_loaded_ && EditorChanged())
    plan.push_back(
        {editor_where_.name, editor_where_.name, exted::ExtedFileEdit(editor_where_, editor_)});
  if (keys_changed_ || RecordsChanged()) {
    // The key table and both records are one change of the file: one copy, one rename.
    platform::FileEdit exe = platform::FileEdit::OfOldFile();
    if (RecordsChanged()) areas::PutRecords(inst_, exe);
    exe.ExpectIdentity(inst_.target->OpenIdentity());
    if (keys_changed_ && !keyboard::PutTable(area_, keys_, exe))
      return {"Nothing written: the new command table does not fit " + inst_.target_name};
    plan.push_back({inst_.target_name, inst_.target_name, std::move(exe)});
  }
  if (help_ && !help_->patches.empty())
    plan.push_back({help_->path, help_->path, keyboard::HelpUpdateEdit(*help_)});
  if (key_target_) key_target_->Close();
  if (inst_.target) inst_.target->Close();

  // Every file is prepared (its copy written and flushed, its checks passed) before the
  // first is put in place; a failure after that puts the earlier ones back.
  platform::WriteBatch batch(&inst_.writes);
  auto shown = [&plan](const std::string& path) {
    for (const Planned& p : plan)
      if (p.path == path) return p.shown;
    return path;
  };
  for (const Planned& p : plan) {
    if (int rc = batch.Add(p.path, p.edit))
      return {FileError("Error writing " + p.shown, rc, p.path) + "; nothing was changed"};
  }
  platform::BatchResult result;
  if (int rc = batch.Commit(&result)) {
    const std::string failed = result.failed_path.empty() ? inst_.target_name : result.failed_path;
    std::string sentence = FileError("Error writing " + shown(failed), rc, failed);
    if (!result.changed) return {sentence + "; nothing was changed"};
    sentence += "; already written: ";
    for (size_t i = 0; i < result.written.size(); ++i)
      sentence += (i ? ", " : "") + shown(result.written[i]);
    return {sentence};
  }
  if (keys_changed_ && learned_) {
    // Written for the user to read and correct, as the keyboard installation does; the
    // update used what was learned either way, so this file is no part of the change.
    const int rc = keyboard::CreateNewFile(learned_ref_path_, learned_text_);
    notes_.push_back(rc == 0
                         ? "Written to " + learned_ref_path_
                         : FileError(learned_ref_path_ + " not written", rc, learned_ref_path_) +
                               "; used for this run only");
  }
  return {};
}

}  // namespace vxq::cli
