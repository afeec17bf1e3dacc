// The real binary in a pseudo-terminal under a misbehaving user and terminal: hang-ups
// and SIGTERM in the middle of an edit, storms of random keys, clicks and resizes against
// every screen. Afterwards the process has ended as told, the terminal is as it was before
// the run, and only the files that screen may write have changed.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using platform::AltKey;
using platform::CharKey;
using platform::CtrlKey;
using platform::Key;
namespace keys = platform::keys;

RunOptions Options(const ReaderRig& rig) { return InDirectory(rig.dir.path()); }

void ExpectTerminalRestored(const PtyRun& run) {
  EXPECT_FALSE(run.AltScreen()) << "alternate screen still on";
  EXPECT_EQ(run.MouseMode(), 0) << "mouse reporting still on";
  EXPECT_TRUE(run.CursorVisible()) << "cursor left hidden";
}

// One screen of the program: how to reach it from the main menu, a text that shows it is
// up, and the files it (or the Quit after it) may write.
struct Screen {
  const char* name;
  std::function<void(PtyRun&)> enter;
  const char* marker;
  std::set<std::string> may_write;
};

void WaitMenu(PtyRun& run) {
  ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
  run.Settle();
}

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"menu", [](PtyRun&) {}, "Quit            ", {"VX.EXE"}},
      {"options",
       [](PtyRun& run) { run.SendKey(CharKey('O')); },
       " Configuration Options ",
       {"VX.EXE"}},
      {"colours",
       [](PtyRun& run) { run.SendKey(CharKey('C')); },
       "Current color set name",
       {"VX.EXE", "VXCOLORS.LIB"}},
      {"editor",
       [](PtyRun& run) {
         run.SendKey(CharKey('E'));
         EXPECT_TRUE(run.WaitForText("Edit configuration for external editor?"));
         run.SendKey(keys::kEnter);
       },
       " External editor setup ",
       {"VX.EXE", "VXEXTED.CFG"}},
      {"keyboard",
       [](PtyRun& run) {
         run.SendKey(CharKey('K'));
         EXPECT_TRUE(run.WaitForText("Perform fast entry of fully reconfigured keyboard?"));
         run.SendKey(keys::kEnter);
       },
       "Character right",
       {"VX.EXE", "VX.HLP"}},
      {"help", [](PtyRun& run) { run.SendKey(keys::kF1); }, "Load configuration", {}},
  };
  return screens;
}

std::vector<std::string> Changed(const ReaderRig& rig, const std::map<std::string, Bytes>& before) {
  return ChangedFiles(before, SnapshotDir(rig.dir.path()));
}

// Every file that changed is one the screen may write (or its backup), and files written in
// place kept their size.
void ExpectOnlyAllowedWrites(const ReaderRig& rig, const std::map<std::string, Bytes>& before,
                             const std::set<std::string>& allowed) {
  for (const std::string& name : Changed(rig, before)) {
    bool backup = false;
    for (std::string_view end : {".bak", ".vxqinst-first"})
      backup = backup ||
               (name.ends_with(end) && allowed.count(name.substr(0, name.size() - end.size())));
    EXPECT_TRUE(allowed.count(name) || backup) << name << " was written";
    if (name == "VX.EXE") {
      EXPECT_EQ(fixtures::ReadFile(rig / name).size(), rig.exe.size());
    }
  }
}

TEST(RobustnessTerminal, HangUpAndTerminateMidEditWriteNothingAndRestoreTheTerminal) {
  struct Edit {
    const char* screen;
    std::string typed;  // left half-typed when the signal comes
  };
  const Edit edits[] = {
      {"options", "d:\\half\\typed"}, {"editor", "HALF"}, {"keyboard", ""}, {"colours", ""}};
  for (int sig : {SIGHUP, SIGTERM}) {
    for (const Edit& e : edits) {
      SCOPED_TRACE(std::string(e.screen) + " signal " + std::to_string(sig));
      ReaderRig rig;
      const auto before = SnapshotDir(rig.dir.path());
      PtyRun run(Options(rig));
      WaitMenu(run);
      const Screen* s = nullptr;
      for (const Screen& c : Screens())
        if (std::string(c.name) == e.screen) s = &c;
      ASSERT_NE(s, nullptr);
      s->enter(run);
      ASSERT_TRUE(run.WaitForText(s->marker)) << run.ScreenText();
      run.Settle();
      if (std::string(e.screen) == "keyboard") {
        run.SendKey(keys::kEnter);  // the first command's editor, its slot half-changed
        run.Send("c\x0b");
      } else {
        run.SendKey(keys::kDown);
        run.Send(e.typed);
      }
      run.Settle();
      kill(run.Pid(), sig);
      EXPECT_EQ(run.WaitExit(), -sig);
      ExpectTerminalRestored(run);
      EXPECT_TRUE(Changed(rig, before).empty()) << Changed(rig, before).front();
    }
  }
}

// A random event: mostly keys a user could press on any screen, some clicks. The menu's
// letters for Load, Store and Quit are left out, so a storm that falls back into the menu
// cannot end the run or carry a file over on its own.
class Storm {
 public:
  explicit Storm(uint32_t seed) : rng_(seed) {}
  void Send(PtyRun& run) {
    static const std::vector<Key> kKeys = {
        keys::kEnter,      keys::kEsc,        keys::kTab,     keys::kBackspace, keys::kUp,
        keys::kDown,       keys::kLeft,       keys::kRight,   keys::kHome,      keys::kEnd,
        keys::kPgUp,       keys::kPgDn,       keys::kIns,     keys::kDel,       keys::kF1,
        keys::kF1 + 0x100, keys::kF1 + 0x900, CtrlKey('a'),   CtrlKey('e'),     CtrlKey('k'),
        CtrlKey('q'),      CtrlKey('r'),      CtrlKey('v'),   CtrlKey('x'),     CtrlKey('y'),
        AltKey('x'),       keys::kCtrlEnd,    keys::kCtrlHome};
    int kind = Pick(10);
    if (kind < 5) {
      run.SendKey(kKeys[static_cast<size_t>(Pick(static_cast<int>(kKeys.size())))]);
    } else if (kind < 8) {
      static const std::string kChars =
          "abcdefghijkmnoprtuvwxyzABCDEFGHIJKMNOPRTUVWXYZ0123456789 .,:\\/-_*?<>[]{}";
      run.Send(std::string(1, kChars[static_cast<size_t>(Pick(static_cast<int>(kChars.size())))]));
    } else {
      run.Click(1 + Pick(25), 1 + Pick(80), kind == 9);
    }
  }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

// After a storm the program must still answer: the menu or the screen comes back, or it
// has ended normally. Then a SIGTERM ends it with the terminal given back.
void EndAndCheck(PtyRun& run, const ReaderRig& rig, const std::map<std::string, Bytes>& before,
                 const Screen& s) {
  if (run.Running()) {
    kill(run.Pid(), SIGTERM);
    int code = run.WaitExit();
    EXPECT_TRUE(code == -SIGTERM || code == 0) << "ended with " << code << "\n" << run.ScreenText();
  } else {
    int code = run.WaitExit();
    EXPECT_TRUE(code == 0 || code == 1) << "ended with " << code << "\n" << run.ScreenText();
  }
  ExpectTerminalRestored(run);
  ExpectOnlyAllowedWrites(rig, before, s.may_write);
}

class KeyAndMouseStorm : public ::testing::TestWithParam<size_t> {};

TEST_P(KeyAndMouseStorm, AgainstTheScreen) {
  constexpr int kBursts = 40, kBurst = 6;
  {
    const Screen& s = Screens()[GetParam()];
    for (uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
      ReaderRig rig;
      const auto before = SnapshotDir(rig.dir.path());
      PtyRun run(Options(rig));
      WaitMenu(run);
      s.enter(run);
      ASSERT_TRUE(run.WaitForText(s.marker)) << run.ScreenText();
      Storm storm(seed * 7919u + static_cast<uint32_t>(s.may_write.size()));
      // A storm may leave the screen and wander into others through the menu; the files
      // of every screen it was seen in may change, no other.
      Screen reached = s;
      for (int b = 0; b < kBursts && run.Running(); ++b) {
        for (int k = 0; k < kBurst; ++k) storm.Send(run);
        run.Settle();
        const std::string text = run.ScreenText();
        for (const Screen& other : Screens())
          if (text.find(other.marker) != std::string::npos)
            reached.may_write.insert(other.may_write.begin(), other.may_write.end());
      }
      EndAndCheck(run, rig, before, reached);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeyAndMouseStorm,
                         ::testing::Range<size_t>(0, Screens().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) {
                           return std::string(Screens()[p.param].name);
                         });

TEST(RobustnessTerminal, ResizeStormDuringEveryScreen) {
  const std::pair<int, int> sizes[] = {{25, 80},  {43, 80}, {30, 100}, {20, 60},
                                       {50, 132}, {24, 80}, {25, 79},  {60, 200}};
  for (const Screen& s : Screens()) {
    SCOPED_TRACE(s.name);
    ReaderRig rig;
    const auto before = SnapshotDir(rig.dir.path());
    PtyRun run(Options(rig));
    WaitMenu(run);
    s.enter(run);
    ASSERT_TRUE(run.WaitForText(s.marker)) << run.ScreenText();
    std::mt19937 rng(42);
    for (int i = 0; i < 40; ++i) {
      auto [rows, cols] = sizes[rng() % std::size(sizes)];
      run.Resize(rows, cols);
      if (i % 4 == 0) run.Settle();
    }
    run.Resize(25, 80);
    // Back at a usable size, the screen shows again where it was.
    EXPECT_TRUE(run.WaitForText(s.marker)) << run.ScreenText();
    EXPECT_TRUE(run.Running());
    EndAndCheck(run, rig, before, s);
  }
}

// Started tall and shrunk again and again, never below 80 x 24: every screen keeps working
// and never asks for the size it started with; back in the main menu the screen takes the
// rows the terminal has now.
TEST(RobustnessTerminal, ShrinkingStormNeverDemandsTheStartingSize) {
  const std::pair<int, int> sizes[] = {{43, 132}, {30, 100}, {25, 80}, {24, 80}};
  for (const Screen& s : Screens()) {
    SCOPED_TRACE(s.name);
    ReaderRig rig;
    const auto before = SnapshotDir(rig.dir.path());
    RunOptions o = Options(rig);
    o.rows = 43;
    o.cols = 132;
    PtyRun run(o);
    WaitMenu(run);
    s.enter(run);
    ASSERT_TRUE(run.WaitForText(s.marker)) << run.ScreenText();
    std::mt19937 rng(7);
    for (int i = 0; i < 24; ++i) {
      auto [rows, cols] = sizes[rng() % std::size(sizes)];
      run.Resize(rows, cols);
      if (i % 3 == 0) {
        run.Settle();
        EXPECT_EQ(run.ScreenText().find("too small"), std::string::npos)
            << rows << "x" << cols << "\n"
            << run.ScreenText();
      }
    }
    run.Resize(24, 80);
    run.Settle();
    EXPECT_EQ(run.ScreenText().find("too small"), std::string::npos) << run.ScreenText();
    EXPECT_TRUE(run.Running());
    EndAndCheck(run, rig, before, s);
  }
}

// A 43-row screen shrunk to 30 rows in the main menu: the next pass of the menu draws the
// 25-row screen, with its status line on the terminal's last row but five.
TEST(RobustnessTerminal, TheMainMenuTakesTheNewHeightAtItsNextPass) {
  ReaderRig rig;
  RunOptions o = Options(rig);
  o.rows = 43;
  PtyRun run(o);
  WaitMenu(run);
  ASSERT_TRUE(run.WaitForTextAt(43, 1, "Read configuration from VXMAIN.CFG")) << run.ScreenText();
  run.Resize(30, 80);
  run.Settle();
  // The open menu keeps its 43 rows, shown from the top.
  EXPECT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program")) << run.ScreenText();
  run.SendKey(CharKey('L'));  // a question, then the menu comes round again
  ASSERT_TRUE(run.WaitForTextAt(30, 1, "Read VXMAIN.CFG? [Y]")) << run.ScreenText();
  run.SendKey(CharKey('n'));
  EXPECT_TRUE(run.WaitForTextAt(25, 1, "Read configuration from VXMAIN.CFG")) << run.ScreenText();
  EXPECT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program")) << run.ScreenText();
  run.SendKey(CharKey('q'));
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectTerminalRestored(run);
}

}  // namespace
}  // namespace vxq::testing
