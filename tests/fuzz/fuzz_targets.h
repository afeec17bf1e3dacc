#pragma once
// The bodies of the fuzz targets. Each takes one input as it would arrive from outside
// (terminal bytes, a file's bytes) and checks, beyond "no crash", what must hold for any
// input. They are inline so the libFuzzer mains and the regression test that replays kept
// inputs run exactly the same code.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areas/config_file.h"
#include "areas/installer.h"
#include "areas/patch_file.h"
#include "cli/setting_values.h"
#include "cli/settings_table.h"
#include "cli/settings_text.h"
#include "colours/colour_library.h"
#include "colours/colour_preview.h"
#include "exted/exted_record.h"
#include "exted/exted_screen.h"
#include "helpfile/help_file.h"
#include "helpfile/help_source.h"
#include "helpfile/help_topic.h"
#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/help_update.h"
#include "keyboard/kbd_screen.h"
#include "keyboard/key_text.h"
#include "keyboard/target_file.h"
#include "platform/fatal.h"
#include "platform/key_decoder.h"
#include "platform/scripted_console.h"
#include "platform/text_screen.h"
#include "toolkit/help_window.h"
#include "toolkit/ui.h"

namespace vxq::testing::fuzz {

// A broken expectation: abort, so libFuzzer keeps the input and the regression test fails.
#define VXQ_FUZZ_CHECK(cond)                                                        \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// One scratch directory per process, for the parsers that read a real file; removed when
// the process ends.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vxq-fuzz-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = buf.data();
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& ScratchDir() {
  static const Scratch scratch;
  return scratch.path();
}

inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

// --- terminal input ------------------------------------------------------------------

inline std::vector<platform::InputEvent> DrainEvents(platform::KeyDecoder& d) {
  std::vector<platform::InputEvent> events;
  platform::InputEvent e;
  while (d.Pop(e)) events.push_back(e);
  return events;
}

// The same bytes decode to the same events whether they arrive at once or one by one, and
// the Escape delay leaves nothing waiting. A timeout after every byte (a slow link) must
// not crash either; mouse cells stay inside the 1-based screen a terminal can report.
inline int FuzzKeyDecoder(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::KeyDecoder whole;
  whole.Feed(bytes);
  std::vector<platform::InputEvent> a = DrainEvents(whole);
  whole.Timeout();
  VXQ_FUZZ_CHECK(!whole.Waiting());
  for (const auto& e : DrainEvents(whole)) a.push_back(e);

  platform::KeyDecoder split;
  std::vector<platform::InputEvent> b;
  for (uint8_t byte : bytes) {
    split.Feed(byte);
    for (const auto& e : DrainEvents(split)) b.push_back(e);
  }
  split.Timeout();
  for (const auto& e : DrainEvents(split)) b.push_back(e);
  VXQ_FUZZ_CHECK(a == b);

  platform::KeyDecoder slow;
  for (uint8_t byte : bytes) {
    slow.Feed(byte);
    if (slow.Waiting()) slow.Timeout();
    VXQ_FUZZ_CHECK(!slow.Waiting());
  }
  for (const auto& e : a) {
    if (e.kind == platform::InputEvent::Kind::kKey && e.key.key != platform::keys::kMouseLeft &&
        e.key.key != platform::keys::kMouseRight)
      continue;
    if (e.kind == platform::InputEvent::Kind::kScrollLockToggle) continue;
    VXQ_FUZZ_CHECK(e.key.row >= 0 && e.key.col >= 0);
  }
  return 0;
}

// --- VXMAIN.CFG ------------------------------------------------------------------------

// "Load" over a file of the given bytes: either the records take the file's leading parts
// and the flag is set, or they stay exactly as they were.
inline int FuzzConfigLoad(const uint8_t* data, size_t size) {
  areas::Installer inst;
  for (size_t i = 0; i < inst.main_record.size(); ++i)
    inst.main_record[i] = static_cast<uint8_t>(i * 7 + 1);
  for (size_t i = 0; i < inst.screen_record.size(); ++i)
    inst.screen_record[i] = static_cast<uint8_t>(i * 5 + 3);
  const areas::MainRecord main_before = inst.main_record;
  const areas::ScreenRecord screen_before = inst.screen_record;
  inst.config_name = WriteScratch("VXMAIN.CFG", data, size);
  // A file that went away under the reader leaves nothing to compare.
  if (areas::ReadConfigFile(inst).outcome == areas::Outcome::kFatal) return 0;
  std::optional<areas::ConfigLayout> layout = areas::LayoutForSize(static_cast<int64_t>(size));
  if (!layout) {
    VXQ_FUZZ_CHECK(!inst.records_changed);
    VXQ_FUZZ_CHECK(inst.main_record == main_before && inst.screen_record == screen_before);
    return 0;
  }
  VXQ_FUZZ_CHECK(inst.records_changed);
  VXQ_FUZZ_CHECK(std::equal(data, data + layout->main_part, inst.main_record.begin()));
  VXQ_FUZZ_CHECK(std::equal(inst.main_record.begin() + layout->main_part, inst.main_record.end(),
                            main_before.begin() + layout->main_part));
  VXQ_FUZZ_CHECK(
      std::equal(data + layout->main_part, data + layout->total, inst.screen_record.begin()));
  VXQ_FUZZ_CHECK(std::equal(inst.screen_record.begin() + layout->screen_part,
                            inst.screen_record.end(), screen_before.begin() + layout->screen_part));
  return 0;
}

// --- VXEXTED.CFG -----------------------------------------------------------------------

// "Editor" over a file of the given bytes: every field is visited and accepted as it is,
// then saved. A file too short is refused; a saved file keeps its size and every byte
// behind the record.
inline int FuzzExtedRead(const uint8_t* data, size_t size) {
  areas::Installer inst;
  inst.target_name = ScratchDir() + "/VX.EXE";
  const std::string cfg = WriteScratch(exted::kExtedFileName, data, size);
  platform::TextScreen screen;
  platform::ScriptedConsole console(screen);
  console.Key(platform::keys::kEnter);  // edit the configuration
  for (int i = 0; i < 14; ++i) console.Key(platform::keys::kEnter);
  console.Key(platform::keys::kEsc).Key(platform::keys::kEnter);  // leave, save
  for (int i = 0; i < 6; ++i) console.Key(platform::keys::kEsc).Key(platform::keys::kEnter);
  toolkit::Ui ui{screen, console, nullptr};
  try {
    exted::EditExternalEditor(inst, ui);
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::FatalExit&) {
  }
  std::optional<std::vector<uint8_t>> after = platform::ReadWholeFile(cfg);
  VXQ_FUZZ_CHECK(after.has_value());
  if (size < exted::kExtedRecordSize) {
    VXQ_FUZZ_CHECK(std::equal(after->begin(), after->end(), data, data + size) &&
                   after->size() == size);
    return 0;
  }
  VXQ_FUZZ_CHECK(after->size() == size);
  VXQ_FUZZ_CHECK(std::equal(after->begin() + exted::kExtedRecordSize, after->end(),
                            data + exted::kExtedRecordSize));
  return 0;
}

// --- VXCOLORS.LIB ----------------------------------------------------------------------

// The library's bytes in memory, so stepping reads exactly the fuzzed file.
class MemoryLibraryFile : public colours::LibraryFile {
 public:
  explicit MemoryLibraryFile(std::vector<uint8_t>* bytes) : bytes_(bytes) {}
  int Open(const std::string&) override { return 0; }
  int Size(int64_t* out) override {
    *out = static_cast<int64_t>(bytes_->size());
    return 0;
  }
  int ReadAt(int64_t offset, colours::LibraryRecord& record) override {
    if (offset < 0 || static_cast<uint64_t>(offset) + record.size() > bytes_->size()) return 100;
    std::copy_n(bytes_->begin() + offset, record.size(), record.begin());
    return 0;
  }
  void Close() override {}
  // Stepping never writes.
  int Save(const std::string&, const platform::FileEdit&) override { return 100; }

 private:
  std::vector<uint8_t>* bytes_;
};

// Steps through a library file both ways and shows every set name on the name line: a
// stepped entry is always one whole record of the file, read at a record boundary.
inline int FuzzColourLibrary(const uint8_t* data, size_t size) {
  // The library must be found on disk; its bytes come from memory.
  static const std::string dir = [] {
    WriteScratch(colours::kLibraryName, nullptr, 0);
    return ScratchDir();
  }();
  std::vector<uint8_t> bytes(data, data + size);
  colours::ColourLibrary lib(
      dir, [] { return false; }, std::make_unique<MemoryLibraryFile>(&bytes));
  platform::TextScreen screen;
  const int directions[] = {1, 1, -1, -1, -1, 1, -1, 1, 1, 1};
  for (int d : directions) {
    std::optional<colours::LibraryRecord> entry = lib.Step(d);
    if (!entry) continue;
    int pos = lib.EntryPosition();
    VXQ_FUZZ_CHECK(pos >= 1 && pos <= lib.EntryCount());
    size_t at = static_cast<size_t>(pos) * colours::kLibraryRecordSize;
    VXQ_FUZZ_CHECK(at + colours::kLibraryRecordSize <= bytes.size());
    VXQ_FUZZ_CHECK(std::equal(entry->begin(), entry->end(), bytes.begin() + at));
    std::string name = colours::EntryName(*entry);
    VXQ_FUZZ_CHECK(name.size() <= colours::kEntryNameLength);
    colours::ShowSetName(screen, name);
    (void)colours::EntryColours(*entry);
    (void)colours::EntryPalette(*entry);
  }
  return 0;
}

// --- the keyboard table ------------------------------------------------------------------

// Decoding any table gives sequences of at most six bytes; what is decoded encodes into a
// table that decodes to the same slots again, and a table that does not fit is refused.
inline int FuzzCommandTable(const uint8_t* data, size_t size) {
  keyboard::TableBuffer table{};
  std::copy_n(data, std::min(size, static_cast<size_t>(keyboard::kTableMax)), table.begin());
  keyboard::CommandRecords records;
  keyboard::InitRecords(records);
  (void)keyboard::DecodeTable(table, records);
  for (const auto& r : records) {
    VXQ_FUZZ_CHECK(r.primary.sequence.size() <= keyboard::kMaxKeyBytes);
    VXQ_FUZZ_CHECK(r.secondary.sequence.size() <= keyboard::kMaxKeyBytes);
    (void)keyboard::KeySequenceText(r.primary.sequence);
    (void)keyboard::KeySequenceText(r.secondary.sequence);
    (void)keyboard::KeyReferenceField(r.primary.sequence);
  }
  std::vector<uint8_t> encoded = keyboard::EncodeTable(records);
  std::optional<keyboard::TableBuffer> area = keyboard::EncodeForArea(records, keyboard::kTableMax);
  if (encoded.size() > static_cast<size_t>(keyboard::kTableMax)) {
    VXQ_FUZZ_CHECK(!area);
    return 0;
  }
  VXQ_FUZZ_CHECK(area.has_value());
  keyboard::CommandRecords again;
  keyboard::InitRecords(again);
  (void)keyboard::DecodeTable(*area, again);
  for (size_t i = 0; i <= static_cast<size_t>(keyboard::kLastWrittenCode) && i < records.size();
       ++i) {
    VXQ_FUZZ_CHECK(again[i].primary.sequence == records[i].primary.sequence);
    VXQ_FUZZ_CHECK(again[i].secondary.sequence == records[i].secondary.sequence);
  }
  return 0;
}

// --- the two file searches -------------------------------------------------------------

// The first input byte gives the pattern's length (1-32), the next bytes the pattern, two
// more the skip; the rest is the file.
struct SearchInput {
  std::string pattern;
  size_t skip = 0;
  std::vector<uint8_t> file;
};

inline bool SplitSearchInput(const uint8_t* data, size_t size, SearchInput& in) {
  if (size < 3) return false;
  size_t len = (data[0] & 31u) + 1;
  if (size < 3 + len) return false;
  in.pattern.assign(reinterpret_cast<const char*>(data + 1), len);
  in.skip = static_cast<size_t>(data[1 + len]) | static_cast<size_t>(data[2 + len] & 0x1F) << 8;
  in.file.assign(data + 3 + len, data + size);
  // Short files repeat, so the windows of both searches really move.
  if (!in.file.empty() && (data[0] & 0x80u)) {
    std::vector<uint8_t> big;
    while (big.size() < 70000) big.insert(big.end(), in.file.begin(), in.file.end());
    in.file = std::move(big);
  }
  return true;
}

inline bool OccursAt(const std::vector<uint8_t>& file, size_t at, std::string_view text) {
  return at + text.size() <= file.size() &&
         std::equal(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

// The backward search of the patch file: a match it reports is really there, and no match
// that ends before the skipped tail lies a whole window or more beyond it; "not found"
// means no match ends before that tail.
inline int FuzzPatchSearch(const uint8_t* data, size_t size) {
  SearchInput in;
  if (!SplitSearchInput(data, size, in)) return 0;
  std::string path = WriteScratch("VX.EXE", in.file.data(), in.file.size());
  areas::PatchFile pf;
  if (!pf.Open(path)) std::abort();
  const auto* pat = reinterpret_cast<const uint8_t*>(in.pattern.data());
  bool found = pf.FindString(pat, in.pattern.size(), in.skip);
  VXQ_FUZZ_CHECK(pf.TakeError() == 0);
  const size_t limit = in.file.size() > in.skip ? in.file.size() - in.skip : 0;
  if (found) {
    size_t p = static_cast<size_t>(pf.Position());
    VXQ_FUZZ_CHECK(OccursAt(in.file, p, in.pattern));
    for (size_t s = p + areas::PatchFile::kBufferSize; s + in.pattern.size() <= limit; ++s)
      VXQ_FUZZ_CHECK(!OccursAt(in.file, s, in.pattern));
  } else {
    for (size_t s = 0; s + in.pattern.size() <= limit; ++s)
      VXQ_FUZZ_CHECK(!OccursAt(in.file, s, in.pattern));
  }
  pf.Close();
  return 0;
}

// The keyboard installation's forward search: the first match in the file, and the bytes
// behind it; then a second search through the window already loaded.
inline int FuzzTargetSearch(const uint8_t* data, size_t size) {
  SearchInput in;
  if (!SplitSearchInput(data, size, in)) return 0;
  std::string path = WriteScratch("VX.EXE", in.file.data(), in.file.size());
  platform::TextScreen text_screen;
  keyboard::KbdScreen screen(text_screen);
  keyboard::TargetFile target(screen);
  const size_t count = in.skip % 64;
  std::vector<uint8_t> dest(count + 1, 0xAA);
  auto first_match = [&](std::string_view text) -> size_t {
    for (size_t s = 0; s + text.size() <= in.file.size(); ++s)
      if (OccursAt(in.file, s, text)) return s;
    return std::string::npos;
  };
  try {
    target.Open(path);
    for (std::string_view text : {std::string_view(in.pattern),
                                  std::string_view(in.pattern).substr(in.pattern.size() / 2)}) {
      uint32_t at = target.Search(text, dest.data(), count);
      size_t expected = first_match(text);
      if (at == 0) {
        VXQ_FUZZ_CHECK(expected == std::string::npos);
        continue;
      }
      VXQ_FUZZ_CHECK(at >= text.size() && OccursAt(in.file, at - text.size(), text));
      VXQ_FUZZ_CHECK(at + count <= in.file.size());
      VXQ_FUZZ_CHECK(std::equal(dest.begin(), dest.begin() + static_cast<std::ptrdiff_t>(count),
                                in.file.begin() + at));
    }
  } catch (const platform::FatalExit&) {
    // Bytes asked for beyond the end of the file: the reader's own "I/O error" end.
  }
  target.Close();
  return 0;
}

// --- VXQINST.HLP ---------------------------------------------------------------------

// Opens a help file from its bytes and lays out every topic it promises (the first 300),
// as the help window would show them: nothing is read beyond the data, texts stay within
// the topic buffer, every cell of a layout within its width.
inline int FuzzHelpFile(const uint8_t* data, size_t size) {
  std::unique_ptr<helpfile::HelpFile> help;
  if (helpfile::HelpFile::FromBytes(std::vector<uint8_t>(data, data + size), &help) !=
      helpfile::kHelpOk)
    return 0;
  const int highest = std::min(help->HighestTopic(), 300);
  for (uint16_t t : help->Index()) VXQ_FUZZ_CHECK(t <= help->HighestTopic());
  for (int t = 0; t <= highest + 1; ++t) {
    (void)help->Name(t);
    bool exists = help->Exists(t);
    std::optional<std::vector<uint8_t>> text = help->TopicText(t);
    if (!text) continue;
    VXQ_FUZZ_CHECK(exists);
    VXQ_FUZZ_CHECK(text->size() <= help->Header().buffer_size);
    helpfile::HelpLayout layout = helpfile::LayoutTopic(*text, 60, 12);
    VXQ_FUZZ_CHECK(layout.page_rows >= 1);
    for (const auto& row : layout.rows) VXQ_FUZZ_CHECK(row.size() <= 60);
    VXQ_FUZZ_CHECK(layout.xrefs.size() <= static_cast<size_t>(helpfile::kMaxCrossReferences));
    for (const auto& x : layout.xrefs)
      VXQ_FUZZ_CHECK(x.row >= 0 && static_cast<size_t>(x.row) < layout.rows.size());
  }
  if (help->HighestTopic() <= 64) (void)helpfile::DumpHelpFile(*help);

  // The window over every key it knows, ending with Esc; a script that runs out only means
  // the window waited for more than it was given. Whatever it covered, it puts back (the
  // status line keeps the colours of a message about a missing topic).
  namespace keys = platform::keys;
  const int first = help->Index().empty() ? 1 : help->Index().front();
  const int last = help->HighestTopic();
  toolkit::HelpWindow window(std::move(help));
  platform::TextScreen screen;
  platform::ScriptedConsole console(screen);
  toolkit::Ui ui{screen, console, {}};
  const std::vector<platform::Cell> before = screen.Save(platform::Rect{1, 1, 24, 80}).cells;
  for (int topic : {1, first, last}) {
    console.Keys({keys::kPgDn,  keys::kDown,  keys::kEnd,       keys::kTab,   keys::kEnter,
                  keys::kRight, keys::kEnter, keys::kBackspace, keys::kF1,    keys::kPgDn,
                  keys::kEnd,   keys::kPgUp,  keys::kUp,        keys::kEnter, keys::kShiftTab,
                  keys::kEnter, keys::kHome,  keys::kPgUp,      keys::kLeft,  keys::kF1,
                  keys::kEsc,   keys::kEsc,   keys::kEnter,     keys::kEnter, keys::kEsc});
    console.Click(8, 12).Click(10, 30).Key(keys::kEsc).Key(keys::kEsc).Key(keys::kEsc);
    try {
      toolkit::ShowHelpTopic(ui, window, topic);
    } catch (const platform::ScriptExhausted&) {
    }
    while (console.Remaining() > 0) (void)console.ReadKey();
    VXQ_FUZZ_CHECK(screen.Save(platform::Rect{1, 1, 24, 80}).cells == before);
  }
  return 0;
}

// --- VX.HLP and its reference data file --------------------------------------------------

// The first four bytes give the help file's size (at most 256 KiB); the rest is the data
// file. Accepted references lie inside the help file, and applying them to a help file of
// that size never changes its size or runs past its end.
inline int FuzzHelpReferences(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t help_size = (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                        static_cast<uint32_t>(data[2] & 0x03) << 16);
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  keyboard::HelpReferencesParse parse = keyboard::ParseHelpReferences(text, help_size);
  if (!parse.refs) {
    VXQ_FUZZ_CHECK(!parse.reason.empty());
    return 0;
  }
  const keyboard::HelpReferences& refs = *parse.refs;
  for (const auto& code : refs.positions)
    for (const auto& slot : code)
      for (uint32_t p : slot) VXQ_FUZZ_CHECK(p < help_size);
  for (const auto& [scan, p] : refs.function_keys) VXQ_FUZZ_CHECK(p < help_size);
  keyboard::CommandRecords records;
  keyboard::InitRecords(records);
  for (size_t i = 0; i < records.size(); i += 3) {
    records[i].primary.changed = true;
    records[i].primary.sequence = std::string(1, static_cast<char>(i % 200 + 1));
    records[i].secondary.changed = (i % 2) == 0;
  }
  std::string help(help_size, '\xB0');
  if (keyboard::ApplyHelpReferences(help, refs, records)) VXQ_FUZZ_CHECK(help.size() == help_size);
  return 0;
}

// --- Settings files of the command line ---------------------------------------------------

// A settings file as --import reads it: every line is an assignment or an error with its
// line number, no diagnostic carries a control byte, and every value that reads reads back
// the same from what the export would write for it.
inline int FuzzSettingsText(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  cli::ParsedText parsed = cli::ParseSettingsText(text, "in.txt");
  for (const cli::Diagnostic& d : parsed.errors) {
    VXQ_FUZZ_CHECK(d.origin.line >= 1);
    for (char c : cli::FormatDiagnostic(d)) VXQ_FUZZ_CHECK(static_cast<uint8_t>(c) >= 0x20);
  }
  for (const cli::Assignment& a : parsed.assignments) {
    VXQ_FUZZ_CHECK(!a.name.empty() && a.origin.line >= 1);
    // The value is tried on a setting of every kind, whatever name the line gave.
    for (const char* name :
         {"options.work-path", "options.use-tag-lines", "options.beep-on-personal",
          "options.printer-port", "options.page-length", "colours.normal-text", "palette.border",
          "keys.word-left.primary"}) {
      const cli::Setting& s = *cli::FindSetting(name);
      cli::ParsedValue p = cli::ParseValue(s, a.value);
      VXQ_FUZZ_CHECK(p.value.has_value() || !p.error.empty());
      if (!p.value) continue;
      cli::ParsedValue back = cli::ParseValue(s, cli::FormatValue(s, *p.value));
      VXQ_FUZZ_CHECK(back.value.has_value() && *back.value == *p.value);
    }
  }
  return 0;
}

}  // namespace vxq::testing::fuzz
