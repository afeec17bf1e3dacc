/*
 * Runs the external editor screen from finding the file to saving it. The record is read, or built
 * from the main record when there is no file, and the form's fields are then laid directly over
 * its bytes, so edits need no copying back. While the form runs, its hooks show each field's
 * prompt, check the editor's name and keep the swap settings consistent. The file is written only
 * after the form ends as done and the user agrees.
 */
#include "exted/exted_screen.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/field_rules.h"
#include "areas/main_record.h"
#include "exted/editor_spec_check.h"
#include "exted/exted_fields.h"
#include "exted/exted_file.h"
#include "exted/exted_record.h"
#include "exted/exted_rules.h"
#include "platform/files.h"
#include "toolkit/status_line.h"

namespace vxq::exted {

using toolkit::EntryField;
using toolkit::EntryForm;
using toolkit::EntryKind;

namespace {

constexpr platform::Rect kInterior{5, 15, 16, 75};

// The form gets views into rec, not copies, so rec must outlive the form. Fields are added in
// table order, which lets the hooks use a field's ID as its index in fields.
void AddFields(EntryForm& form, ExtedRecord& rec, std::span<const ExtedField> fields) {
  for (const ExtedField& ef : fields) {
    form.AddText(ef.label_row, ef.label_col, ShownLabel(ef));
    EntryField f;
    f.row = ef.label_row;
    f.col = ef.col;
    f.help = ef.help;
    switch (ef.kind) {
      case ExtedKind::kText:
        f.kind = EntryKind::kText;
        f.picture = std::string(kStringChars, '!');
        f.shown_width = 40;
        // A string takes 65 bytes, one more than its characters: the options start at 1 and the
        // next string at 66.
        f.storage = std::span<uint8_t>(rec).subspan(ef.offset, kStringChars + 1);
        break;
      case ExtedKind::kNumber:
        f.kind = EntryKind::kNumber;
        f.picture = "999";
        f.min = kNumberMin;
        f.max = kNumberMax;
        // Values up to 600 do not fit in one byte, so the number covers two.
        f.storage = std::span<uint8_t>(rec).subspan(ef.offset, 2);
        break;
      case ExtedKind::kYesNo:
        f.kind = EntryKind::kYesNo;
        f.picture = "Y";
        f.storage = std::span<uint8_t>(rec).subspan(ef.offset, 1);
        break;
    }
    form.AddField(std::move(f));
  }
}

// Leaving the editor's file spec checks it; leaving a swap setting keeps the others in line.
void FieldLeft(EntryForm& form, toolkit::Ui& ui, std::span<const ExtedField> fields, int id) {
  const ExtedField& left = fields[static_cast<size_t>(id)];
  const std::span<const uint8_t> value = form.Field(id).storage;
  if (left.label == kEdSpecLabel) {
    std::string spec = areas::ReadString(value, 0);
    // An empty name is accepted in silence, and so is a DOS path, for which the check answers
    // kCannotTell.
    if (!spec.empty() && CheckEditorSpec(spec) == SpecCheck::kNotFound)
      toolkit::ShowMessage(ui, spec + " not found.");
    return;
  }
  if (left.kind != ExtedKind::kYesNo) return;
  // By the rules table, switching "Swapping shell" off clears the smart and EMS settings, and
  // switching either of those on sets "Swapping shell".
  areas::ApplyFieldRules(kExtedRules, left.label, value[0] != 0,
                         [&](std::string_view label, bool on) {
                           form.SetByte(ExtedFieldId(fields, label), on ? 1 : 0);
                         });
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

EditorEnd EditExternalEditor(areas::Installer& inst, toolkit::Ui& ui, const WindowMaker& make,
                             std::span<const ExtedField> fields) {
  // Kept until the save, where its exists flag decides between writing a whole new file and laying
  // the record over the front of the old one.
  const ExtedLocation where = LocateExtedFile(inst.target_name);
  const std::string& name = where.name;
  const bool exists = where.exists;

  if (where.look_error != 0) {
    // Not "did not locate": the file may be there, and a new one must not replace it.
    toolkit::ShowMessage(
        ui, platform::FileMessage("Unable to look for " + name, where.look_error, name));
    return EditorEnd::kBackToMenu;
  }
  if (exists) {
    if (!toolkit::AskYesNo(ui, "Edit configuration for external editor?", 'Y'))
      return EditorEnd::kBackToMenu;
  } else {
    toolkit::ShowMessage(ui, "Did not locate " + name);
    if (!toolkit::AskYesNo(ui, "Configure for external editor?", 'Y'))
      return EditorEnd::kBackToMenu;
  }

  ExtedRecord rec{};
  if (exists) {
    // Any error code ends the screen here, so a record that was not fully read is neither edited
    // nor written back.
    if (int rc = ReadExtedFile(name, rec)) {
      toolkit::ShowMessage(ui, platform::FileMessage("Error reading " + name, rc, name));
      return EditorEnd::kBackToMenu;
    }
  } else {
    rec = NewExtedRecord(inst.main_record);
  }

  // Copied before the form can change rec. For a new file this is the prepared record, so one left
  // untouched does not count as unsaved.
  const ExtedRecord as_read = rec;
  platform::UnsavedWhile unsaved(ui.console, [&] { return rec != as_read; });

  std::unique_ptr<EntryForm> form;
  try {
    form = make(ui);
    // A maker that returns null is treated like one that ran out of memory, so both reach the one
    // handler below. Adding the fields is covered too.
    if (!form) throw std::bad_alloc();
    AddFields(*form, rec, fields);
  } catch (const std::bad_alloc&) {
    return EditorEnd::kEndInstaller;
  }

  // The hooks hold references to this function's locals, so the form must not be run after it
  // returns.
  EntryForm& f = *form;
  f.pre_edit = [&](int id) {
    toolkit::WriteStatus(ui, fields[static_cast<size_t>(id)].prompt.substr(0, 80), ui.StatusRow());
  };
  f.post_edit = [&](int id) { FieldLeft(f, ui, fields, id); };

  f.Open();
  int command = 0;
  // Ctrl Break has undone the current field and a click beside the fields did nothing:
  // both carry on, as on the options screen.
  do {
    command = f.Process();
  } while (command != toolkit::cmd::kDone && command != toolkit::cmd::kError);

  // An end by kError skips the question and the save. Answering no also leaves the file as it was.
  if (command == toolkit::cmd::kDone && toolkit::AskYesNo(ui, "Save this information?", 'Y')) {
    // A failed write is reported, but the screen still closes and returns to the menu.
    if (int rc = WriteExtedFile(where, rec, &inst.writes))
      toolkit::ShowMessage(ui, platform::FileMessage("Error writing " + name, rc, name));
  }
  f.Close();
  return EditorEnd::kBackToMenu;
}

}  // namespace vxq::exted
