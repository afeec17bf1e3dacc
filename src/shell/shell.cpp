#include "shell/shell.h"

#include "toolkit/colour_set.h"
#include "toolkit/frame.h"
#include "toolkit/status_line.h"

namespace vxq::shell {

// Placeholder until the main menu lands: the shaded background, a framed window and
// the status line; Esc leaves.
int RunInstaller(areas::Installer&, toolkit::Ui& ui) {
  auto& s = ui.screen;
  s.Fill(platform::Rect{1, 1, s.Rows(), 80}, 177, 0x07);
  platform::Rect in{9, 31, 15, 47};
  s.Fill(in, ' ', toolkit::Colour(s, toolkit::kMenuItem));
  toolkit::DrawFrame(s, in, toolkit::Colour(s, toolkit::kFrame));
  toolkit::DrawShadow(s, in, toolkit::Colour(s, toolkit::kShadow));
  toolkit::WriteStatus(ui, "Vexmail Installation Program 1.06", 1);
  toolkit::WriteStatus(ui, "Press Esc to leave", s.Rows());
  while (platform::KeyChar(ui.console.ReadKey().key) != 27) {
  }
  s.Clear();
  return 0;
}

}  // namespace vxq::shell
