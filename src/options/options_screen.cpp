/*
 * Builds the scrolling options form from a field table, runs it, and lets edits land directly in
 * the main configuration record. Each form field works on a span over the record's own bytes, so
 * there is nothing to commit at the end. The hooks use a form field's id as an index into
 * kOptionFields, so the fields must be added in table order.
 */
#include "options/options_screen.h"

#include <new>
#include <string>

#include "areas/main_record_fields.h"
#include "options/option_choices.h"
#include "options/option_fields.h"
#include "options/option_rules.h"
#include "toolkit/entry_form.h"
#include "toolkit/status_line.h"

namespace vxq::options {

using toolkit::EntryField;
using toolkit::EntryForm;
using toolkit::EntryKind;

namespace {

// The label must exist in the main record's layout, since offset, width and limits all come from
// that look-up. The returned field points into rec, so the record must outlive the form.
EntryField MakeField(areas::MainRecord& rec, const OptionField& of) {
  std::optional<areas::MainField> mf = areas::FindMainField(of.label);
  EntryField f;
  f.row = of.row;
  f.col = kFieldColumn;
  f.help = of.row;
  f.min = mf->min;
  f.max = mf->max;
  size_t width = mf->type == areas::FieldType::kGroup ? 2 : mf->width;
  f.storage = std::span<uint8_t>(rec).subspan(mf->offset, width);
  switch (of.kind) {
    case OptionKind::kPath:
      f.picture = std::string(64, '!');
      f.shown_width = 32;
      break;
    case OptionKind::kText12:
      f.picture = std::string(12, '!');
      break;
    case OptionKind::kText3:
      f.picture = "!!!";
      break;
    case OptionKind::kText20:
      f.picture = std::string(20, '!');
      break;
    case OptionKind::kYesNo:
      f.kind = EntryKind::kYesNo;
      f.picture = "Y";
      break;
    case OptionKind::kNumber99:
    case OptionKind::kNumber999:
    case OptionKind::kNumber9999:
      f.kind = EntryKind::kNumber;
      f.picture = of.kind == OptionKind::kNumber99    ? "99"
                  : of.kind == OptionKind::kNumber999 ? "999"
                                                      : "9999";
      break;
    case OptionKind::kNoYesAsk:
    case OptionKind::kNoYesAll: {
      f.kind = EntryKind::kChoice;
      f.picture = "XXX";
      int group = mf->group;
      bool all = of.kind == OptionKind::kNoYesAll;
      // Group and mode are captured by value because the form calls this after MakeField has
      // returned.
      f.step = [group, all](std::span<uint8_t> s, int, int step) {
        return StepGroup(s, group, all, step);
      };
      break;
    }
    case OptionKind::kConferenceSort:
    case OptionKind::kThreadSort:
    case OptionKind::kPrinterPort: {
      f.kind = EntryKind::kChoice;
      f.picture = of.kind == OptionKind::kConferenceSort ? "XXXXXXXXXXX"
                  : of.kind == OptionKind::kThreadSort   ? "XXXXXXXXX"
                                                         : "XXXX";
      OptionKind kind = of.kind;
      f.step = [kind](std::span<uint8_t> s, int, int step) { return StepList(s, kind, step); };
      break;
    }
  }
  return f;
}

// Keeps the four chains of dependent options consistent when a field is left.
void ApplyRule(EntryForm& form, int id) {
  const OptionField& left = kOptionFields[static_cast<size_t>(id)];
  if (left.kind != OptionKind::kYesNo) return;
  // The table spells out whole chains: leaving "Default right justify" at yes has rows for both
  // compress wrap and word wrap, so no rule has to trigger another.
  areas::ApplyFieldRules(
      kOptionRules, left.label, form.Field(id).storage[0] != 0,
      [&form](std::string_view label, bool on) { form.SetByte(OptionFieldId(label), on ? 1 : 0); });
}

}  // namespace

void EditOptions(areas::Installer& inst, toolkit::Ui& ui) {
  int rows = ui.screen.Rows();
  platform::Rect interior{4, 2, rows - 8, 78};
  // Optional, so that the form can be built inside the try block and still live after it.
  std::optional<EntryForm> form;
  try {
    form.emplace(ui, interior, kPageRows);
    form->SetHeader(" Configuration Options ");
    form->SetRightHeader(" <F1> for help ");
    for (const Heading& h : kHeadings)
      form->AddText(h.row, kLabelColumn, std::string(h.text), true);
    for (size_t id = 0; id < kOptionFields.size(); ++id) {
      const OptionField& of = kOptionFields[id];
      form->AddText(of.row, kLabelColumn, std::string(of.label));
      toolkit::EntryOptions opts = form->Options();
      // Worked out anew before each AddField, so trimming is off for the quote prefix alone and
      // back on for the field after it.
      opts.trim_blanks = of.label != kQuotePrefixLabel;
      form->SetOptions(opts);
      form->AddField(MakeField(inst.main_record, of));
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out while the form was being built, before any editing began, so the screen is
    // simply not shown.
    toolkit::ReportNoMemory(ui);
    return;
  }

  EntryForm& f = *form;
  f.pre_edit = [&](int id) {
    toolkit::WriteStatus(ui, kOptionFields[static_cast<size_t>(id)].prompt.substr(0, 80),
                         ui.StatusRow());
  };
  f.post_edit = [&](int id) {
    // Only ever set here, never cleared, so a change noted earlier is not lost when a later field
    // is left untouched.
    if (f.FieldChanged()) inst.records_changed = true;
    ApplyRule(f, id);
  };
  f.Open();
  // Only done leaves the screen; Ctrl Break or a click beside the fields carries on
  // at the same field.
  for (;;) {
    int command = f.Process();
    if (command == toolkit::cmd::kDone || command == toolkit::cmd::kError) break;
  }
  f.Close();
}

}  // namespace vxq::options
