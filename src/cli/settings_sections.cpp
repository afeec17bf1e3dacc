#include "cli/settings_sections.h"

#include <array>

namespace vxq::cli {

namespace {

using R = ReaderSettings;

constexpr std::array<SectionRow, 5> kSections = {{
    {Section::kOptions,
     "options",
     "Options (the main configuration record in VX.EXE)",
     &R::LoadRecords,
     nullptr,
     {},
     &R::TargetName,
     R::Record::kMain,
     &R::PlanRecords},
    {Section::kEditor, "editor", "External editor (VXEXTED.CFG)", &R::LoadEditor, &R::EditorPresent,
     "the external editor is not set up", &R::EditorName, R::Record::kEditor, &R::PlanEditor},
    {Section::kColours,
     "colours",
     "Colours of the screen roles (the screen record in VX.EXE)",
     &R::LoadRecords,
     nullptr,
     {},
     &R::TargetName,
     R::Record::kScreen,
     &R::PlanRecords},
    {Section::kPalette,
     "palette",
     "Palette registers and border",
     &R::LoadRecords,
     nullptr,
     {},
     &R::TargetName,
     R::Record::kScreen,
     &R::PlanRecords},
    {Section::kKeys,
     "keys",
     "Keys (the command table in VX.EXE; VX.HLP follows a change)",
     &R::LoadKeys,
     nullptr,
     {},
     &R::TargetName,
     R::Record::kKeyTable,
     &R::PlanKeys},
}};

constexpr bool InSectionOrder() {
  for (size_t i = 0; i < kSections.size(); ++i)
    if (static_cast<size_t>(kSections[i].section) != i) return false;
  return true;
}
static_assert(InSectionOrder(), "a row's place is its Section's value");

}  // namespace

std::span<const SectionRow> Sections() { return kSections; }

const SectionRow& SectionOf(Section section) { return kSections[static_cast<size_t>(section)]; }

}  // namespace vxq::cli
