#pragma once
// Every fuzz body with its name, as the fuzz executables (fuzz_NAME) and the folders of kept
// inputs are called. A new target is a body in a header of its own, included here, a line
// in kFuzzTargets and a line in CMakeLists.txt.

#include "fuzz/fuzz_help_learning.h"
#include "fuzz/fuzz_targets.h"

namespace vxq::testing::fuzz {

struct FuzzTarget {
  const char* name;
  int (*body)(const uint8_t*, size_t);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"key_decoder", FuzzKeyDecoder},       {"console_input", FuzzConsoleInput},
    {"config_load", FuzzConfigLoad},       {"exted_read", FuzzExtedRead},
    {"colour_library", FuzzColourLibrary}, {"command_table", FuzzCommandTable},
    {"patch_search", FuzzPatchSearch},     {"target_search", FuzzTargetSearch},
    {"find_area", FuzzFindArea},           {"locate_target", FuzzLocateTarget},
    {"write_areas", FuzzWriteAreas},       {"keyboard_area", FuzzKeyboardArea},
    {"help_file", FuzzHelpFile},           {"help_references", FuzzHelpReferences},
    {"help_learning", FuzzHelpLearning},   {"settings_text", FuzzSettingsText},
    {"options_screen", FuzzOptionsScreen}, {"colour_screen", FuzzColourScreen},
    {"colour_preview", FuzzColourPreview}, {"palette_editor", FuzzPaletteEditor},
};

}  // namespace vxq::testing::fuzz
