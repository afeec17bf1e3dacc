#pragma once
// The layout of the main configuration record as one table: every byte range in offset
// order, reserved ranges included. It builds the built-in record, the options screen
// binds to it, and the tests read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vxq::areas {

enum class FieldType : uint8_t {
  kReserved,   // carried unchanged
  kYesNo,      // one byte, 0 or 1
  kInt16,      // signed, little-endian
  kInt32,      // signed, little-endian
  kString,     // length byte then width - 1 character positions
  kChoice,     // one byte, index into a list
  kGroupWord,  // 16-bit word of three-way groups
  kGroup,      // one three-way group (two bits) of the word at the same offset
};

struct MainField {
  uint16_t offset;
  uint16_t width;  // bytes; 0 for a group, which lives inside its word
  FieldType type;
  int32_t initial;         // numbers, yes/no, choices, groups, the raw word
  std::string_view text;   // initial text of a string
  int32_t min, max;        // the range the options screen enforces (0, 0: none)
  uint8_t group;           // group number inside its word
  std::string_view label;  // as the options screen shows it; empty for reserved and words
};

namespace detail {
constexpr MainField Res(uint16_t off, uint16_t w) {
  return {off, w, FieldType::kReserved, 0, {}, 0, 0, 0, {}};
}
constexpr MainField Yn(uint16_t off, int32_t init, std::string_view label) {
  return {off, 1, FieldType::kYesNo, init, {}, 0, 1, 0, label};
}
constexpr MainField I16(uint16_t off, int32_t init, int32_t lo, int32_t hi,
                        std::string_view label) {
  return {off, 2, FieldType::kInt16, init, {}, lo, hi, 0, label};
}
constexpr MainField I32(uint16_t off, int32_t init, int32_t lo, int32_t hi,
                        std::string_view label) {
  return {off, 4, FieldType::kInt32, init, {}, lo, hi, 0, label};
}
constexpr MainField Str(uint16_t off, uint16_t chars, std::string_view init,
                        std::string_view label) {
  return {off, static_cast<uint16_t>(chars + 1), FieldType::kString, 0, init, 0, chars, 0, label};
}
constexpr MainField Ch(uint16_t off, int32_t init, int32_t lo, int32_t hi, std::string_view label) {
  return {off, 1, FieldType::kChoice, init, {}, lo, hi, 0, label};
}
constexpr MainField Word(uint16_t off, int32_t init) {
  return {off, 2, FieldType::kGroupWord, init, {}, 0, 0, 0, {}};
}
constexpr MainField Grp(uint16_t off, uint8_t group, int32_t init, std::string_view label) {
  return {off, 0, FieldType::kGroup, init, {}, 0, 2, group, label};
}
}  // namespace detail

// clang-format off
inline constexpr auto kMainFields = std::to_array<MainField>({
    detail::Res(0, 51),
    detail::I16(51, 20, 0, 5000, "Lines to keep in undo buffer"),
    detail::Str(53, 3, "", "Default extension"),
    detail::I16(57, 8, 2, 20, "Fixed tab size"),
    detail::Yn(59, 1, "Expand tabs"),
    detail::Yn(60, 0, "Compress tabs"),
    detail::Str(61, 64, "PLAIN.PDF", "Printer config file"),
    detail::Str(126, 64, "", "Printer output file"),
    detail::Ch(191, 0, 0, 2, "Printer port"),
    detail::Yn(192, 0, "Force print to file"),
    detail::Yn(193, 0, "Format printed documents"),
    detail::Yn(194, 0, "Strip hi bit"),
    detail::Res(195, 4),
    detail::Str(199, 64, "", "Support path"),
    detail::Str(264, 64, "", "Work path"),
    detail::Str(329, 64, "", "Folder path / name"),
    detail::Str(394, 64, "", "Upload directory"),
    detail::Str(459, 64, "", "Download directory"),
    detail::Str(524, 12, "", "Mail packet search spec"),
    detail::Res(537, 21),
    detail::Str(558, 64, "", "Decompression program filespec"),
    detail::Str(623, 64, "", "Compression program filespec"),
    detail::Word(688, 0x0FFF),
    detail::Grp(688, 0, 2, "Auto save QWK packet"),
    detail::Grp(688, 1, 2, "Auto save replies"),
    detail::Grp(688, 2, 2, "Auto import replies"),
    detail::Grp(688, 3, 2, "Delete QWK packet"),
    detail::Grp(688, 4, 2, "Clean work area"),
    detail::Grp(688, 5, 2, "Re-read messages"),
    detail::Grp(688, 6, 0, "Beep on personal"),
    detail::Yn(690, 0, "Disable snow check (CGA)"),
    detail::Yn(691, 0, "Use solid cursor"),
    detail::Yn(692, 0, "43 / 50 line mode (EGA / VGA)"),
    detail::Ch(693, 3, 1, 7, "Conference sort order"),
    detail::Ch(694, 2, 1, 4, "Thread sort order"),
    detail::Yn(695, 1, "Use tag lines"),
    detail::Yn(696, 1, "Key help in menus"),
    detail::Yn(697, 0, "Force window zoom"),
    detail::Yn(698, 1, "Default insert on"),
    detail::Yn(699, 0, "Default indent on"),
    detail::Yn(700, 1, "Default word wrap on"),
    detail::Yn(701, 0, "Default right justify"),
    detail::Yn(702, 0, "Display page breaks"),
    detail::Yn(703, 0, "Display kW text attributes"),
    detail::Yn(704, 1, "Fixed tabs"),
    detail::Yn(705, 0, "Display tab line"),
    detail::I16(706, 1, 0, 998, "Left margin"),
    detail::I16(708, 70, 1, 999, "Right margin"),
    detail::I16(710, 3, 0, 99, "Top print margin"),
    detail::I16(712, 8, 0, 99, "Bottom print margin"),
    detail::I16(714, 95, 1, 999, "Page length"),
    detail::Yn(716, 0, "Default compress wrap on"),
    detail::Yn(717, 0, "Make backup files"),
    detail::Yn(718, 1, "Run auto macros"),
    detail::Yn(719, 0, "Enable smart shell swapping"),
    detail::I32(720, 300, 0, 600, "Min. RAM free before smart swap"),
    detail::Yn(724, 0, "Allow disk shell swap"),
    detail::Yn(725, 1, "Use EMS for swap if possible"),
    detail::Str(726, 64, ";VXSWAP.$$$", "Disk swap path / file name"),
    detail::I16(791, 0, 0, 600, "Maximum RAM to free"),
    detail::Yn(793, 1, "Use kW place markers"),
    detail::Yn(794, 0, "Update place markers only"),
    detail::Yn(795, 0, "Column block mode"),
    detail::Yn(796, 1, "Use EMS for overlays"),
    detail::I16(797, 128, 40, 240, "RAM buff size (no EMS)"),
    detail::I16(799, 96, 40, 240, "RAM buff size (EMS)"),
    detail::Yn(801, 0, "Emulate Enhanced Kbd."),
    detail::Yn(802, 1, "Use custom fonts (EGA/VGA)"),
    detail::Yn(803, 0, "From field first"),
    detail::Yn(804, 1, "Use highlighted background"),
    detail::Yn(805, 0, "Copy message"),
    detail::Str(806, 20, "@Initials>", "Quote prefix"),
    detail::Yn(827, 0, "Use Auto routing"),
    detail::Yn(828, 0, "Use external editor"),
    detail::Word(829, 0x000F),
    detail::Grp(829, 0, 2, "Include VXKs in saved QWKs"),
    detail::Grp(829, 1, 2, "Include REPs in saved QWKs"),
    detail::Yn(831, 1, "Use custom pallet"),
    detail::Yn(832, 0, "Keep custom fonts on exit"),
    detail::Yn(833, 0, "Keep no blink on exit"),
    detail::Yn(834, 0, "Keep custom pallet on exit"),
    detail::Yn(835, 1, "Display log screens"),
    detail::I16(836, 16, 1, 100, "Mouse vertical resolution"),
    detail::I16(838, 8, 1, 100, "Mouse horizontal resolution"),
    detail::I16(840, 8, 1, 100, "Mouse menu multiplier"),
});
// clang-format on

// The row of the table with this label; nullopt when there is none.
constexpr std::optional<MainField> FindMainField(std::string_view label) {
  for (const MainField& f : kMainFields)
    if (!label.empty() && f.label == label) return f;
  return std::nullopt;
}

// The offset of a labelled field, for code that names one field of the record. Used in
// constant expressions, a misspelt label fails to compile.
consteval size_t MainFieldOffset(std::string_view label) { return FindMainField(label)->offset; }

}  // namespace vxq::areas
