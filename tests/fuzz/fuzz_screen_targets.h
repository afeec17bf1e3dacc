#pragma once
// Fuzz bodies for the screens over records from outside: the options screen over any main
// record, the colour screen, its preview and the palette editor over any screen record,
// each driven by keys, clicks and Scroll Lock changes from the input (ScriptFromBytes)
// through the scripted console.

#include "areas/installer.h"
#include "areas/main_record_fields.h"
#include "colours/colour_library.h"
#include "colours/colour_preview.h"
#include "colours/colour_screen.h"
#include "colours/palette_editor.h"
#include "colours/screen_record.h"
#include "fuzz/fuzz_support.h"
#include "options/option_fields.h"
#include "options/options_screen.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "platform/text_screen.h"
#include "toolkit/ui.h"

namespace vxq::testing::fuzz {

// A screen of the height and kind the byte picks: 25, 43 or 50 rows; colour, monochrome
// or a black-and-white mode; an adapter class.
inline platform::TextScreen ScreenFor(uint8_t b) {
  static constexpr int kRows[] = {25, 25, 43, 50};
  static constexpr int kModes[] = {3, 3, 7, 2};
  return platform::TextScreen(kRows[b & 3], kModes[(b >> 2) & 3],
                              static_cast<platform::DisplayClass>((b >> 4) % 5));
}

// Bytes the options screen may change: those of the fields it shows (owned), and of them
// those that the rules of the four dependency chains may switch without an edit (chained).
struct OptionBytes {
  std::vector<bool> owned, chained;
};

inline OptionBytes FindOptionBytes() {
  OptionBytes b{std::vector<bool>(areas::kMainRecordSize, false),
                std::vector<bool>(areas::kMainRecordSize, false)};
  // The fields of the chains, by their place in the screen's field list.
  static constexpr size_t kChained[] = {52, 53, 54, 56, 57, 72, 73, 74, 75};
  for (size_t id = 0; id < options::kOptionFields.size(); ++id) {
    std::optional<areas::MainField> f = areas::FindMainField(options::kOptionFields[id].label);
    if (!f) std::abort();
    const bool chained =
        std::find(std::begin(kChained), std::end(kChained), id) != std::end(kChained);
    const size_t width = f->width == 0 ? 2 : f->width;  // a group lives in its word
    for (size_t i = f->offset; i < f->offset + width && i < b.owned.size(); ++i) {
      b.owned[i] = true;
      if (chained) b.chained[i] = true;
    }
  }
  return b;
}

// The options screen over a main record of the input's first 842 bytes (the byte after
// picks the screen), the rest of the input as keys; then Esc until it has gone. Bytes of
// fields the screen does not show never change; any change but a dependent option that a
// rule switched (a record from outside may break the chains) sets the records-changed flag.
inline int FuzzOptionsScreen(const uint8_t* data, size_t size) {
  if (size < areas::kMainRecordSize + 1) return 0;
  static const OptionBytes bytes = FindOptionBytes();
  areas::Installer inst;
  std::copy_n(data, areas::kMainRecordSize, inst.main_record.begin());
  const areas::MainRecord before = inst.main_record;
  platform::TextScreen screen = ScreenFor(data[areas::kMainRecordSize]);
  platform::ScriptedConsole console(screen);
  ScriptFromBytes(console, data + areas::kMainRecordSize + 1, size - areas::kMainRecordSize - 1);
  for (int i = 0; i < 8; ++i) console.Key(platform::keys::kEsc);
  int help_asked = 0;
  toolkit::Ui ui{screen, console, [&](int) { ++help_asked; }};
  try {
    options::EditOptions(inst, ui);
  } catch (const platform::ScriptExhausted&) {
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (inst.main_record[i] == before[i]) continue;
    if (!bytes.owned[i] || (!inst.records_changed && !bytes.chained[i]))
      std::fprintf(stderr, "byte %zu: %02X -> %02X\n", i, before[i], inst.main_record[i]);
    VXQ_FUZZ_CHECK(bytes.owned[i]);
    VXQ_FUZZ_CHECK(inst.records_changed || bytes.chained[i]);
  }
  return 0;
}

// The colour screen: the input's first 63 bytes are the screen record, the next two the
// main record's "Use highlighted background" and "Use custom pallet" bytes, the next the
// screen, then keys. A library of three sets stands in the directory unless the screen
// byte has bit 7 set. Afterwards: the main record changed at most in its highlighted-
// background byte, the colour part only with the records-changed flag, the carried roles
// 16-22 of both sets never; the library is what it was plus whole entries at record
// boundaries; the screen is cleared.
inline int FuzzColourScreen(const uint8_t* data, size_t size) {
  if (size < areas::kScreenRecordSize + 3) return 0;
  areas::Installer inst;
  std::copy_n(data, areas::kScreenRecordSize, inst.screen_record.begin());
  inst.main_record[colours::kHighlightedBackgroundOffset] = data[63];
  inst.main_record[colours::kCustomPaletteOffset] = data[64];
  const areas::MainRecord main_before = inst.main_record;
  const areas::ScreenRecord before = inst.screen_record;
  const uint8_t screen_byte = data[65];

  const std::string dir = FreshDir("colour-screen");
  const std::string lib_path = dir + "/" + colours::kLibraryName;
  Bytes library;
  if ((screen_byte & 0x80) == 0) {
    colours::LibraryRecord header = colours::MakeLibraryHeader();
    library.assign(header.begin(), header.end());
    for (int n = 0; n < 3; ++n) {
      colours::ColourPart part{};
      for (size_t i = 0; i < part.size(); ++i)
        part[i] = i % colours::kRolesPerSet >= colours::kShownRoles
                      ? before[i]
                      : static_cast<uint8_t>(before[i] + 17 * (n + 1));
      platform::TextScreen::Palette palette{};
      for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>((before[colours::kPaletteOffset + i] + n) & 63);
      colours::LibraryRecord entry =
          colours::MakeLibraryEntry("LIBRARY SET " + std::to_string(n + 1), part, palette);
      library.insert(library.end(), entry.begin(), entry.end());
    }
    WriteBytes(lib_path, library);
  }
  ScopedCwd cwd(dir);
  inst.own_directory = dir;

  platform::TextScreen screen = ScreenFor(screen_byte);
  platform::ScriptedConsole console(screen);
  ScriptFromBytes(console, data + 66, size - 66);
  for (int i = 0; i < 6; ++i) console.Key(platform::keys::kEsc).Type("Y");
  toolkit::Ui ui{screen, console, nullptr};
  try {
    colours::RunColourScreen(inst, ui);
  } catch (const platform::ScriptExhausted&) {
    return 0;  // still on the screen: nothing to say about leaving it
  }
  for (size_t i = 0; i < main_before.size(); ++i)
    VXQ_FUZZ_CHECK(inst.main_record[i] == main_before[i] ||
                   i == colours::kHighlightedBackgroundOffset);
  for (size_t i = 0; i < colours::kColourPartSize; ++i) {
    if (i % colours::kRolesPerSet >= colours::kShownRoles)
      VXQ_FUZZ_CHECK(inst.screen_record[i] == before[i]);
    else if (!inst.records_changed)
      VXQ_FUZZ_CHECK(inst.screen_record[i] == before[i]);
  }
  std::optional<Bytes> after = ReadBytes(lib_path);
  if (after) {
    const size_t kept = library.size() / colours::kLibraryRecordSize * colours::kLibraryRecordSize;
    if (library.empty()) {
      colours::LibraryRecord header = colours::MakeLibraryHeader();
      library.assign(header.begin(), header.end());
    }
    VXQ_FUZZ_CHECK(after->size() >= kept && after->size() % colours::kLibraryRecordSize == 0);
    VXQ_FUZZ_CHECK(
        std::equal(library.begin(), library.begin() + static_cast<long>(kept), after->begin()));
    for (size_t at = std::max(kept, colours::kLibraryRecordSize); at < after->size();
         at += colours::kLibraryRecordSize) {
      VXQ_FUZZ_CHECK((*after)[at + colours::kEntryNameOffset] == colours::kEntryNameLength);
      VXQ_FUZZ_CHECK((*after)[at + colours::kEntryFlagOffset] == 1);
    }
  }
  for (int r = 1; r <= screen.Rows(); ++r) VXQ_FUZZ_CHECK(screen.Text(r) == std::string(80, ' '));
  return 0;
}

// The preview, the bottom panel and the set name over any attribute set (the input's
// first 23 bytes), blink word (the next byte) and name (the rest, at most 28 bytes shown):
// the elements stand where they belong in the colours of their roles.
inline int FuzzColourPreview(const uint8_t* data, size_t size) {
  if (size < colours::kRolesPerSet + 1) return 0;
  std::array<uint8_t, colours::kRolesPerSet> set{};
  std::copy_n(data, set.size(), set.begin());
  const bool highlighted = data[23] & 1;
  const std::string_view name(reinterpret_cast<const char*>(data + 24), size - 24);
  platform::TextScreen s;
  s.Clear(0x07);
  colours::DrawBottomPanel(s, highlighted);
  colours::ShowSetName(s, name);
  colours::DrawPreview(s, colours::ConstAttributeSet(set));
  namespace r = colours::role;
  for (int c = 1; c <= 80; ++c) {
    VXQ_FUZZ_CHECK(s.Get(1, c).attr == set[r::kPromptLine]);
    VXQ_FUZZ_CHECK(s.Get(2, c).attr == set[r::kWindowStatus]);
  }
  VXQ_FUZZ_CHECK(s.Text(1, 4, 18) == "Command line color");
  VXQ_FUZZ_CHECK(s.Text(2, 61, 17) == "Status line color");
  VXQ_FUZZ_CHECK(s.Get(3, 1) == (platform::Cell{0xD5, set[r::kNormalText]}));
  VXQ_FUZZ_CHECK(s.Get(18, 80) == (platform::Cell{0xBE, set[r::kNormalText]}));
  VXQ_FUZZ_CHECK(s.Get(14, 4) == (platform::Cell{' ', set[r::kBlockCursor]}));
  VXQ_FUZZ_CHECK(s.Get(15, 28).attr == set[r::kNormalText] &&
                 s.Text(15, 28, 31) == "This is the standard text color");
  VXQ_FUZZ_CHECK(s.Get(16, 45).attr == set[r::kMarkedBlock] &&
                 s.Text(16, 45, 30) == "This is the blocked text color");
  for (int c = 6; c <= 15; ++c) VXQ_FUZZ_CHECK(s.Get(5, c).attr == set[r::kMenuSelect]);
  VXQ_FUZZ_CHECK(s.Get(5, 17).attr == set[r::kMenuHilite]);
  VXQ_FUZZ_CHECK(s.Get(4, 4) == (platform::Cell{0xD5, set[r::kMenuFrame]}));
  VXQ_FUZZ_CHECK(s.Get(4, 41) == (platform::Cell{0xD5, set[r::kHeaderFrame]}));
  VXQ_FUZZ_CHECK(s.Get(8, 23) == (platform::Cell{0xD5, set[r::kInputFrame]}));
  VXQ_FUZZ_CHECK(s.Get(5, 43).attr == set[r::kHeaderText]);
  VXQ_FUZZ_CHECK(s.Get(6, 65).attr == set[r::kHeaderData]);
  VXQ_FUZZ_CHECK(s.Get(9, 26).attr == set[r::kInputText]);
  VXQ_FUZZ_CHECK(s.Get(9, 48).attr == set[r::kInputData]);
  VXQ_FUZZ_CHECK(s.Get(11, 33).attr == set[r::kInputSpecial]);
  // The panel and the name are not the preview's.
  for (int c = 1; c <= 80; ++c) VXQ_FUZZ_CHECK(s.Get(25, c).attr == colours::kPanelAttr);
  VXQ_FUZZ_CHECK(s.Text(24, 41, 25) ==
                 std::string("<Ctrl B> toggle blink ") + (highlighted ? " On" : "Off"));
  for (int i = 0; i < colours::kSetNameWidth; ++i) {
    const platform::Cell cell = s.Get(colours::kSetNameRow, colours::kSetNameCol + i);
    const uint8_t want = static_cast<size_t>(i) < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
    VXQ_FUZZ_CHECK(cell.ch == want && cell.attr == colours::kNameBoxAttr);
  }
  return 0;
}

// The palette editor over any screen record (the input's bytes after the first; bit 0 of
// the first says there is no memory for the screen copy, the rest picks the screen), the
// keys after the record, then Esc. Only the sixteen register bytes change, none beyond 63
// unless it was beyond 63 before and then only downwards; the adapter holds the record's
// palette after any change; the screen and its text attribute come back as they were.
inline int FuzzPaletteEditor(const uint8_t* data, size_t size) {
  if (size < areas::kScreenRecordSize + 1) return 0;
  const bool no_memory = data[0] & 1;
  areas::ScreenRecord record{};
  std::copy_n(data + 1, record.size(), record.begin());
  const areas::ScreenRecord before = record;
  platform::TextScreen screen = ScreenFor(static_cast<uint8_t>(data[0] >> 1));
  for (int r = 1; r <= screen.Rows(); ++r)
    for (int c = 1; c <= 80; ++c)
      screen.Put(r, c, static_cast<uint8_t>(r * 7 + c), static_cast<uint8_t>(r + c * 3));
  screen.SetTextAttr(0x1E);
  const platform::SavedRect shown = screen.Save(platform::Rect{1, 1, screen.Rows(), 80});
  const int loads_before = screen.PaletteLoads();
  platform::ScriptedConsole console(screen);
  ScriptFromBytes(console, data + 1 + record.size(), size - 1 - record.size());
  console.Key(platform::keys::kEsc);
  console.Key(platform::keys::kEnter);  // the message without memory
  toolkit::Ui ui{screen, console, nullptr};
  bool left = true;
  try {
    if (no_memory)
      colours::RunPaletteEditor(record, ui, [](const platform::TextScreen&) {
        return std::optional<platform::SavedRect>();
      });
    else
      colours::RunPaletteEditor(record, ui);
  } catch (const platform::ScriptExhausted&) {
    left = false;
  }
  for (size_t i = 0; i < record.size(); ++i) {
    const bool reg = i >= colours::kPaletteOffset && i < colours::kBorderOffset;
    if (!reg || no_memory) {
      VXQ_FUZZ_CHECK(record[i] == before[i]);
    } else {
      VXQ_FUZZ_CHECK(record[i] <= std::max<uint8_t>(before[i], 63));
    }
  }
  if (screen.PaletteLoads() != loads_before)
    VXQ_FUZZ_CHECK(screen.GetPalette() == colours::PalettePart(record));
  if (left && !no_memory) {
    VXQ_FUZZ_CHECK(screen.Save(platform::Rect{1, 1, screen.Rows(), 80}).cells == shown.cells);
    VXQ_FUZZ_CHECK(screen.TextAttr() == 0x1E);
  }
  return 0;
}

}  // namespace vxq::testing::fuzz
