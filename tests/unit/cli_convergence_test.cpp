// The settings commands converge and say what they do: an edited export imported twice
// writes once, every change beyond the named settings is one line, a dry run reports what
// the real run does, and the menu's actions and the check from the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>

#include "cli/setting_values.h"
#include "cli/settings_table.h"
#include "cli/settings_text.h"
#include "support/settings_reader.h"

namespace vxq::cli {
namespace {

std::string WithLine(std::string text, const std::string& name, const std::string& value) {
  const std::string start = "\n" + name + " =";
  const size_t at = text.find(start);
  EXPECT_NE(at, std::string::npos) << name;
  const size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, name + " = " + value);
}

int Import(Reader& r, const std::string& text) {
  fixtures::TempDir elsewhere;
  fixtures::WriteFile(elsewhere / "s.conf", Bytes(text.begin(), text.end()));
  return r.Run(SettingsAction::kImport, {}, elsewhere / "s.conf");
}

// The reproduction: an empty primary with the secondary <CtrlA>. The table keeps a
// command's keys in order, so each import says how it stores them; the first one writes
// the change, the second writes nothing at all.
TEST(SettingsConvergence, EmptyPrimaryWithASecondaryIsSaidAndWrittenOnce) {
  Reader r(ReaderKind::kDemo);
  ASSERT_EQ(r.Get("keys.word-left.secondary"), "<CtrlA>");
  std::string edited = WithLine(r.Export(), "keys.word-left.primary", "");
  edited = WithLine(edited, "keys.word-left.secondary", "<CtrlA>");
  std::map<std::string, Bytes> before;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    before = r.Files();
    ASSERT_EQ(Import(r, edited), 0) << r.err.str();
    EXPECT_NE(r.err.str().find("keys.word-left.primary = (none) is stored as <CtrlA>"),
              std::string::npos)
        << r.err.str();
  }
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(r.Get("keys.word-left.primary"), "<CtrlA>");
  // Stored as written, the same file imports without a word.
  const std::string settled = r.Export();
  ASSERT_EQ(Import(r, settled), 0);
  EXPECT_EQ(r.err.str(), "");
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
}

// A key set elsewhere in the table: the emptied equal secondary and the keys of codes 253
// and 254 are each one line, and the dry run says the same and writes nothing.
TEST(SettingsConvergence, DryRunAndRealRunReportTheSameChanges) {
  Reader r(ReaderKind::kDemo);
  const auto before = r.Files();
  const std::string exported = r.Export();
  // An equal secondary as a reader may hold it: the next rewrite of the table empties it.
  const std::vector<std::string> args = {"keys.scroll-up.primary=<CtrlQ><F8>",
                                         "options.page-length=66"};
  ASSERT_EQ(r.Run(SettingsAction::kSet, args, "", true), 0) << r.err.str();
  const std::string dry_out = r.out.str(), dry_err = r.err.str();
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  EXPECT_NE(dry_out.find("keys.scroll-up.primary: "), std::string::npos) << dry_out;
  EXPECT_NE(dry_out.find("options.page-length: "), std::string::npos) << dry_out;
  EXPECT_NE(dry_err.find("code 253"), std::string::npos) << dry_err;
  EXPECT_NE(dry_err.find("code 254"), std::string::npos) << dry_err;

  ASSERT_EQ(r.Run(SettingsAction::kSet, args), 0) << r.err.str();
  EXPECT_EQ(r.err.str(), dry_err);
  // Every line of the dry run names a setting the export now shows differently.
  const std::string after = r.Export();
  for (const std::string& line :
       {std::string("keys.scroll-up.primary"), std::string("options.page-length")}) {
    EXPECT_NE(exported.find("\n" + line + " ="), std::string::npos);
    EXPECT_EQ(
        after.find(exported.substr(exported.find("\n" + line + " ="),
                                   exported.find('\n', exported.find("\n" + line + " =") + 1) -
                                       exported.find("\n" + line + " ="))),
        std::string::npos)
        << line;
  }
  std::istringstream lines(dry_out);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(':'));
    if (FindSetting(name) == nullptr) continue;
    EXPECT_NE(after.find("\n" + name + " ="), std::string::npos) << line;
  }
}

// Random edits of an export, imported: the second import of the export that follows
// writes nothing and exports the same, and every setting that came out otherwise than the
// edited file says was named on standard error.
TEST(SettingsConvergence, RandomEditsConvergeAfterOneImport) {
  std::mt19937 rng(20240611);
  const std::vector<std::string> keys = {"",         "<CtrlA>", "<CtrlB>", "<F3>", "<CtrlK><CtrlB>",
                                         "<AltF11>", "<CtrlQ>"};
  std::vector<const Setting*> pool;
  for (const Setting& s : AllSettings())
    if (s.section != Section::kEditor && (s.kind == Kind::kKey || s.kind == Kind::kText ||
                                          s.kind == Kind::kRegister || s.kind == Kind::kAttribute))
      pool.push_back(&s);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Reader r(ReaderKind::kDemo);
    std::string edited = r.Export();
    std::map<std::string, std::string> given;
    for (int n = 0; n < 6; ++n) {
      const Setting& s = *pool[rng() % pool.size()];
      std::string v;
      switch (s.kind) {
        case Kind::kKey:
          v = keys[rng() % keys.size()];
          break;
        case Kind::kText:
          v = "\" X" + std::to_string(rng() % 10) + " \"";
          break;
        case Kind::kRegister:
          v = std::to_string(rng() % 64);
          break;
        default:
          v = "0x" + std::string(1, "0123456789ABCDEF"[rng() % 16]) + "F";
          break;
      }
      edited = WithLine(edited, std::string(s.name), v);
      given[std::string(s.name)] = v;
    }
    const auto before = r.Files();
    if (Import(r, edited) != 0) {
      // A refused input (a clash, a text too long) changes nothing.
      EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{}) << r.err.str();
      continue;
    }
    const std::string said = r.err.str();
    const std::string first = r.Export();
    const auto settled = r.Files();
    ASSERT_EQ(Import(r, first), 0) << r.err.str();
    EXPECT_EQ(r.ChangedSince(settled), std::vector<std::string>{});
    EXPECT_EQ(r.Export(), first);
    const ParsedText a = ParseSettingsText(edited, "a"), b = ParseSettingsText(first, "b");
    ASSERT_EQ(a.assignments.size(), b.assignments.size());
    for (size_t i = 0; i < a.assignments.size(); ++i) {
      const Setting* s = FindSetting(a.assignments[i].name);
      ASSERT_NE(s, nullptr);
      const ParsedValue x = ParseValue(*s, a.assignments[i].value);
      const ParsedValue y = ParseValue(*s, b.assignments[i].value);
      if (x.value && y.value && *x.value == *y.value) continue;
      EXPECT_NE(said.find(s->name), std::string::npos)
          << s->name << " came out as " << b.assignments[i].value << " unsaid:\n"
          << said;
    }
  }
}

TEST(SettingsMenuCommands, LoadThenStoreAndCheck) {
  Reader r;
  const auto before = r.Files();
  // VXMAIN.CFG of the rig holds other records than VX.EXE: the check says so.
  EXPECT_EQ(r.Run(SettingsAction::kCheck, {}), 1);
  EXPECT_NE(r.out.str().find("VXMAIN.CFG: "), std::string::npos) << r.out.str();
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});

  ASSERT_EQ(r.Run(SettingsAction::kLoad, {}), 0) << r.err.str();
  const Bytes exe = r.Files()["VX.EXE"];
  const Bytes& cfg = r.rig.config;
  EXPECT_TRUE(std::equal(cfg.begin(), cfg.begin() + 842, exe.begin() + r.rig.MainDataPos()));
  EXPECT_TRUE(std::equal(cfg.begin() + 842, cfg.end(), exe.begin() + r.rig.ScreenDataPos()));
  // Records in step: Store leaves the file as it is, and the check finds nothing.
  const auto loaded = r.Files();
  ASSERT_EQ(r.Run(SettingsAction::kStore, {}), 0) << r.err.str();
  EXPECT_EQ(r.ChangedSince(loaded), std::vector<std::string>{});
  EXPECT_EQ(r.Run(SettingsAction::kCheck, {}), 0) << r.out.str();

  ASSERT_EQ(r.Run(SettingsAction::kSet, {"options.page-length=66"}), 0) << r.err.str();
  ASSERT_EQ(r.Run(SettingsAction::kStore, {}), 0) << r.err.str();
  const Bytes stored = r.Files()["VXMAIN.CFG"];
  EXPECT_EQ(stored[714], 66);
}

// What the check finds, each on a line of its own, and that it writes nothing.
TEST(SettingsMenuCommands, CheckNamesWhatIsOutOfStep) {
  Reader r;
  ASSERT_EQ(r.Run(SettingsAction::kLoad, {}), 0) << r.err.str();
  Bytes help = r.Files()["VX.HLP"];
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  help[layout.positions[0][0].front() + 1] = 'Z';  // a stale key name
  fixtures::WriteFile(r.rig / "VX.HLP", help);
  fixtures::WriteFile(r.rig / "VXCOLORS.LIB", Bytes(100, 1));
  fixtures::WriteFile(r.rig / ".VX.EXE.1-1-00000000.vxqnew", Bytes{1});
  const auto before = r.Files();
  EXPECT_EQ(r.Run(SettingsAction::kCheck, {}), 1);
  const std::string said = r.out.str();
  for (const char* part : {"VX.HLP: the field at offset", "keys.character-left.primary",
                           "VXCOLORS.LIB: damaged", ".VX.EXE.1-1-00000000.vxqnew: a scratch file"})
    EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  // A key set from the command line brings the help file back in step, the table unchanged.
  const std::string key = r.Get("keys.character-left.primary");
  ASSERT_EQ(r.Run(SettingsAction::kSet, {"keys.character-left.primary=" + key}), 0) << r.err.str();
  EXPECT_EQ(r.Files()["VX.HLP"], r.rig.help);
  EXPECT_EQ(r.Files()["VX.EXE"], before.at("VX.EXE"));
}

// A data file the key write would refuse is told by the check in the sentence the write
// gives, its faulty line or its cause after the file's name.
TEST(SettingsMenuCommands, CheckTellsARefusedDataFileAsTheWriteDoes) {
  struct Case {
    const char* name;
    std::optional<std::string> ref;  // the file's text; none: a FIFO in its place
    std::string cause;               // after "VX.HLP.REF"
  } cases[] = {
      {"malformed", "bad\n", ", line 1: unknown line: bad"},
      {"a run without positions", "primary 0\n", ", line 1: a run holds 1 to 4 positions"},
      {"a FIFO", std::nullopt, ": a FIFO (named pipe), not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    const std::string ref = r.rig / "VX.HLP.REF";
    if (c.ref) {
      fixtures::WriteFile(ref, Bytes(c.ref->begin(), c.ref->end()));
    } else {
      std::filesystem::remove(ref);
      ASSERT_EQ(::mkfifo(ref.c_str(), 0644), 0);
    }
    const std::string sentence = "Installation data file not found: VX.HLP.REF" + c.cause;
    EXPECT_EQ(r.Run(SettingsAction::kCheck, {}), 1);
    EXPECT_NE(r.out.str().find("VX.HLP: " + sentence + "\n"), std::string::npos) << r.out.str();
    EXPECT_EQ(r.Run(SettingsAction::kSet, {"keys.word-left.primary=<F11>"}), 1);
    EXPECT_EQ(r.err.str(), "--set:1: " + sentence + "\n");
  }
}

// A directory the check cannot list is told with its cause, never "In step": here its owner
// may enter it but not read it (as root, the owner is an ordinary uid the check acts as).
TEST(SettingsMenuCommands, CheckOfADirectoryItCannotListSaysSo) {
  Reader r;
  ASSERT_EQ(r.Run(SettingsAction::kLoad, {}), 0) << r.err.str();
  ASSERT_EQ(r.Run(SettingsAction::kCheck, {}), 0) << r.out.str();
  const std::string dir = r.rig.dir.path();
  if (::geteuid() == 0) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      ASSERT_EQ(::lchown(e.path().c_str(), 61001, 61001), 0);
    }
    ASSERT_EQ(::chown(dir.c_str(), 61001, 61001), 0);
  }
  ASSERT_EQ(::chmod(dir.c_str(), 0311), 0);
  const int rc = r.Run(SettingsAction::kCheck, {});
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(rc, 1) << r.out.str();
  EXPECT_NE(r.out.str().find(".: could not be searched for scratch files: Permission denied"),
            std::string::npos)
      << r.out.str() << r.err.str();
  EXPECT_EQ(r.out.str().find("In step"), std::string::npos) << r.out.str();
}

// A damaged VXEXTED.CFG costs its section only; an empty value ends its line at "=".
TEST(SettingsExport, DamagedEditorFileLeavesTheRestExportable) {
  Reader r;
  // A name that is there and cannot be read as the file.
  std::filesystem::remove(r.rig / "VXEXTED.CFG");
  std::filesystem::create_directory(r.rig / "VXEXTED.CFG");
  EXPECT_EQ(r.Run(SettingsAction::kExport, {}), 1);
  const std::string text = r.out.str();
  EXPECT_NE(text.find("\noptions.work-path = "), std::string::npos);
  EXPECT_NE(text.find("# Missing: "), std::string::npos);
  EXPECT_EQ(text.find("\neditor."), std::string::npos);
  EXPECT_NE(r.err.str().find("The export has no section editor"), std::string::npos) << r.err.str();
  Reader ok;
  const std::string full = ok.Export();
  EXPECT_EQ(full.find(" \n"), std::string::npos);
  EXPECT_NE(full.find(" =\n"), std::string::npos);
}

}  // namespace
}  // namespace vxq::cli
