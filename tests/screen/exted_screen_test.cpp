/*
 * Drives the external editor setup screen with scripted keys against a temporary directory, then
 * checks the text on a simulated 25-row screen and the bytes of the resulting configuration file.
 * A test first queues keys and callbacks on the fixture's console; the screen code consumes them
 * in order once it runs, so a callback sees what the keys before it produced. Expected files come
 * from BuildExtedFile, with an ExtedSpec adjusted to match what was typed. One test also makes the
 * same changes through the command line settings and requires identical bytes.
 */
#include "exted/exted_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "areas/main_record.h"
#include "cli/settings_table.h"
#include "exted/exted_fields.h"
#include "fixtures/exted_fixture.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/scripted_console.h"
#include "support/screen_text.h"
#include "support/settings_reader.h"

namespace vxq::exted {
namespace {

using fixtures::BuildExtedFile;
using fixtures::ExtedSpec;
using platform::CharKey;
using platform::Key;
using platform::ScriptedConsole;
using platform::TextScreen;
using testing::Padded;
using testing::TextAt;
namespace keys = platform::keys;

// Window interior rows 5-16, columns 15-75: window row r, column c is screen 4 + r, 14 + c.
constexpr int Row(int r) { return 4 + r; }
constexpr int Col(int c) { return 14 + c; }

// Holds one run of the screen. Tests keep it in place and queue callbacks that capture it by
// reference or pointer, so it has to outlive the run and must not be moved once a script is
// queued.
struct ExtedFixture {
  explicit ExtedFixture(const std::string& work = "C:\\MAIL\\WORK\\")
      : screen(25), console(screen) {
    inst.main_record = areas::BuiltInMainRecord();
    // The default file names for a new configuration are built from this work path, so a test can
    // vary them through the constructor argument.
    areas::WriteString(inst.main_record, areas::kWorkPathOffset, 64, work);
    // The screen is given no separate path for its file: File() lies in the directory of this
    // target, which ties the run to the temporary directory.
    inst.target_name = dir / "VX.EXE";
    fixtures::WriteFile(inst.target_name, {0x4D, 0x5A});
  }
  std::string File() const { return dir / "VXEXTED.CFG"; }
  // Row 25 comes back at full width with trailing blanks, so callers compare a prefix or pad the
  // expected text.
  std::string Status() const { return screen.Text(25); }
  // Answers the opening question for a new file: the message, then yes.
  ScriptedConsole& NewFile() {
    // Queued before any key, so it checks what is on the screen as soon as the run first waits for
    // input.
    console.Then([this](TextScreen&) {
      EXPECT_EQ(Status().substr(0, 15 + File().size()), "Did not locate " + File());
    });
    console.Key(keys::kEnter).Then([this](TextScreen&) {
      EXPECT_EQ(Status().substr(0, 34), "Configure for external editor? [Y]");
    });
    // Returns the console so that a test can chain its first check of the opened window onto this
    // answer.
    return console.Key(CharKey('y'));
  }
  void Run() {
    EditExternalEditor(inst, ui);
    // A leftover key means the screen ended sooner than the script expected, which would otherwise
    // pass unnoticed.
    EXPECT_EQ(console.Remaining(), 0u);
  }

  // Members are built in this order: the console needs the screen, and the Ui needs both, so they
  // must stay declared after what they refer to.
  fixtures::TempDir dir;
  areas::Installer inst;
  TextScreen screen;
  ScriptedConsole console;
  toolkit::Ui ui{screen, console, {}};
};

TEST(ExtedScreen, NewFileShowsValuesFromTheMainRecordAndSavesThem) {
  struct Case {
    std::string work, refer, message;
  } cases[] = {
      {"C:\\MAIL\\WORK\\", "C:\\MAIL\\WORK\\REFER.TXT", "C:\\MAIL\\WORK\\MESSAGE.TXT"},
      {"C:\\MAIL\\WORK", "C:\\MAIL\\WORKREFER.TXT", "C:\\MAIL\\WORKMESSAGE.TXT"},
  };
  // The second case has no trailing backslash. The file name is joined straight on, so
  // C:\MAIL\WORK gives C:\MAIL\WORKREFER.TXT; no separator is added.
  for (const Case& c : cases) {
    ExtedFixture f(c.work);
    f.NewFile().Then([&](TextScreen& s) {
      // The frame lies one cell outside the interior: its top left corner is at row 4, column 14
      // and its bottom right at row 17, column 76.
      EXPECT_EQ(TextAt(s, 4, 14, 1), "\xD5");
      EXPECT_EQ(TextAt(s, 17, 76, 1), "\xBE");
      // The title is centred: the frame is 63 columns wide and the title 23, leaving 20 on either
      // side, so it starts at column 14 + 20 = 34.
      EXPECT_EQ(TextAt(s, 4, 34, 23), " External editor setup ");
      EXPECT_EQ(TextAt(s, Row(2), Col(2), 19), "Use 2 file names : ");
      EXPECT_EQ(TextAt(s, Row(2), Col(21), 1), "Y");
      EXPECT_EQ(TextAt(s, Row(4), Col(13), static_cast<int>(c.refer.size())), c.refer);
      EXPECT_EQ(TextAt(s, Row(5), Col(13), static_cast<int>(c.message.size())), c.message);
      // Numbers are left-aligned, and the blanks after the 0 show that the rest of the field is
      // empty.
      EXPECT_EQ(TextAt(s, Row(8), Col(36), 3), "0  ");
      EXPECT_EQ(TextAt(s, Row(9), Col(36), 3), "300");
      EXPECT_EQ(TextAt(s, Row(12), Col(21), 1), "Y");  // EMS from the main record
      EXPECT_EQ(TextAt(s, 25, 1, 57), "Does your editor accept 2 file names on the command line?");
    });
    f.console.Key(keys::kEsc).Then([&](TextScreen&) {
      EXPECT_EQ(f.Status().substr(0, 26), "Save this information? [Y]");
    });
    // Enter takes the [Y] default, so the file is written without a field having been changed.
    f.console.Key(keys::kEnter);
    f.Run();
    // Only the two paths differ from the ExtedSpec defaults; the remaining bytes of a new file
    // must equal those defaults.
    ExtedSpec want;
    want.refer = c.refer;
    want.message = c.message;
    EXPECT_EQ(fixtures::ReadFile(f.File()), BuildExtedFile(want)) << c.work;
  }
}

// Clearing the swapping field clears the two settings that depend on it, and setting either of
// those turns swapping back on. The checks read the screen right after the key, before anything is
// saved.
TEST(ExtedScreen, SwapRulesShowAtOnce) {
  ExtedFixture f;
  ExtedSpec spec;
  spec.swapping = true;
  spec.smart_swap = true;
  spec.ems_swap = true;
  fixtures::WriteFile(f.File(), BuildExtedFile(spec));
  f.console.Key(keys::kEnter);  // edit it
  // The first field is on row 2, so eight steps down reach row 10, the swapping field.
  for (int i = 0; i < 8; ++i) f.console.Key(keys::kDown);
  // A y or n also moves the cursor to the next field, which is why the following y lands on row 11
  // with no Down between.
  f.console.Key(CharKey('n')).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, Row(10), Col(21), 1), "N");
    EXPECT_EQ(TextAt(s, Row(11), Col(21), 1), "N");
    EXPECT_EQ(TextAt(s, Row(12), Col(21), 1), "N");
  });
  f.console.Key(CharKey('y')).Then([&](TextScreen& s) {  // Smart swap shell
    EXPECT_EQ(TextAt(s, Row(10), Col(21), 1), "Y");
  });
  // From row 12, two Ups return to row 10. The n clears the group and moves to row 11, and Down
  // skips smart swap to reach row 12.
  f.console.Keys({keys::kUp, keys::kUp, CharKey('n'), keys::kDown, CharKey('y')})
      .Then([&](TextScreen& s) {  // Use EMS for swap, with smart swap cleared again
        EXPECT_EQ(TextAt(s, Row(10), Col(21), 1), "Y");
        EXPECT_EQ(TextAt(s, Row(11), Col(21), 1), "N");
        EXPECT_EQ(TextAt(s, Row(12), Col(21), 1), "Y");
      });
  f.console.Keys({keys::kEsc, CharKey('y')});
  f.Run();
  std::vector<uint8_t> got = fixtures::ReadFile(f.File());
  // Bytes 261 to 263 hold swapping, smart swap and EMS in that order: the final y set EMS and
  // swapping but left smart swap off.
  EXPECT_EQ(got[261], 1);
  EXPECT_EQ(got[262], 0);
  EXPECT_EQ(got[263], 1);
}

// The rules and the file spec check name their fields by label: with the rows in the
// opposite order, each still acts on the field it names, wherever that now stands.
TEST(ExtedScreen, RulesFollowTheirFieldsWhenRowsMove) {
  std::array<ExtedField, std::size(kExtedFields)> reversed;
  for (size_t i = 0; i < reversed.size(); ++i) {
    // The whole entry moves, including its label and file offset; just the row is then renumbered.
    // With 11 fields, the file spec goes from index 1 to index 9, hence row 2 + 9 = 11.
    reversed[i] = kExtedFields[reversed.size() - 1 - i];
    reversed[i].label_row = 2 + static_cast<int>(i);
  }
  // Now EMS on row 2, smart swap on 3, swapping on 4, the file spec on 11.
  ExtedFixture f;
  ExtedSpec spec;
  spec.swapping = spec.smart_swap = spec.ems_swap = true;
  fixtures::WriteFile(f.File(), BuildExtedFile(spec));
  f.console.Key(keys::kEnter).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, Row(2), Col(2), 20), "Use EMS for swap : Y");
    EXPECT_EQ(TextAt(s, Row(6), Col(2), 34), "RAM to make free in shell swap  : ");
    EXPECT_EQ(TextAt(s, Row(11), Col(2), 10), "Ed. spec :");
    EXPECT_EQ(f.Status(), Padded("Try to use EMS for O/S shell for editor?"));
  });
  // Two Downs reach swapping on row 4. Its n must clear the rows above it, so the rule cannot
  // depend on the dependents coming later.
  f.console.Keys({keys::kDown, keys::kDown, CharKey('n')}).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, Row(2), Col(21), 1), "N");
    EXPECT_EQ(TextAt(s, Row(3), Col(21), 1), "N");
    EXPECT_EQ(TextAt(s, Row(4), Col(21), 1), "N");
  });
  // The n moved the cursor to row 5, so three Ups are needed to reach EMS on row 2.
  f.console.Keys({keys::kUp, keys::kUp, keys::kUp, CharKey('y')}).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, Row(2), Col(21), 1), "Y");
    EXPECT_EQ(TextAt(s, Row(3), Col(21), 1), "N");
    EXPECT_EQ(TextAt(s, Row(4), Col(21), 1), "Y");
  });
  // The y left the cursor on row 3, and eight steps from there end on row 11.
  for (int i = 0; i < 8; ++i) f.console.Key(keys::kDown);  // to the file spec
  f.console.Type("/nowhere/noedit").Key(keys::kEnter).Then([&](TextScreen&) {
    EXPECT_EQ(f.Status().substr(0, 26), "/NOWHERE/NOEDIT not found.");
  });
  // The first Enter dismisses the message; Esc and y then leave and save, so a missing editor does
  // not block saving.
  f.console.Keys({keys::kEnter, keys::kEsc, CharKey('y')});
  // Called directly because Run() uses the default fields. The window maker comes before the field
  // list, so it has to be given too.
  EditExternalEditor(f.inst, f.ui, MakeEditorWindow, reversed);
  EXPECT_EQ(f.console.Remaining(), 0u);
  // Smart swap was cleared along with swapping and nothing turned it on again. The file layout is
  // the usual one, as offsets travelled with the fields.
  spec.smart_swap = false;
  spec.ed_spec = "/NOWHERE/NOEDIT";
  EXPECT_EQ(fixtures::ReadFile(f.File()), BuildExtedFile(spec));
}

// Changing one swap setting on the screen and through the command line ends in the same
// file: the command line refuses the change alone exactly where the screen would switch
// another setting with it, names that setting, and takes the pair. The states are those
// the rules allow: the screen applies each rule as the cursor passes its field, so on the
// way to a field it would already mend a state they do not.
TEST(ExtedScreen, CommandLineAndScreenAgreeOnEverySwapChange) {
  const std::string_view swaps[] = {"Swapping shell", "Smart swap shell", "Use EMS for swap"};
  // Finds a setting by the label it shares with the screen field. A missing label records a
  // failure and returns the first setting, so that the reference stays valid.
  auto setting = [](std::string_view label) -> const cli::Setting& {
    for (const cli::Setting& s : cli::AllSettings())
      if (s.section == cli::Section::kEditor && s.label == label) return s;
    ADD_FAILURE() << "no setting for " << label;
    return cli::AllSettings().front();
  };
  auto yes_no = [](bool on) { return std::string(on ? "yes" : "no"); };
  for (unsigned bits = 0; bits < 8; ++bits) {
    for (std::string_view changed : swaps) {
      SCOPED_TRACE("state " + std::to_string(bits) + ", " + std::string(changed));
      ExtedSpec spec;
      spec.swapping = bits & 1;
      spec.smart_swap = bits & 2;
      spec.ems_swap = bits & 4;
      // Smart swap or EMS without swapping is not an allowed state. This drops 2, 4 and 6, leaving
      // 0, 1, 3, 5 and 7, with three changes tried on each.
      if ((spec.smart_swap || spec.ems_swap) && !spec.swapping) continue;
      const std::vector<uint8_t> start = BuildExtedFile(spec);
      const ExtedField& field =
          kExtedFields[static_cast<size_t>(ExtedFieldId(kExtedFields, changed))];
      // The new value is the opposite of the stored one, so every pass really changes something.
      const bool on = start[field.offset] == 0;

      ExtedFixture f;
      fixtures::WriteFile(f.File(), start);
      f.console.Key(keys::kEnter);
      for (int i = 0; i < ExtedFieldId(kExtedFields, changed); ++i) f.console.Key(keys::kDown);
      f.console.Keys({CharKey(on ? 'y' : 'n'), keys::kEsc, CharKey('y')});
      f.Run();
      // The screen's result is the reference: comparing it with the start bytes below shows which
      // other settings followed the change.
      const std::vector<uint8_t> screen = fixtures::ReadFile(f.File());

      cli::Reader r;
      fixtures::WriteFile(r.rig / "VXEXTED.CFG", start);
      std::vector<std::string> items = {std::string(setting(changed).name) + "=" + yes_no(on)};
      std::vector<std::string> followers;
      // From state 7, turning swapping off also clears smart swap and EMS, giving two followers
      // and three items. From state 1, turning smart swap on gives none.
      for (std::string_view other : swaps) {
        const size_t at = setting(other).offset;
        if (other == changed || screen[at] == start[at]) continue;
        const std::string name(setting(other).name);
        followers.push_back(name + " = " + yes_no(screen[at] != 0));
        items.push_back(name + "=" + yes_no(screen[at] != 0));
      }
      // The changed setting is first in the list, so front() tries it without its followers.
      const int alone = r.Run(cli::SettingsAction::kSet, {items.front()});
      EXPECT_EQ(alone != 0, !followers.empty()) << r.err.str();
      for (const std::string& needed : followers)
        EXPECT_NE(r.err.str().find("needs " + needed + ";"), std::string::npos) << r.err.str();
      if (alone != 0) {
        // After a refusal, the change and its followers go in a single call, since the change
        // alone would be refused again.
        EXPECT_EQ(r.Run(cli::SettingsAction::kSet, items), 0) << r.err.str();
      }
      EXPECT_EQ(fixtures::ReadFile(r.rig / "VXEXTED.CFG"), screen);
    }
  }
}

TEST(ExtedScreen, TextFieldsStoreUpperCase) {
  ExtedFixture f;
  f.NewFile();
  f.console.Key(keys::kDown);
  // The first Enter leaves the field and brings up the message, the second dismisses it. Without
  // the second, the next typed text would meet the message.
  f.console.Type("vi.exe").Key(keys::kEnter).Key(keys::kEnter);  // the not-found message
  for (const char* t : {"c:\\r.txt", "c:\\m.txt", "-x"}) f.console.Type(t).Key(keys::kEnter);
  f.console.Keys({keys::kEsc, CharKey('y')});
  f.Run();
  // VI.EXE is a bare name found nowhere here: reported once, kept as typed.
  std::vector<uint8_t> got = fixtures::ReadFile(f.File());
  // Stops here on a wrong size, because the reads below use fixed offsets into the file.
  ASSERT_EQ(got.size(), 269u);
  // File order differs from screen order: the options typed last are stored at 1, ahead of the
  // paths at 66, 131 and 196.
  EXPECT_EQ(areas::ReadString(got, 196), "VI.EXE");
  EXPECT_EQ(areas::ReadString(got, 66), "C:\\R.TXT");
  EXPECT_EQ(areas::ReadString(got, 131), "C:\\M.TXT");
  EXPECT_EQ(areas::ReadString(got, 1), "-X");
}

TEST(ExtedScreen, EdSpecCheck) {
  struct Case {
    const char* name;
    std::string typed;  // empty: Ctrl Y clears the field
    bool reported;
  } cases[] = {
      {"empty never reported", "", false},
      {"DOS path cannot be told", "c:\\ed\\q.exe", false},
      {"host path missing", "/nowhere/noedit", true},
      {"host path present, other case", "", false},  // filled in below
  };
  // Taken by value because the last case gets its path here, once the temporary directory exists.
  for (Case c : cases) {
    ExtedFixture f;
    fixtures::WriteFile(f.dir / "myedit", {1});
    // The word "present" in the case name selects this step, so renaming that case changes what it
    // tests. The file is lower case while the field stores upper case, so it must be found
    // regardless of case.
    if (std::string(c.name).find("present") != std::string::npos) c.typed = f.dir / "myedit";
    f.NewFile().Key(keys::kDown);
    if (c.typed.empty()) {
      f.console.Key(platform::CtrlKey('y'));
    } else {
      f.console.Type(c.typed);
    }
    std::string shown;
    f.console.Key(keys::kEnter).Then([&](TextScreen&) { shown = f.Status(); });
    // A report waits for a key of its own; without one, Esc would dismiss the message instead of
    // leaving the screen.
    if (c.reported) f.console.Key(keys::kEnter);
    f.console.Keys({keys::kEsc, CharKey('n')});
    f.Run();
    std::string upper = c.typed;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (c.reported) {
      // The text after the name is 29 characters long, and the name appears in the upper case form
      // the field stores.
      EXPECT_EQ(shown.substr(0, upper.size() + 29), upper + " not found.. Press any key...")
          << c.name;
    } else {
      // With nothing reported, the cursor has already moved on, and the status line shows the next
      // field's prompt.
      EXPECT_EQ(shown.substr(0, 18), "File spec to use f") << c.name;
    }
  }
}

TEST(ExtedScreen, HelpTopicsOfTheFields) {
  ExtedFixture f;
  std::vector<int> topics;
  f.ui.help = [&](int t) { topics.push_back(t); };
  f.NewFile();
  // F1 asks for help on the current field and Tab moves to the next, so the topics are recorded in
  // screen order, which is not numeric order.
  for (int i = 0; i < 11; ++i) f.console.Keys({keys::kF1, keys::kTab});
  f.console.Keys({keys::kEsc, CharKey('n')});
  f.Run();
  EXPECT_EQ(topics, (std::vector<int>{201, 202, 203, 204, 205, 206, 92, 91, 89, 90, 93}));
}

TEST(ExtedScreen, AnswersThatLeaveTheFileAsItWas) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
  } cases[] = {
      {"no to editing it", {CharKey('n')}},
      {"no to saving", {keys::kEnter, CharKey('x'), keys::kEsc, CharKey('n')}},
      {"Ctrl Break, then no to saving",
       {keys::kEnter, CharKey('x'), toolkit::kCtrlBreakKey, keys::kEsc, CharKey('n')}},
  };
  for (const Case& c : cases) {
    ExtedFixture f;
    ExtedSpec spec;
    // These values differ from the defaults, so a file wrongly rewritten with defaults would be
    // noticed.
    spec.two_names = false;
    spec.ed_spec = "Q";
    std::vector<uint8_t> before = BuildExtedFile(spec);
    fixtures::WriteFile(f.File(), before);
    f.console.Then([&](TextScreen&) {
      EXPECT_EQ(f.Status().substr(0, 43), "Edit configuration for external editor? [Y]") << c.name;
    });
    // The Ctrl Break case still needs Esc and n afterwards: the key does not end the screen by
    // itself.
    for (Key k : c.keys) f.console.Key(k);
    f.Run();
    EXPECT_EQ(fixtures::ReadFile(f.File()), before) << c.name;
  }
}

TEST(ExtedScreen, CtrlBreakUndoesTheCurrentFieldAndTheScreenGoesOn) {
  ExtedFixture f;
  ExtedSpec spec;
  spec.message = "M.TXT";
  fixtures::WriteFile(f.File(), BuildExtedFile(spec));
  f.console.Keys({keys::kEnter, keys::kDown, keys::kDown});  // edit it; to "Refer"
  f.console.Type("c:\\r.txt").Key(keys::kEnter);             // on to "Message"
  // The first typed character replaces the old text, so nothing of M.TXT remains after ZZZ.
  f.console.Type("zzz").Then(
      [&](TextScreen& s) { EXPECT_EQ(TextAt(s, Row(5), Col(13), 6), "ZZZ   "); });
  // Only the field being edited goes back to its old value. The path already entered in the field
  // above stays, and the cursor does not move.
  f.console.Key(toolkit::kCtrlBreakKey).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, Row(5), Col(13), 6), "M.TXT ");
    EXPECT_EQ(TextAt(s, Row(4), Col(13), 9), "C:\\R.TXT ");
    EXPECT_EQ(f.Status(), Padded("File spec for the message that YOU write"));
  });
  f.console.Key(keys::kEsc).Then([&](TextScreen&) {
    EXPECT_EQ(f.Status().substr(0, 26), "Save this information? [Y]");
  });
  f.console.Key(keys::kEnter);
  f.Run();
  spec.refer = "C:\\R.TXT";
  EXPECT_EQ(fixtures::ReadFile(f.File()), BuildExtedFile(spec));
}

TEST(ExtedScreen, FilesThatCannotBeRead) {
  struct Case {
    const char* name;
    int kind;  // 0: 268 bytes, 1: a directory
  } cases[] = {{"one byte short", 0}, {"a directory", 1}};
  for (const Case& c : cases) {
    ExtedFixture f;
    if (c.kind == 0) {
      // A complete file has 269 bytes, so 268 is the longest that is still too short.
      fixtures::WriteFile(f.File(), std::vector<uint8_t>(268, 1));
    } else {
      ::mkdir(f.File().c_str(), 0755);
    }
    std::string shown;
    f.console.Key(keys::kEnter).Then([&](TextScreen&) { shown = f.Status(); });
    // This key dismisses the error, and Run() then requires the script to be used up: no window
    // opens after a failed read.
    f.console.Key(keys::kEnter);
    f.Run();
    EXPECT_EQ(shown.substr(0, 14 + f.File().size()), "Error reading " + f.File()) << c.name;
    if (c.kind == 0) {
      EXPECT_EQ(fixtures::ReadFile(f.File()).size(), 268u);
    }
  }
}

TEST(ExtedScreen, ALongerFileKeepsItsExtraBytes) {
  ExtedFixture f;
  std::vector<uint8_t> bytes = BuildExtedFile(ExtedSpec{});
  // The file is now 273 bytes long. Saving must change the known part and carry the last four
  // through untouched.
  bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  fixtures::WriteFile(f.File(), bytes);
  f.console.Keys({keys::kEnter, CharKey('n'), keys::kEsc, CharKey('y')});
  f.Run();
  bytes[0] = 0;  // "Use 2 file names" now N
  EXPECT_EQ(fixtures::ReadFile(f.File()), bytes);
}

TEST(ExtedScreen, CaseInsensitiveFileName) {
  ExtedFixture f;
  fixtures::WriteFile(f.dir / "vxexted.cfg", BuildExtedFile(ExtedSpec{}));
  f.console.Keys({keys::kEnter, CharKey('n'), keys::kEsc, CharKey('y')});
  f.Run();
  // The change goes into the file under its existing lower case name, and no second file appears
  // under the upper case one.
  EXPECT_EQ(fixtures::ReadFile(f.dir / "vxexted.cfg")[0], 0);
  EXPECT_FALSE(platform::IsRegularFile(f.File()));
}

// Runs the screen in a child that is not root, where permission bits hold.
TEST(ExtedScreen, UnreadableAndReadOnlyFiles) {
  struct Case {
    const char* name;
    mode_t mode;
    std::string message;
  } cases[] = {
      {"unreadable", 0200, "Error reading "},
      {"read-only on save", 0444, "Error writing "},
  };
  for (const Case& c : cases) {
    ExtedFixture f;
    std::vector<uint8_t> before = BuildExtedFile(ExtedSpec{});
    fixtures::WriteFile(f.File(), before);
    // The child runs as another user, which must be able to reach the file through the temporary
    // directory.
    fixtures::OpenToAll(f.dir.path());
    ::chmod(f.File().c_str(), c.mode);
    // The outcome comes back as a number: 0 for the expected message, 1 for another text, 3 for an
    // exception.
    int rc = fixtures::RunUnprivileged([&]() {
      ExtedFixture* g = &f;
      std::string shown;
      g->console.Key(keys::kEnter);
      // A read-only file opens normally, so the script has to make a change and save before the
      // error can appear.
      if (c.mode == 0444) g->console.Keys({CharKey('n'), keys::kEsc, CharKey('y')});
      g->console.Then([&](TextScreen&) { shown = g->Status(); }).Key(keys::kEnter);
      try {
        EditExternalEditor(g->inst, g->ui);
      } catch (...) {
        return 3;
      }
      return shown.substr(0, c.message.size() + g->File().size()) == c.message + g->File() ? 0 : 1;
    });
    if (rc == -1) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
    EXPECT_EQ(rc, 0) << c.name;
    ::chmod(f.File().c_str(), 0644);
    // The mode is restored first, since a parent that is not root could not read a file with mode
    // 0200. Neither error may alter the contents.
    EXPECT_EQ(fixtures::ReadFile(f.File()), before) << c.name;
  }
}

TEST(ExtedScreen, NoWindowAsksTheShellToEndTheInstaller) {
  ExtedFixture f;
  f.NewFile();
  // Stands in for a window that cannot be allocated. The exception must be turned into the return
  // value, not passed on to the caller.
  WindowMaker no_memory = [](toolkit::Ui&) -> std::unique_ptr<toolkit::EntryForm> {
    throw std::bad_alloc();
  };
  EXPECT_EQ(EditExternalEditor(f.inst, f.ui, no_memory), EditorEnd::kEndInstaller);
  EXPECT_FALSE(platform::IsRegularFile(f.File()));
}

}  // namespace
}  // namespace vxq::exted
