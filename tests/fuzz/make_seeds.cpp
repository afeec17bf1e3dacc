// Writes the seed corpora of the fuzz targets from the fixture builder: one directory per
// target under the given directory, each holding a few well-formed inputs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "areas/config_file.h"
#include "exted/exted_record.h"
#include "fixtures/colours_fixture.h"
#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "helpfile/help_source.h"
#include "platform/keys.h"
#include "support/xterm_key_bytes.h"

namespace {

namespace fx = vxq::fixtures;
using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Put(const std::string& dir, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(dir);
  fx::WriteFile(dir + "/" + name, bytes);
}

// Pattern length byte, pattern, skip, then the file: the input layout of both searches.
Bytes SearchSeed(const std::string& pattern, uint16_t skip, const Bytes& file, bool repeat) {
  Bytes b;
  b.push_back(static_cast<uint8_t>((pattern.size() - 1) | (repeat ? 0x80 : 0)));
  b.insert(b.end(), pattern.begin(), pattern.end());
  b.push_back(static_cast<uint8_t>(skip & 0xFF));
  b.push_back(static_cast<uint8_t>(skip >> 8));
  b.insert(b.end(), file.begin(), file.end());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CORPUS-DIR HELP-SOURCE\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];

  // Terminal input: every key xterm can send, one per seed and all together, plus mouse.
  {
    std::string all;
    int n = 0;
    for (int scan = 0; scan < 256; ++scan)
      for (int ch : {0, 0x20, 0x41, 0x61, 0x01, 0x1B, 0xE0}) {
        std::string bytes =
            vxq::testing::XtermBytes(static_cast<vxq::platform::Key>(scan << 8 | ch));
        if (bytes.empty()) continue;
        all += bytes;
        // The first byte picks the terminal type whose fallback sequences are registered.
        if (n++ % 7 == 0)
          Put(out + "/key_decoder", "key" + std::to_string(n),
              Of(std::string(1, static_cast<char>(n % 21)) + bytes));
      }
    const std::string mouse =
        "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;80;25M\x1b[M !!\x1b[<35;3;4M\x1b[32;5;5M";
    // Sequences that only a terminal description names (the Linux console's F1, rxvt's
    // keypad keys, vt220's Home) and the Scroll Lock substitute.
    const std::string described = "\x1b[[A\x1b[[E\x1b[1~\x1b[4~\x1bOw\x1b[7~\x1b[8$\x1b[24;6~";
    for (int term : {0, 3, 4, 5, 8, 20}) {
      Put(out + "/key_decoder", "all" + std::to_string(term),
          Of(std::string(1, static_cast<char>(term)) + all));
      Put(out + "/key_decoder", "mouse" + std::to_string(term),
          Of(std::string(1, static_cast<char>(term)) + mouse + described));
    }
    // The console: terminal type, size, then the bytes (too small, 50 rows, quiet end).
    for (int head : {0x00, 0x12, 0x21, 0x13, 0x04}) {
      for (int size : {0x00, 0x01, 0x92, 0x03, 0x85, 0x41, 0x0C}) {
        std::string seed{static_cast<char>(head), static_cast<char>(size)};
        // A terminal too small is asked for its size and attributes first.
        if (size == 0x92) seed += "\x1b[8;24;80t\x1b[?62;22c";
        seed += mouse + "a\x1b[A\x1b[24;6~b" + described + "\x03\x03q\x1b";
        Put(out + "/console_input", "c" + std::to_string(head) + "_" + std::to_string(size),
            Of(seed));
      }
    }
    Put(out + "/console_input", "keys", Of(std::string("\x00\x80", 2) + all.substr(0, 3000)));
  }

  // VXMAIN.CFG of every known size.
  {
    Bytes body = fx::BuildExe({});  // filler bytes with structure, cut to each size
    for (const auto& layout : vxq::areas::kConfigLayouts)
      Put(out + "/config_load", "cfg" + std::to_string(layout.total),
          Bytes(body.begin() + 100, body.begin() + 100 + static_cast<long>(layout.total)));
    Put(out + "/config_load", "short", Bytes(body.begin(), body.begin() + 500));
  }

  // VXEXTED.CFG: a new record from the demo's main record, exact and with a tail.
  {
    vxq::areas::MainRecord main{};
    Bytes exe = fx::BuildExe({});
    vxq::exted::ExtedRecord rec = vxq::exted::NewExtedRecord(main);
    Bytes b(rec.begin(), rec.end());
    Put(out + "/exted_read", "new", b);
    b.insert(b.end(), {1, 2, 3, 0, 0x1B, '[', '2', 'J'});
    Put(out + "/exted_read", "tail", b);
    Put(out + "/exted_read", "short", Bytes(b.begin(), b.begin() + 100));
  }

  // VXCOLORS.LIB with no, one, several and a torn entry, behind the two bytes that say
  // whether the file is there and which operations run; and no file at all.
  {
    auto lib = [](uint8_t flags, uint8_t ops, const Bytes& file) {
      Bytes b = {flags, ops};
      b.insert(b.end(), file.begin(), file.end());
      return b;
    };
    std::vector<Bytes> entries;
    Put(out + "/colour_library", "empty", lib(0, 0x12, fx::ColourLibraryFile({})));
    for (uint8_t i = 1; i <= 4; ++i) {
      entries.push_back(fx::ColourLibraryEntry("Set " + std::to_string(i), i));
      Put(out + "/colour_library", "lib" + std::to_string(i),
          lib(0, static_cast<uint8_t>(0x21 * i), fx::ColourLibraryFile(entries)));
    }
    Bytes torn = fx::ColourLibraryFile(entries);
    torn.resize(torn.size() - 40);
    Put(out + "/colour_library", "torn", lib(0, 0x44, torn));
    Put(out + "/colour_library", "absent", lib(0xC0, 0x0A, {}));
    Put(out + "/colour_library", "declined", lib(0x80, 0x0A, {}));
  }

  // The keyboard table of the demo, alone and as the keyboard area (Len, 2048 table
  // bytes) with keys for the editor behind it.
  {
    Bytes table = fx::CommandTableBytes(fx::DemoKeyAssignments());
    Put(out + "/command_table", "demo", table);
    Put(out + "/command_table", "half", Bytes(table.begin(), table.begin() + table.size() / 2));
    auto area = [&](int16_t len, const std::string& keys) {
      Bytes b = {static_cast<uint8_t>(len & 0xFF), static_cast<uint8_t>((len >> 8) & 0xFF)};
      b.insert(b.end(), table.begin(), table.end());
      b.resize(2050, 0);
      b.insert(b.end(), keys.begin(), keys.end());
      return b;
    };
    // Enter on a slot, keys recorded, Enter; Down; C clears; Esc.
    const std::string edit = "\x0b\x01\x0b\x01\x0b\x1b\x02\x02";
    Put(out + "/keyboard_area", "demo", area(static_cast<int16_t>(table.size() + 40), ""));
    Put(out + "/keyboard_area", "edit", area(2048, edit + "C\x01\x0b" + "x\x0b\x0c"));
    Put(out + "/keyboard_area", "small", area(static_cast<int16_t>(table.size() / 2), edit));
    Put(out + "/keyboard_area", "large", area(2049, ""));
    Put(out + "/keyboard_area", "negative", area(-2, ""));
    Put(out + "/keyboard_area", "cut", Bytes(table.begin(), table.begin() + 300));
  }

  // The screens: records of every kind and keys for them.
  {
    Bytes exe = fx::BuildExe({});
    Bytes main(exe.begin() + 5023, exe.begin() + 5023 + 842);  // the built-in record
    // Down through the page, PgDn, Up, a path typed, Space and + on choices, F1, Esc.
    Bytes walk(40, 0x01);
    walk.insert(walk.end(), {0x07, 0x07, 0x00, 0x00, 0x0b});
    for (char c : std::string("C:\\WORK\\")) walk.push_back(static_cast<uint8_t>(c));
    walk.insert(walk.end(), {0x0b, 0x19, 0x20, 0x19, 0x2b, 0x0a, 0x0b, 0x9a, 0x01, 0x06, 0x0c});
    for (int screen : {0, 2, 4, 8}) {
      Bytes b = main;
      b.push_back(static_cast<uint8_t>(screen));
      b.insert(b.end(), walk.begin(), walk.end());
      Put(out + "/options_screen", "walk" + std::to_string(screen), b);
    }
    Bytes noise = main;
    for (size_t i = 0; i < noise.size(); i += 3) noise[i] = static_cast<uint8_t>(0xFF - i);
    noise.push_back(0);
    noise.insert(noise.end(), walk.begin(), walk.end());
    Put(out + "/options_screen", "noise", noise);

    Bytes screen_record(exe.begin() + 9025, exe.begin() + 9025 + 63);
    // Ctrl E (role list), Enter (chooser), moves, Enter; + and -; Ctrl I and a name; Ctrl B;
    // Ctrl P (palette editor) and moves; Enter and a yes.
    const Bytes colour_keys = {0x84, 0x0b, 0x01, 0x03, 0x0b, 0x0c, '+',  '+',
                               '-',  0x88, 'a',  'b',  'c',  0x0b, 0x81, 0x81,
                               0x8f, 0x00, 0x03, 0x0d, 0x0e, 0x0c, 0x0b, 'Y'};
    const Bytes palette_keys = {0x00, 0x00, 0x03, 0x03, 0x0d, 0x0d, 0x0e, 0x02, 0x01, 0x03};
    for (int flags : {0x00, 0x04, 0x83, 0x12}) {
      Bytes b = screen_record;
      b.push_back(static_cast<uint8_t>(flags & 1));
      b.push_back(1);
      b.push_back(static_cast<uint8_t>(flags));
      b.insert(b.end(), colour_keys.begin(), colour_keys.end());
      Put(out + "/colour_screen", "keys" + std::to_string(flags), b);
      Bytes p = {static_cast<uint8_t>(flags & 0x7E)};
      p.insert(p.end(), screen_record.begin(), screen_record.end());
      p.insert(p.end(), palette_keys.begin(), palette_keys.end());
      Put(out + "/palette_editor", "keys" + std::to_string(flags), p);
    }
    Bytes wild = screen_record;
    for (size_t i = 46; i < 63; ++i) wild[i] = static_cast<uint8_t>(60 + i * 11);
    Bytes p = {1};
    p.insert(p.end(), wild.begin(), wild.end());
    Put(out + "/palette_editor", "wild_nomem", p);
    p[0] = 0;
    p.insert(p.end(), {3, 3, 3, 0x0d, 2, 2, 0x0e});
    Put(out + "/palette_editor", "wild", p);
    for (int n = 0; n < 2; ++n) {
      Bytes b(screen_record.begin() + 23 * n, screen_record.begin() + 23 * (n + 1));
      b.push_back(static_cast<uint8_t>(n));
      const std::string name = n ? "   Your current color set   " : "\x1b[2J\x07\x9b";
      b.insert(b.end(), name.begin(), name.end());
      Put(out + "/colour_preview", "set" + std::to_string(n), b);
    }
  }

  // Both searches over the synthetic VX.EXE, for each identification string.
  {
    fx::ExeSpec spec;
    spec.size = 16000;
    spec.main_offset = 3000;
    spec.screen_offset = 7000;
    spec.keyboard_offset = 11000;
    spec.keyboard_table = fx::CommandTableBytes(fx::DemoKeyAssignments());
    Bytes exe = fx::BuildExe(spec);
    int n = 0;
    for (std::string id : {fx::kMainId, fx::kScreenId, fx::kKeyboardId}) {
      Bytes seed = SearchSeed(id.substr(0, 32), static_cast<uint16_t>(n * 700), exe, false);
      Put(out + "/patch_search", "exe" + std::to_string(n), seed);
      Put(out + "/target_search", "exe" + std::to_string(n), seed);
      Put(out + "/find_area", "exe" + std::to_string(n),
          SearchSeed(id.substr(0, 32), 0, exe, false));
      ++n;
    }
    // Start-up and Quit over whole executables: the demo, areas near the end and in the
    // first bytes, overlapping areas, one area missing.
    Put(out + "/locate_target", "exe", exe);
    Bytes quit = {0};  // the answer Y, then the executable
    quit.insert(quit.end(), exe.begin(), exe.end());
    Put(out + "/write_areas", "yes", quit);
    auto variant = [](size_t size, size_t main_at, size_t screen_at, bool with_screen) {
      fx::ExeSpec v;
      v.size = size;
      v.main_offset = main_at;
      v.screen_offset = screen_at;
      v.keyboard_offset = size - 40;
      v.with_keyboard = false;
      v.with_screen = with_screen;
      return fx::BuildExe(v);
    };
    const std::vector<Bytes> exes = {variant(6000, 10, 5000, true), variant(9000, 4090, 200, true),
                                     variant(3000, 100, 500, true), variant(5000, 300, 0, false)};
    for (size_t i = 0; i < exes.size(); ++i) {
      Put(out + "/locate_target", "exe" + std::to_string(i), exes[i]);
      Bytes b = {static_cast<uint8_t>(i)};
      b.insert(b.end(), exes[i].begin(), exes[i].end());
      Put(out + "/write_areas", "exe" + std::to_string(i), b);
    }
    Bytes cut(exe.begin(), exe.begin() + 3300);  // the main area runs past the end
    Put(out + "/locate_target", "cut", cut);
    Bytes small(exe.begin() + 4990, exe.begin() + 5100);
    Put(out + "/patch_search", "repeat", SearchSeed("MAIN", 3, small, true));
    Put(out + "/target_search", "repeat", SearchSeed("MAIN", 3, small, true));
  }

  // VXQINST.HLP compiled from the help text, and a small one.
  {
    std::vector<std::string> sources;
    if (FILE* f = std::fopen(argv[2], "rb")) {
      std::string text;
      char buf[4096];
      size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
      std::fclose(f);
      sources.push_back(text);
    }
    int n = 0;
    for (const std::string& source : sources) {
      vxq::helpfile::HelpDocument doc;
      std::string error;
      Bytes file;
      if (vxq::helpfile::ParseHelpSource(source, &doc, &error) &&
          vxq::helpfile::BuildIndexedHelpFile(doc, &file, &error))
        Put(out + "/help_file", "help" + std::to_string(n++), file);
      else
        std::fprintf(stderr, "help source refused: %s\n", error.c_str());
    }
  }

  // VX.HLP's reference data with the size of the demo help file in front.
  {
    size_t size = fx::DemoHelpLayout().size;
    std::string text = fx::HelpReferencesText();
    Bytes seed = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                  static_cast<uint8_t>(size >> 16), 0};
    seed.insert(seed.end(), text.begin(), text.end());
    Put(out + "/help_references", "demo", seed);
    Bytes cut(seed.begin(), seed.begin() + static_cast<long>(std::min<size_t>(seed.size(), 400)));
    Put(out + "/help_references", "cut", cut);
  }
  return 0;
}
