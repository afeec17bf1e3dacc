/*
 * Binds each Section to the ReaderSettings members that load, locate and write it, so that callers
 * can walk the rows instead of switching on the section. The table is constant and fixed at
 * compile time. A caller runs a row's load before it relies on present or on the values, and hands
 * write the plan that collects the changes.
 */
#include "cli/settings_sections.h"

#include <array>

#include "exted/exted_rules.h"
#include "options/option_rules.h"

namespace vxq::cli {

namespace {

using R = ReaderSettings;

// Members left out keep the defaults of SectionRow: only the editor names a present function, so
// only its file may be absent. Options, colours and palette share LoadRecords and PlanRecords,
// though options use another record.
constexpr std::array<SectionRow, 5> kSections = {{
    {.section = Section::kOptions,
     .name = "options",
     .heading = "Options (the main configuration record in VX.EXE)",
     .load = &R::LoadRecords,
     .file = &R::TargetName,
     .record = R::Record::kMain,
     .rules = options::kOptionRules,
     .write = &R::PlanRecords},
    {.section = Section::kEditor,
     .name = "editor",
     .heading = "External editor (VXEXTED.CFG)",
     .load = &R::LoadEditor,
     .present = &R::EditorPresent,
     .absent = "the external editor is not set up",
     .file = &R::EditorName,
     .record = R::Record::kEditor,
     .rules = exted::kExtedRules,
     .write = &R::PlanEditor},
    {.section = Section::kColours,
     .name = "colours",
     .heading = "Colours of the screen roles (the screen record in VX.EXE)",
     .load = &R::LoadRecords,
     .file = &R::TargetName,
     .record = R::Record::kScreen,
     .write = &R::PlanRecords},
    {.section = Section::kPalette,
     .name = "palette",
     .heading = "Palette registers and border",
     .load = &R::LoadRecords,
     .file = &R::TargetName,
     .record = R::Record::kScreen,
     .write = &R::PlanRecords},
    {.section = Section::kKeys,
     .name = "keys",
     .heading = "Keys (the command table in VX.EXE; VX.HLP follows a change)",
     .load = &R::LoadKeys,
     .file = &R::TargetName,
     .record = R::Record::kKeyTable,
     .write = &R::PlanKeys},
}};

// Checked while compiling, because a swapped pair of rows would make SectionOf return the wrong
// section's loader and writer.
constexpr bool InSectionOrder() {
  for (size_t i = 0; i < kSections.size(); ++i)
    if (static_cast<size_t>(kSections[i].section) != i) return false;
  return true;
}
static_assert(InSectionOrder(), "a row's place is its Section's value");

}  // namespace

std::span<const SectionRow> Sections() { return kSections; }

// The value is used directly as the index, so a Section needs its row before it is passed here.
const SectionRow& SectionOf(Section section) { return kSections[static_cast<size_t>(section)]; }

}  // namespace vxq::cli
