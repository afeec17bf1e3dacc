#pragma once
// The bodies of the fuzz targets. Each takes one input as it would arrive from outside
// (terminal bytes, a file's bytes) and checks, beyond "no crash", what must hold for any
// input. They are inline so the libFuzzer mains and the regression test that replays kept
// inputs run exactly the same code.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
#include "fuzz/fuzz_area_targets.h"
#include "fuzz/fuzz_console_target.h"
#include "fuzz/fuzz_screen_targets.h"
#include "fuzz/fuzz_support.h"
#include "helpfile/help_file.h"
#include "helpfile/help_source.h"
#include "helpfile/help_topic.h"
#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/help_update.h"
#include "keyboard/kbd_prompts.h"
#include "keyboard/kbd_screen.h"
#include "keyboard/key_text.h"
#include "keyboard/target_file.h"
#include "platform/fatal.h"
#include "platform/key_decoder.h"
#include "platform/scripted_console.h"
#include "platform/terminal_console.h"
#include "platform/text_screen.h"
#include "toolkit/help_window.h"
#include "toolkit/ui.h"

namespace vxq::testing::fuzz {

// --- terminal input ------------------------------------------------------------------

inline std::vector<platform::InputEvent> DrainEvents(platform::KeyDecoder& d) {
  std::vector<platform::InputEvent> events;
  platform::InputEvent e;
  while (d.Pop(e)) events.push_back(e);
  return events;
}

// Terminal types whose descriptions ship with the system's terminal database.
inline constexpr const char* kFuzzTerminals[] = {
    "xterm",  "xterm-256color", "xterm-vt220", "linux", "rxvt",   "rxvt-unicode", "screen",
    "tmux",   "vt220",          "vt100",       "vt52",  "Eterm",  "cons25",       "ansi",
    "pcansi", "wsvt25",         "mach-color",  "sun",   "cygwin", "hurd",
};
constexpr size_t kFuzzTerminalCount = std::size(kFuzzTerminals);

// A decoder as the console sets one up on each terminal type: the built-in table and the
// fallback sequences of the description. Index kFuzzTerminalCount has none.
inline const platform::KeyDecoder& TerminalDecoder(size_t index) {
  static const std::vector<platform::KeyDecoder> decoders = [] {
    std::vector<platform::KeyDecoder> v(kFuzzTerminalCount + 1);
    for (size_t i = 0; i < kFuzzTerminalCount; ++i)
      platform::AddTerminfoFallbacks(v[i], kFuzzTerminals[i]);
    return v;
  }();
  return decoders[index % decoders.size()];
}

// The first byte picks the terminal type, the rest are the bytes it sends. They decode to
// the same events whether they arrive at once or one by one, and the Escape delay leaves
// nothing waiting. A timeout after every byte (a slow link) must not crash either; mouse
// cells stay inside the 1-based screen a terminal can report.
inline int FuzzKeyDecoder(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const platform::KeyDecoder& fresh = TerminalDecoder(data[0]);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::KeyDecoder whole = fresh;
  whole.Feed(bytes);
  std::vector<platform::InputEvent> a = DrainEvents(whole);
  whole.Timeout();
  VXQ_FUZZ_CHECK(!whole.Waiting());
  for (const auto& e : DrainEvents(whole)) a.push_back(e);

  platform::KeyDecoder split = fresh;
  std::vector<platform::InputEvent> b;
  for (uint8_t byte : bytes) {
    split.Feed(byte);
    for (const auto& e : DrainEvents(split)) b.push_back(e);
  }
  split.Timeout();
  for (const auto& e : DrainEvents(split)) b.push_back(e);
  VXQ_FUZZ_CHECK(a == b);

  platform::KeyDecoder slow = fresh;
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

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The library as the colour screen sees it: the first byte says whether the file is there
// (bit 7 clear) and whether a missing one may be created (bit 6); the second byte gives
// eight operations, a set bit an insert and a clear bit a step (every third one back); the
// rest is the file. The real file class and Insert run over a real VXCOLORS.LIB in a
// directory of its own, against a model of the file: every open counts the whole records,
// a step shows the entry at a record boundary within the count, wrapping at both ends, an
// insert writes one record at the record boundary behind the last whole one, and a library
// without its signature is never written.
inline int FuzzColourLibrary(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool present = (data[0] & 0x80) == 0;
  const bool may_create = (data[0] & 0x40) != 0;
  const uint8_t ops = data[1];
  const std::string dir = FreshDir("colours");
  const std::string path = dir + "/" + colours::kLibraryName;
  std::optional<Bytes> model;
  if (present) model = Bytes(data + 2, data + size);
  if (model) WriteBytes(path, *model);
  ScopedCwd cwd(dir);
  ScopedEnv no_path("PATH", dir);
  colours::ColourLibrary lib(dir, [may_create] { return may_create; });
  platform::TextScreen screen;
  constexpr int64_t kRecord = static_cast<int64_t>(colours::kLibraryRecordSize);
  int count = 0, position = 0;
  // The model's open: whether the library is accepted, with the count it then has.
  auto open = [&]() {
    if (!model) {
      if (!may_create) return false;
      model = Bytes(colours::kLibraryRecordSize, 0);
      std::copy(colours::kLibrarySignature.begin(), colours::kLibrarySignature.end(),
                model->begin());
      count = -1;
      position = -1;
      return true;
    }
    if (model->size() < colours::kLibraryRecordSize ||
        !std::equal(colours::kLibrarySignature.begin(), colours::kLibrarySignature.end(),
                    model->begin()))
      return false;
    count = static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(model->size()) / kRecord - 1, 32767));
    return true;
  };
  for (int i = 0; i < 8; ++i) {
    if (ops & (1u << i)) {
      const colours::LibraryRecord entry = colours::MakeLibraryEntry(
          "SET " + std::to_string(i), colours::ColourPart{static_cast<uint8_t>(i)},
          platform::TextScreen::Palette{static_cast<uint8_t>(i + 1)});
      const bool expected = open();
      VXQ_FUZZ_CHECK(lib.Insert(entry) == expected);
      if (expected) {
        model->resize(model->size() / colours::kLibraryRecordSize * colours::kLibraryRecordSize);
        model->insert(model->end(), entry.begin(), entry.end());
      }
    } else {
      const int d = i % 3 == 2 ? -1 : 1;
      std::optional<colours::LibraryRecord> got = lib.Step(d);
      if (!open() || count < 1) {
        VXQ_FUZZ_CHECK(!got);
        continue;
      }
      position = position < 1 ? 1 : position + d;
      if (position > count)
        position = 1;
      else if (position == 0)
        position = count;
      VXQ_FUZZ_CHECK(got.has_value());
      VXQ_FUZZ_CHECK(lib.EntryPosition() == position && lib.EntryCount() == count);
      const size_t at = static_cast<size_t>(position) * colours::kLibraryRecordSize;
      VXQ_FUZZ_CHECK(std::equal(got->begin(), got->end(), model->begin() + static_cast<long>(at)));
      std::string name = colours::EntryName(*got);
      VXQ_FUZZ_CHECK(name.size() <= colours::kEntryNameLength);
      colours::ShowSetName(screen, name);
    }
    std::optional<Bytes> on_disk = ReadBytes(path);
    VXQ_FUZZ_CHECK(on_disk.has_value() == model.has_value());
    if (model) VXQ_FUZZ_CHECK(*on_disk == *model);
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
  keyboard::TargetFile target(keyboard::EndProgramOn(screen));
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

// Opens a help file of these bytes as start-up does, from a real file, and lays out every
// topic it promises (the first 300), as the help window would show them: nothing is read
// beyond the data, texts stay within the topic buffer, every cell of a layout within its
// width. A refused file gets one of the start-up codes.
inline int FuzzHelpFile(const uint8_t* data, size_t size) {
  const std::string path = WriteScratch("VXQINST.HLP", data, size);
  std::unique_ptr<helpfile::HelpFile> help;
  const int status = helpfile::HelpFile::Open(path, &help);
  if (status != helpfile::kHelpOk) {
    VXQ_FUZZ_CHECK(status == helpfile::kNotHelpFile || status == platform::kShortTransfer ||
                   status == platform::kTooLarge || status == ENOMEM);
    VXQ_FUZZ_CHECK(help == nullptr);
    return 0;
  }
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

// The first three bytes give the help file's size (at most 256 KiB), the fourth which key
// slots were changed; the rest is the data file. The real update runs over a real VX.HLP
// and VX.HLP.REF beside a VX.EXE: a data file it refuses ends the run with "Installation
// data file not found" and the help file untouched; positions it accepts lie inside the
// help file; a failed update leaves the help file as it was, and a good one changes only
// bytes of the 20-byte fields at the accepted positions and never the file's size.
inline int FuzzHelpReferences(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t help_size = (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                              static_cast<uint32_t>(data[2] & 0x03) << 16);
  const uint8_t pattern = data[3];
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  keyboard::HelpReferencesParse parse = keyboard::ParseHelpReferences(text, help_size);
  if (parse.refs) {
    for (const auto& code : parse.refs->positions)
      for (const auto& slot : code)
        for (uint32_t p : slot) VXQ_FUZZ_CHECK(p < help_size);
    for (const auto& [scan, p] : parse.refs->function_keys) VXQ_FUZZ_CHECK(p < help_size);
  } else {
    VXQ_FUZZ_CHECK(!parse.reason.empty());
  }

  const std::string dir = FreshDir("help");
  Bytes help(help_size);
  for (size_t i = 0; i < help.size(); ++i) help[i] = static_cast<uint8_t>(i % 251);
  WriteBytes(dir + "/VX.HLP", help);
  WriteBytes(dir + "/VX.HLP.REF", Bytes(text.begin(), text.end()));

  keyboard::CommandRecords records;
  keyboard::InitRecords(records);
  const size_t step = pattern % 7 + 1;
  for (size_t i = pattern % 3; i < records.size(); i += step) {
    keyboard::KeySlot& slot = (pattern & 0x80) && i % 2 ? records[i].secondary : records[i].primary;
    slot.changed = true;
    slot.sequence = (pattern & 0x40) ? std::string{'\0', static_cast<char>(59 + i % 82)}
                                     : std::string(1 + i % 6, static_cast<char>(i % 200 + 1));
    if (pattern & 0x20) records[i].secondary.changed = true;
  }

  platform::TextScreen text_screen;
  keyboard::KbdScreen screen(text_screen);
  platform::ScriptedConsole console(text_screen);
  console.Keys({platform::keys::kEnter, platform::keys::kEnter});  // any message
  keyboard::KbdPrompts prompts(screen, console);
  bool failed = false;
  std::string line;
  try {
    keyboard::UpdateHelpFile(screen, prompts, dir + "/VX.EXE", records);
  } catch (const platform::FatalExit& e) {
    failed = true;
    line = e.line;
  } catch (const platform::ScriptExhausted&) {
    failed = true;  // it waited for more than a key for its message
  }
  std::optional<Bytes> after = ReadBytes(dir + "/VX.HLP");
  VXQ_FUZZ_CHECK(after.has_value());
  if (!parse.refs) {
    VXQ_FUZZ_CHECK(failed && line.find("Installation data file not found") != std::string::npos);
  }
  if (failed) {
    VXQ_FUZZ_CHECK(*after == help);
    return 0;
  }
  VXQ_FUZZ_CHECK(parse.refs.has_value());
  std::vector<bool> in_field(help_size, false);
  auto mark = [&](uint32_t p) {
    for (size_t i = p; i < std::min<size_t>(help_size, p + keyboard::kFieldSize); ++i)
      in_field[i] = true;
  };
  for (const auto& code : parse.refs->positions)
    for (const auto& slot : code)
      for (uint32_t p : slot) mark(p);
  for (const auto& [scan, p] : parse.refs->function_keys) mark(p);
  VXQ_FUZZ_CHECK(DiffersOnlyWhere(help, *after, [&](size_t i) { return in_field[i]; }));
  return 0;
}

// --- Settings files of the command line ---------------------------------------------------

// A settings file as --import reads it: every line is an assignment or an error with its
// line number, no diagnostic carries a control byte, and every value that reads reads back
// the same from what the export would write for it.
inline int FuzzSettingsText(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  cli::ParsedText parsed = cli::ParseSettingsText(text, "in.txt");
  for (const platform::Refusal& d : parsed.errors) {
    VXQ_FUZZ_CHECK(d.line >= 1);
    for (char c : cli::FormatRefusal(parsed.file, d))
      VXQ_FUZZ_CHECK(static_cast<uint8_t>(c) >= 0x20);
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
