// Texts that come from files (the Work path in VX.EXE, colour set names, editor settings,
// key sequences, help topics) holding terminal control sequences: every byte shows as a
// glyph, and the program's output holds no sequence the terminal console does not send
// itself when the same screens show harmless texts.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>

#include "areas/main_record.h"
#include "helpfile/help_source.h"
#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using platform::CharKey;
namespace keys = platform::keys;

// A title change, a status request, a printer switch and a device control string: none of
// them is anything the console sends, and each would act if it reached the terminal.
const std::string kPayload = "\x1b]2;PW\x07\x1b[6n\x1b[5i\x1bPq\x1b\\";

// The kind of each escape sequence in the output: CSI by private marker and final byte,
// OSC by its number, anything else by the byte after ESC. Parameters do not count.
std::set<std::string> SequenceKinds(const std::string& out) {
  std::set<std::string> kinds;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b') continue;
    const char kind = out[i + 1];
    if (kind == '[') {
      size_t j = i + 2;
      std::string marker;
      if (j < out.size() && (out[j] == '?' || out[j] == '>' || out[j] == '=')) marker = out[j];
      while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7E)) ++j;
      if (j < out.size()) kinds.insert("CSI " + marker + out[j]);
      i = j;
    } else if (kind == ']') {
      size_t j = i + 2;
      std::string number;
      while (j < out.size() && isdigit(static_cast<unsigned char>(out[j]))) number += out[j++];
      kinds.insert("OSC " + number);
      i = j;
    } else {
      kinds.insert(std::string("ESC ") + kind);
      ++i;
    }
  }
  return kinds;
}

// Control bytes outside escape sequences other than CR, LF, BS and BEL (the bell is the
// program's own).
size_t StrayControlByte(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '\r' || c == '\n' || c == '\b' || c == '\a' || c >= 0x20) {
      if (c == 0x7F) return i;
      continue;
    }
    if (c != 0x1B || i + 1 >= out.size()) return i;
    const char kind = out[++i];
    if (kind == '[') {
      ++i;
      while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) {
        if (static_cast<unsigned char>(out[i]) < 0x20) return i;
        ++i;
      }
    } else if (kind == ']') {
      while (i < out.size() && out[i] != '\a' && !(out[i] == 0x1B && i + 1 < out.size())) ++i;
      if (i < out.size() && out[i] == 0x1B) ++i;
    } else if (kind == '(' || kind == ')' || kind == '#' || kind == ' ') {
      ++i;
    }
  }
  return std::string::npos;
}

// The rig with the payload in every text a screen shows from a file; without it, the same
// layout with harmless texts of the same lengths.
void Poison(ReaderRig& rig, bool poisoned) {
  const std::string text = poisoned ? kPayload : std::string(kPayload.size(), 'x');
  areas::MainRecord main{};
  std::copy(rig.spec.main_record.begin(), rig.spec.main_record.end(), main.begin());
  areas::WriteString(main, areas::kWorkPathOffset, 64, "C:\\" + text);
  rig.spec.main_record.assign(main.begin(), main.end());
  std::vector<fixtures::KeyAssignment> keys = fixtures::DemoKeyAssignments();
  keys[0].secondary = poisoned ? std::string("\x1b[6n") : std::string("\x01\x02\x03\x04");
  rig.spec.keyboard_table = fixtures::CommandTableBytes(keys);
  rig.exe = fixtures::BuildExe(rig.spec);
  fixtures::WriteFile(rig / "VX.EXE", rig.exe);

  fixtures::WriteFile(rig / "VXCOLORS.LIB",
                      fixtures::ColourLibraryFile({fixtures::ColourLibraryEntry(text, 1)}));
  fixtures::ExtedSpec es;
  es.options = text;
  es.ed_spec = text;
  fixtures::WriteFile(rig / "VXEXTED.CFG", fixtures::BuildExtedFile(es));

  // An installer help file whose every topic the menu can ask for starts with the text.
  std::string source;
  for (int topic : {1, 2, 301, 302, 303, 304, 305, 306, 307, 308})
    source += ":topic " + std::to_string(topic) + " Topic " + std::to_string(topic) + "\n" + text +
              " help text\n\n";
  helpfile::HelpSourceParse doc = helpfile::ParseHelpSource(source);
  ASSERT_TRUE(doc.doc) << doc.Sentence();
  helpfile::HelpFileBuild file = helpfile::BuildIndexedHelpFile(*doc.doc);
  ASSERT_TRUE(file.bytes) << file.Sentence();
  fixtures::WriteFile(rig / "VXQINST.HLP", *file.bytes);
}

struct Visit {
  const char* name;
  std::function<void(PtyRun&)> run;
};

const Visit kVisits[] = {
    {"options",
     [](PtyRun& r) {
       r.SendKey(CharKey('O'));
       EXPECT_TRUE(r.WaitForText(" Configuration Options "));
     }},
    {"colours",
     [](PtyRun& r) {
       r.SendKey(CharKey('C'));
       EXPECT_TRUE(r.WaitForText("Current color set name"));
       r.Settle();
       r.Send("+");
     }},
    {"editor",
     [](PtyRun& r) {
       r.SendKey(CharKey('E'));
       EXPECT_TRUE(r.WaitForText("Edit configuration for external editor?"));
       r.SendKey(keys::kEnter);
       EXPECT_TRUE(r.WaitForText(" External editor setup "));
     }},
    {"keyboard",
     [](PtyRun& r) {
       r.SendKey(CharKey('K'));
       EXPECT_TRUE(r.WaitForText("Perform fast entry of fully reconfigured keyboard?"));
       r.SendKey(keys::kEnter);
       EXPECT_TRUE(r.WaitForText("Character right"));
     }},
    {"help",
     [](PtyRun& r) {
       r.SendKey(keys::kF1);
       EXPECT_TRUE(r.WaitForText("help text"));
     }},
};

std::string RunVisit(const Visit& v, bool poisoned, std::string* screen) {
  ReaderRig rig;
  Poison(rig, poisoned);
  PtyRun run(InDirectory(rig.dir.path()));
  EXPECT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
  run.Settle();
  v.run(run);
  run.Settle();
  *screen = run.ScreenText();
  kill(run.Pid(), SIGTERM);
  EXPECT_EQ(run.WaitExit(), -SIGTERM);
  return run.Output();
}

TEST(RobustnessControlBytes, TextsFromFilesShowAsGlyphsAndSendNoSequence) {
  std::set<std::string> console_kinds;
  for (const Visit& v : kVisits) {
    std::string screen;
    std::set<std::string> k = SequenceKinds(RunVisit(v, false, &screen));
    console_kinds.insert(k.begin(), k.end());
  }
  for (const Visit& v : kVisits) {
    SCOPED_TRACE(v.name);
    std::string screen;
    const std::string out = RunVisit(v, true, &screen);
    EXPECT_EQ(StrayControlByte(out), std::string::npos);
    for (const std::string& kind : SequenceKinds(out))
      EXPECT_TRUE(console_kinds.count(kind)) << "the output holds a " << kind << " sequence";
    for (const char* piece : {"\x1b]2;", "\x1b[6n", "\x1b[5i", "\x1bP"})
      EXPECT_EQ(out.find(piece), std::string::npos) << "payload reached the terminal";
    // ESC shows as its glyph, the rest of the sequence as the characters it is made of.
    EXPECT_TRUE(screen.find("\u2190]2;PW\u2022\u2190[6n\u2190[5i\u2190Pq\u2190\\") !=
                    std::string::npos ||
                screen.find("<Esc>[6n") != std::string::npos)
        << screen;
  }
}

}  // namespace
}  // namespace vxq::testing
