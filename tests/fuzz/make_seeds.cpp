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
        if (n++ % 7 == 0) Put(out + "/key_decoder", "key" + std::to_string(n), Of(bytes));
      }
    Put(out + "/key_decoder", "all", Of(all));
    Put(out + "/key_decoder", "mouse",
        Of("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;80;25M\x1b[M !!\x1b[<35;3;4M\x1b[32;5;5M"));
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

  // VXCOLORS.LIB with no, one, several and a torn entry.
  {
    std::vector<Bytes> entries;
    Put(out + "/colour_library", "empty", fx::ColourLibraryFile({}));
    for (uint8_t i = 1; i <= 4; ++i) {
      entries.push_back(fx::ColourLibraryEntry("Set " + std::to_string(i), i));
      Put(out + "/colour_library", "lib" + std::to_string(i), fx::ColourLibraryFile(entries));
    }
    Bytes torn = fx::ColourLibraryFile(entries);
    torn.resize(torn.size() - 40);
    Put(out + "/colour_library", "torn", torn);
  }

  // The keyboard table of the demo.
  {
    Bytes table = fx::CommandTableBytes(fx::DemoKeyAssignments());
    Put(out + "/command_table", "demo", table);
    Put(out + "/command_table", "half", Bytes(table.begin(), table.begin() + table.size() / 2));
  }

  // Both searches over the synthetic VX.EXE, for each identification string.
  {
    fx::ExeSpec spec;
    spec.keyboard_table = fx::CommandTableBytes(fx::DemoKeyAssignments());
    Bytes exe = fx::BuildExe(spec);
    int n = 0;
    for (std::string id : {fx::kMainId, fx::kScreenId, fx::kKeyboardId}) {
      Bytes seed = SearchSeed(id.substr(0, 32), static_cast<uint16_t>(n * 700), exe, false);
      Put(out + "/patch_search", "exe" + std::to_string(n), seed);
      Put(out + "/target_search", "exe" + std::to_string(n), seed);
      ++n;
    }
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
