#pragma once
// The topics of VXQINST.HLP that F1 shows on the colour screens.

namespace vxq::colours::help_topic {
inline constexpr int kColourScreen = 401;
inline constexpr int kRoleList = 402;
inline constexpr int kChooser = 403;
inline constexpr int kPaletteEditor = 404;
}  // namespace vxq::colours::help_topic
