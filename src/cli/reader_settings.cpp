#include "cli/reader_settings.h"

#include <algorithm>
#include <span>
#include <sstream>

#include "areas/main_record.h"
#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "keyboard/help_learning.h"
#include "keyboard/help_learning_run.h"
#include "keyboard/help_update.h"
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
  areas::LocateTarget(inst_, progress, mode_);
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
      return platform::FileMessage("Error reading " + editor_where_.name, rc, editor_where_.name);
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
  area_ = keyboard::ReadTableArea(kbd_, *key_target_, {});
  keyboard::InitRecords(keys_);
  key_warnings_ = keyboard::DecodeTable(area_.buffer, keys_);
  keys_read_ = keys_;
}

Value ReaderSettings::Get(const Setting& s) const {
  std::span<const uint8_t> r;
  switch (s.section) {
    case Section::kOptions:
      r = inst_.main_record;
      break;
    case Section::kEditor:
      r = editor_;
      break;
    case Section::kColours:
    case Section::kPalette:
      r = inst_.screen_record;
      break;
    case Section::kKeys: {
      const keyboard::CommandRecord& c = keys_[s.offset];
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

std::optional<std::string> ReaderSettings::KeyWriteProblem() {
  if (!keys_changed_) return std::nullopt;
  if (!keyboard::EncodeForArea(keys_, area_.len)) {
    return "the new command table needs " + std::to_string(keyboard::EncodeTable(keys_).size()) +
           " bytes, " + inst_.target_name + " has room for " + std::to_string(area_.len);
  }
  LearnHelpReferences();
  if (learning_ && !learned_) return std::nullopt;  // the help file is left as it is
  return HelpProblem(
      keyboard::PrepareHelpUpdate(inst_.target_name, keys_, learned_ ? &*learned_ : nullptr));
}

std::vector<std::string> ReaderSettings::Write() {
  // The key table and the help file's key names are one change, and the other files go
  // with them: an ending signal waits until every write is done.
  platform::SignalHold held;
  if (keys_changed_) {
    if (keyboard::WriteTableArea(kbd_, *key_target_, area_, keys_, inst_.writes) !=
        keyboard::TableWrite::kWritten)
      return {"Nothing written: the new command table does not fit " + inst_.target_name};
    key_target_->Close();  // the table is on disk before the help file is touched
    if (learned_) {
      // Written for the user to read and correct, as the keyboard installation does; the
      // update uses what was learned either way.
      const int rc = keyboard::CreateNewFile(learned_ref_path_, learned_text_);
      notes_.push_back(rc == 0 ? "Written to " + learned_ref_path_
                               : platform::FileMessage(learned_ref_path_ + " not written", rc,
                                                       learned_ref_path_) +
                                     "; used for this run only");
    }
    if (!learning_ || learned_) {
      const keyboard::HelpUpdate help =
          keyboard::PrepareHelpUpdate(inst_.target_name, keys_, learned_ ? &*learned_ : nullptr);
      if (std::optional<std::string> problem = HelpProblem(help)) return {*problem};
      if (!keyboard::WriteHelpUpdate(help, &inst_.writes)) return {"Error writing help file"};
    }
  }
  if (editor_loaded_ && EditorChanged()) {
    if (int rc = exted::WriteExtedFile(editor_where_, editor_, &inst_.writes))
      return {platform::FileMessage("Error writing " + editor_where_.name, rc, editor_where_.name)};
  }
  if (RecordsChanged()) {
    areas::FileResult r = areas::WriteRecordsToTarget(inst_);
    if (!r.Done()) return r.sentences;
  }
  return {};
}

}  // namespace vxq::cli
