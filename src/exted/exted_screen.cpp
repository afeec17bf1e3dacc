#include "exted/exted_screen.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/main_record.h"
#include "exted/editor_spec_check.h"
#include "exted/exted_record.h"
#include "platform/files.h"
#include "toolkit/status_line.h"

namespace vxq::exted {

using toolkit::EntryField;
using toolkit::EntryForm;
using toolkit::EntryKind;

namespace {

struct EditorField {
  int label_row, label_col;
  std::string_view label;
  int col;
  EntryKind kind;
  size_t offset;
  int help;
  std::string_view prompt;
};

enum : int { kEdSpecId = 1, kSwappingId = 8, kSmartSwapId = 9, kEmsSwapId = 10 };

// The swap fields share the help topics of the matching options fields.
constexpr EditorField kFields[] = {
    {2, 2, "Use 2 file names :", 21, EntryKind::kYesNo, kTwoNamesOffset, 201,
     "Does your editor accept 2 file names on the command line?"},
    {3, 2, "Ed. spec :", 13, EntryKind::kText, kEdSpecOffset, 202,
     "Enter the full file spec (including extension) for your editor"},
    {4, 2, "Refer    :", 13, EntryKind::kText, kReferOffset, 203,
     "File spec to use for referenced message when replying and using 2 file names"},
    {5, 2, "Message  :", 13, EntryKind::kText, kMessageOffset, 204,
     "File spec for the message that YOU write"},
    {6, 2, "Options  :", 13, EntryKind::kText, kOptionsOffset, 205,
     "Command line options to add for your editor (if any)"},
    {7, 2, "Address first    :", 21, EntryKind::kYesNo, kAddressFirstOffset, 206,
     "Complete address information before invoking editor?"},
    {8, 2, "RAM to make free in shell swap  :", 36, EntryKind::kNumber, kRamToFreeOffset, 92,
     "Enter amount (in K bytes) to make free in O/S shell for editor"},
    {9, 2, "Min. RAM free before smart swap :", 36, EntryKind::kNumber, kMinRamFreeOffset, 91,
     "Enter amount (in K bytes) before smart shell swap"},
    {10, 2, "Swapping shell   :", 21, EntryKind::kYesNo, kSwappingOffset, 89,
     "Allow VX to swap RAM for O/S shell for editor?"},
    {11, 2, "Smart swap shell :", 21, EntryKind::kYesNo, kSmartSwapOffset, 90,
     "Swap only if RAM available is less than Min. RAM free?"},
    {12, 2, "Use EMS for swap :", 21, EntryKind::kYesNo, kEmsSwapOffset, 93,
     "Try to use EMS for O/S shell for editor?"},
};

constexpr platform::Rect kInterior{5, 15, 16, 75};

void AddFields(EntryForm& form, ExtedRecord& rec) {
  for (const EditorField& ef : kFields) {
    form.AddText(ef.label_row, ef.label_col, std::string(ef.label));
    EntryField f;
    f.row = ef.label_row;
    f.col = ef.col;
    f.kind = ef.kind;
    f.help = ef.help;
    switch (ef.kind) {
      case EntryKind::kText:
        f.picture = std::string(kStringChars, '!');
        f.shown_width = 40;
        f.storage = std::span<uint8_t>(rec).subspan(ef.offset, kStringChars + 1);
        break;
      case EntryKind::kNumber:
        f.picture = "999";
        f.min = 0;
        f.max = 600;
        f.storage = std::span<uint8_t>(rec).subspan(ef.offset, 2);
        break;
      default:
        f.picture = "Y";
        f.storage = std::span<uint8_t>(rec).subspan(ef.offset, 1);
        break;
    }
    form.AddField(std::move(f));
  }
}

// Reads the record; a file longer than the record keeps its extra bytes in tail, so a
// save gives them back unchanged.
bool ReadRecord(const std::string& path, ExtedRecord& rec, std::vector<uint8_t>& tail) {
  if (!platform::IsRegularFile(path)) return false;
  std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path);
  if (!bytes || bytes->size() < kExtedRecordSize) return false;
  std::copy_n(bytes->begin(), kExtedRecordSize, rec.begin());
  tail.assign(bytes->begin() + kExtedRecordSize, bytes->end());
  return true;
}

}  // namespace

std::unique_ptr<EntryForm> MakeEditorWindow(toolkit::Ui& ui) {
  auto form = std::make_unique<EntryForm>(ui, kInterior, kInterior.Height());
  form->SetHeader(" External editor setup ");
  form->SetScrollBar(false);
  return form;
}

EditorEnd EditExternalEditor(areas::Installer& inst, toolkit::Ui& ui) {
  return EditExternalEditor(inst, ui, MakeEditorWindow);
}

EditorEnd EditExternalEditor(areas::Installer& inst, toolkit::Ui& ui, const WindowMaker& make) {
  std::string name = ExtedFileName(inst.target_name);
  // DOS names are case-insensitive: an existing file of another case is the file.
  std::optional<std::string> found =
      platform::FindInDirectory(platform::DirectoryOf(name), kExtedFileName);
  if (found) name = *found;
  // Something under that name that is not a regular file is there but cannot be read.
  bool exists = found.has_value() || platform::IsDirectory(name);

  if (exists) {
    if (!toolkit::AskYesNo(ui, "Edit configuration for external editor?", 'Y'))
      return EditorEnd::kBackToMenu;
  } else {
    toolkit::ShowMessage(ui, "Did not locate " + name);
    if (!toolkit::AskYesNo(ui, "Configure for external editor?", 'Y'))
      return EditorEnd::kBackToMenu;
  }

  ExtedRecord rec{};
  std::vector<uint8_t> tail;
  if (exists) {
    if (!ReadRecord(name, rec, tail)) {
      toolkit::ShowMessage(ui, "Error reading " + name);
      return EditorEnd::kBackToMenu;
    }
  } else {
    rec = NewExtedRecord(inst.main_record);
  }

  const ExtedRecord as_read = rec;
  platform::UnsavedWhile unsaved(ui.console, [&] { return rec != as_read; });

  std::unique_ptr<EntryForm> form;
  try {
    form = make(ui);
    if (!form) throw std::bad_alloc();
    AddFields(*form, rec);
  } catch (const std::bad_alloc&) {
    return EditorEnd::kEndInstaller;
  }

  EntryForm& f = *form;
  f.pre_edit = [&](int id) {
    toolkit::WriteStatus(ui, kFields[static_cast<size_t>(id)].prompt.substr(0, 80), ui.StatusRow());
  };
  f.post_edit = [&](int id) {
    switch (id) {
      case kEdSpecId: {
        std::string spec = areas::ReadString(rec, kEdSpecOffset);
        if (!spec.empty() && CheckEditorSpec(spec) == SpecCheck::kNotFound)
          toolkit::ShowMessage(ui, spec + " not found.");
        break;
      }
      case kSwappingId:
        if (rec[kSwappingOffset] == 0) {
          f.SetByte(kSmartSwapId, 0);
          f.SetByte(kEmsSwapId, 0);
        }
        break;
      case kSmartSwapId:
        if (rec[kSmartSwapOffset] != 0) f.SetByte(kSwappingId, 1);
        break;
      case kEmsSwapId:
        if (rec[kEmsSwapOffset] != 0) f.SetByte(kSwappingId, 1);
        break;
      default:
        break;
    }
  };

  f.Open();
  int command = 0;
  for (;;) {
    command = f.Process();
    if (command == toolkit::cmd::kDone || command == toolkit::cmd::kError) break;
    // Ctrl Break leaves without saving; a click beside the fields carries on.
    if (command == toolkit::entry_cmd::kBreak) {
      command = toolkit::cmd::kQuit;
      break;
    }
  }

  if (command == toolkit::cmd::kDone && toolkit::AskYesNo(ui, "Save this information?", 'Y')) {
    std::vector<uint8_t> bytes(rec.begin(), rec.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    if (platform::ReplaceFileContents(name, bytes) != 0)
      toolkit::ShowMessage(ui, "Error writing " + name);
  }
  f.Close();
  return EditorEnd::kBackToMenu;
}

}  // namespace vxq::exted
