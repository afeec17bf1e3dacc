/*
 * Runs the help screen as a modal loop: load a topic, draw it, read one key, change the view and
 * draw again until Esc or the right button ends it. The view lives only as long as one call of
 * Show, together with the history that Backspace walks back through. F1 opens the topic index as a
 * second modal loop on top, which hands back a topic number or 0. The two loops share current_,
 * set by each successful load, so that the index opens on the topic being read.
 */
#include "toolkit/help_window.h"

#include <algorithm>

#include "toolkit/colour_set.h"
#include "toolkit/frame.h"
#include "toolkit/status_line.h"

namespace vxq::toolkit {

namespace {

using platform::Rect;
using platform::TextScreen;
namespace keys = platform::keys;

constexpr int kRows = kHelpInterior.bottom - kHelpInterior.top + 1;
constexpr int kWidth = kHelpInterior.right - kHelpInterior.left + 1;
// Rows one notch of the wheel scrolls, in the topic and in the index.
constexpr int kWheelRows = 3;

// " PgUp/PgDn for more " with blanks for the parts that do not apply.
std::string MoreHeader(bool up, bool down) {
  // The fixed positions below rely on this text: PgUp is at 1 to 4, the slash at 5 and PgDn at 6
  // to 9. Overwriting with blanks keeps the length, so the header does not shift while scrolling.
  std::string h = " PgUp/PgDn for more ";
  if (!up) std::fill(h.begin() + 1, h.begin() + 5, ' ');
  if (!(up && down)) h[5] = ' ';
  if (!down) std::fill(h.begin() + 6, h.begin() + 10, ' ');
  return h;
}

// Attributes without a colour of their own, such as 0 and 4, are shown as plain help text.
uint8_t AttributeColour(const TextScreen& s, uint8_t attribute) {
  switch (attribute) {
    case 1:
      return Colour(s, kHelpAttr1);
    case 2:
      return Colour(s, kHelpAttr2);
    case 3:
      return Colour(s, kHelpAttr3);
    case 5:
      return Colour(s, kHelpAttr5);
    default:
      return Colour(s, kHelpText);
  }
}

// Gives back the covered cells and the cursor however the window is left. While it is open,
// the status line's text beneath is no hint for the help's cursor.
void KeepCover(platform::ScreenStateGuard& keep, const Rect& interior) {
  keep.KeepCells(FramedArea(interior, true)).KeepCursor().KeepCursorShape().SetHintRowAside();
}

}  // namespace

// The state of the topic on show. The selection is an index into layout.xrefs; code that changes
// top must settle it again or move to a visible reference, since Enter follows only a reference
// that can be seen.
struct HelpWindow::View {
  int topic = 0;
  helpfile::HelpLayout layout;
  int top = 0;        // first row of the layout shown
  int selected = -1;  // cross reference chosen, or -1
  std::string message;

  // The first row of the last page, so a topic of 3 pages scrolls no further than 2 * kRows.
  int MaxTop() const { return (layout.Pages() - 1) * kRows; }
  bool Visible(int x) const {
    if (x < 0 || x >= static_cast<int>(layout.xrefs.size())) return false;
    int row = layout.xrefs[static_cast<size_t>(x)].row;
    return row >= top && row < top + kRows;
  }
  // Keeps the choice on a reference that can be seen.
  void SettleSelection() {
    if (Visible(selected)) return;
    selected = -1;
    for (int x = 0; x < static_cast<int>(layout.xrefs.size()); ++x)
      if (Visible(x)) {
        selected = x;
        return;
      }
  }
  void ScrollTo(int new_top) {
    top = std::clamp(new_top, 0, MaxTop());
    SettleSelection();
  }
  void Step(int dir) {
    int count = static_cast<int>(layout.xrefs.size());
    if (count == 0) return;
    // Adding count keeps the value from going negative, so stepping wraps both ways: of 3
    // references, 2 goes on to 0 and 0 goes back to 2. With nothing selected, a step forward takes
    // the first reference of the whole topic and a step back the last.
    selected = selected < 0 ? (dir > 0 ? 0 : count - 1) : (selected + dir + count) % count;
    int row = layout.xrefs[static_cast<size_t>(selected)].row;
    // A reference out of sight brings up the page it is on, not just its row: with 20 rows a page,
    // row 45 sets top to 40.
    if (row < top || row >= top + kRows) top = std::clamp(row / kRows * kRows, 0, MaxTop());
  }
};

// Nothing is changed until the text has been found, so after a failure the view still holds the
// former topic and can go on being shown. The selection is settled last because it depends on the
// new layout and on top.
bool HelpWindow::Load(int topic, View& view) {
  auto text = file_->TopicText(topic);
  if (!text) return false;
  view.topic = topic;
  view.layout = helpfile::LayoutTopic(*text, kWidth, kRows);
  view.top = 0;
  view.selected = -1;
  view.SettleSelection();
  current_ = topic;
  return true;
}

void HelpWindow::Draw(Ui& ui, const View& view) {
  TextScreen& s = ui.screen;
  const Rect& in = kHelpInterior;
  uint8_t frame = Colour(s, kHelpFrame);
  s.Fill(in, ' ', Colour(s, kHelpText));
  DrawFrame(s, in, frame);
  DrawShadow(s, in, Colour(s, kShadow));

  std::string name = file_->Name(view.topic);
  if (!name.empty()) s.Write(in.top - 1, in.left + 1, " " + name.substr(0, 40) + " ", frame);
  // The header stands on every topic; only its parts come and go.
  DrawHeaderRight(s, in, MoreHeader(view.top > 0, view.top < view.MaxTop()), frame);
  // DrawHeaderCentred writes one row above the rectangle it is given, so a rectangle starting at
  // bottom + 2 puts the message into the bottom border.
  if (!view.message.empty())
    DrawHeaderCentred(s, Rect{in.bottom + 2, in.left, in.bottom + 2, in.right}, view.message,
                      frame);

  // Hidden first and shown again below only when a visible reference is selected; otherwise a
  // cursor left from the former drawing would remain.
  s.SetCursorShape(platform::CursorShape::kHidden);
  for (int r = 0; r < kRows; ++r) {
    size_t row = static_cast<size_t>(view.top + r);
    if (row >= view.layout.rows.size()) break;
    const auto& cells = view.layout.rows[row];
    for (size_t c = 0; c < cells.size(); ++c) {
      const helpfile::HelpCell& cell = cells[c];
      uint8_t attr = AttributeColour(s, cell.attribute);
      if (cell.xref >= 0) attr = Colour(s, cell.xref == view.selected ? kSelectedItem : kHelpXref);
      s.Put(in.top + r, in.left + static_cast<int>(c), cell.ch, attr);
    }
  }
  if (view.Visible(view.selected)) {
    // The cursor marks the chosen reference too, for displays where its colour and
    // that of the others look alike.
    const auto& x = view.layout.xrefs[static_cast<size_t>(view.selected)];
    s.SetCursor(in.top + x.row - view.top, in.left + x.col);
    s.SetNormalCursor();
  }
  // The count is one more than the largest top, so the slider reaches the bottom row exactly on
  // the last page. A topic of one page has a count of 1 and leaves it at the top.
  DrawVerticalScrollBar(s, in.right + 1, in.top, in.bottom, view.top, view.MaxTop() + 1, frame);
}

void HelpWindow::Show(Ui& ui, int topic) {
  if (topic == 0) return;
  View view;
  // Loading comes before the screen is saved and covered, so a missing topic costs only a message.
  if (!Load(topic, view)) {
    ShowMessage(ui, "No help for topic " + std::to_string(topic));
    return;
  }
  platform::ScreenStateGuard keep(ui.screen);
  KeepCover(keep, kHelpInterior);
  std::vector<int> history;
  auto jump = [&](int to) {
    // Load overwrites view.topic, so the old number is taken first. It enters the history only
    // when the jump succeeds, which keeps Backspace from returning to the topic already on show.
    int from = view.topic;
    if (Load(to, view)) {
      history.push_back(from);
    } else {
      view.message = " No help for topic " + std::to_string(to) + " ";
      ui.console.Bell();
    }
  };
  for (;;) {
    Draw(ui, view);
    // Cleared once it has been drawn, so a message lasts until the next key.
    view.message.clear();
    platform::KeyEvent ev = ui.console.ReadKey();
    switch (ev.key) {
      case keys::kEsc:
      case keys::kMouseRight:
        return;
      case keys::kPgDn:
        // Paging goes to page boundaries even after scrolling by single rows. With 20 rows and top
        // at 25, PgDn goes to 40 and PgUp to 20; from 40, PgUp also goes to 20.
        view.ScrollTo((view.top / kRows + 1) * kRows);
        break;
      case keys::kPgUp:
        view.ScrollTo(view.top == 0 ? 0 : ((view.top + kRows - 1) / kRows - 1) * kRows);
        break;
      case keys::kDown:
        view.ScrollTo(view.top + 1);
        break;
      case keys::kUp:
        view.ScrollTo(view.top - 1);
        break;
      case keys::kWheelDown:
        view.ScrollTo(view.top + kWheelRows);
        break;
      case keys::kWheelUp:
        view.ScrollTo(view.top - kWheelRows);
        break;
      case keys::kHome:
      case keys::kCtrlPgUp:
        view.ScrollTo(0);
        break;
      case keys::kEnd:
      case keys::kCtrlPgDn:
        view.ScrollTo(view.MaxTop());
        break;
      case keys::kTab:
      case keys::kRight:
        view.Step(+1);
        break;
      case keys::kShiftTab:
      case keys::kLeft:
        view.Step(-1);
        break;
      case keys::kEnter:
        if (view.Visible(view.selected))
          jump(view.layout.xrefs[static_cast<size_t>(view.selected)].topic);
        break;
      case keys::kBackspace:
        if (!history.empty()) {
          int back = history.back();
          // Going back calls Load directly instead of jump, which would push the topic being left
          // and make Backspace swing between two topics.
          history.pop_back();
          if (!Load(back, view)) view.message = " No help for topic " + std::to_string(back) + " ";
        }
        break;
      case keys::kF1:
        if (int chosen = RunIndex(ui)) jump(chosen);
        break;
      case keys::kMouseLeft: {
        int r = ev.row - kHelpInterior.top, c = ev.col - kHelpInterior.left;
        size_t row = static_cast<size_t>(view.top + r);
        // Rows of the layout may be shorter than the window or absent below the end of the topic,
        // so both bounds are checked before the cell is looked up.
        if (kHelpInterior.Contains(ev.row, ev.col) && row < view.layout.rows.size() &&
            c < static_cast<int>(view.layout.rows[row].size())) {
          int x = view.layout.rows[row][static_cast<size_t>(c)].xref;
          if (x >= 0) jump(view.layout.xrefs[static_cast<size_t>(x)].topic);
        }
        break;
      }
      default:
        break;
    }
  }
}

// Lets the user pick a topic from the index and returns its number, or 0 when the index is empty,
// holds only separators or is left without a choice. The caller does the loading.
int HelpWindow::RunIndex(Ui& ui) {
  const std::vector<uint16_t>& index = file_->Index();
  if (index.empty()) {
    ui.console.Bell();
    return 0;
  }
  std::vector<std::string> labels;
  size_t widest = 18;  // " Help Topic Index " fits the frame
  for (uint16_t t : index) {
    std::string label = t == 0 ? "" : file_->Name(t);
    if (t != 0 && label.empty()) label = "Topic " + std::to_string(t);
    widest = std::max(widest, label.size());
    labels.push_back(std::move(label));
  }
  widest = std::max<size_t>(widest, file_->Header().index_width);
  // Labels count for at most 70 characters, matching the cut made when they are drawn, and 2
  // columns are added for a blank on either side.
  int width = static_cast<int>(std::min<size_t>(widest, 70)) + 2;
  int count = static_cast<int>(index.size());
  int rows = std::min(count, kRows);
  int left = (platform::TextScreen::kCols - width) / 2 + 1;
  Rect in{kHelpInterior.top, left, kHelpInterior.top + rows - 1, left + width - 1};

  // Separators (topic 0) cannot be chosen.
  auto choosable = [&](int i) { return i >= 0 && i < count && index[static_cast<size_t>(i)] != 0; };
  // Looks from the given entry in direction dir, the entry itself included, and then the other
  // way. A start outside the list gives -1; a start inside it finds an entry as long as the list
  // has one that can be chosen.
  auto nearest = [&](int from, int dir) {
    for (int i = from; i >= 0 && i < count; i += dir)
      if (choosable(i)) return i;
    for (int i = from; i >= 0 && i < count; i -= dir)
      if (choosable(i)) return i;
    return -1;
  };
  int sel = -1;
  for (int i = 0; i < count && sel < 0; ++i)
    if (index[static_cast<size_t>(i)] == current_) sel = i;
  if (sel < 0) sel = nearest(0, +1);
  if (sel < 0) {
    ui.console.Bell();
    return 0;
  }
  int first = 0;

  platform::ScreenStateGuard keep(ui.screen);
  KeepCover(keep, in);
  TextScreen& s = ui.screen;
  uint8_t frame = Colour(s, kHelpFrame);
  for (;;) {
    // Moves the list just far enough to show the choice without running past its end. With 30
    // entries, 10 rows and sel 15, first must lie in 6 to 15, so a first of 0 becomes 6. The
    // paging keys rely on this to bring first back into range.
    first = std::clamp(first, std::max(0, sel - rows + 1), std::min(sel, count - rows));
    s.Fill(in, ' ', Colour(s, kHelpText));
    DrawFrame(s, in, frame);
    DrawShadow(s, in, Colour(s, kShadow));
    DrawHeaderCentred(s, in, " Help Topic Index ", frame);
    // The indicator stands whether or not the list scrolls; only its arrows come and go.
    std::string more = " || for more ";
    more[1] = first > 0 ? '\x18' : ' ';
    more[2] = first + rows < count ? '\x19' : ' ';
    DrawHeaderRight(s, Rect{in.bottom + 2, in.left, in.bottom + 2, in.right}, more, frame);
    for (int r = 0; r < rows; ++r) {
      int i = first + r;
      if (index[static_cast<size_t>(i)] == 0) {
        s.Fill(Rect{in.top + r, in.left, in.top + r, in.right}, 196, Colour(s, kHelpText));
        continue;
      }
      uint8_t attr = Colour(s, i == sel ? kSelectedItem : kHelpText);
      s.Fill(Rect{in.top + r, in.left, in.top + r, in.right}, ' ', attr);
      s.Write(in.top + r, in.left + 1, labels[static_cast<size_t>(i)].substr(0, 70), attr);
    }
    DrawVerticalScrollBar(s, in.right + 1, in.top, in.bottom, sel, count, frame);
    s.SetCursorShape(platform::CursorShape::kHidden);

    platform::KeyEvent ev = ui.console.ReadKey();
    switch (ev.key) {
      case keys::kEsc:
      case keys::kMouseRight:
        return 0;
      case keys::kEnter:
        return index[static_cast<size_t>(sel)];
      case keys::kDown:
        // The search can turn back when only separators follow and then returns sel or an earlier
        // entry, so the result counts only if it really lies further down. Moving up has the
        // mirrored test, which also rejects -1.
        if (int n = nearest(sel + 1, +1); n > sel) sel = n;
        break;
      case keys::kUp:
        if (int n = nearest(sel - 1, -1); n >= 0 && n < sel) sel = n;
        break;
      case keys::kPgDn:
        sel = nearest(std::min(count - 1, sel + rows), -1);
        // The list moves by the same amount as the choice, which keeps the choice on its screen
        // row unless an end of the list or a separator interferes.
        first += rows;
        break;
      case keys::kPgUp:
        sel = nearest(std::max(0, sel - rows), +1);
        first -= rows;
        break;
      case keys::kWheelDown:
      case keys::kWheelUp: {
        // The list moves under the choice; the choice moves only as far as it must to stay
        // in sight, so the wheel never chooses a topic the user did not see.
        const int dir = ev.key == keys::kWheelDown ? +1 : -1;
        // With first 0 and sel 1, one notch down in a long enough list makes first 3, and the
        // choice moves to entry 3 or, if that is a separator, to the next topic after it.
        first = std::clamp(first + dir * kWheelRows, 0, count - rows);
        if (sel < first) sel = nearest(first, +1);
        if (sel > first + rows - 1) sel = nearest(first + rows - 1, -1);
        break;
      }
      case keys::kHome:
      case keys::kCtrlPgUp:
        sel = nearest(0, +1);
        break;
      case keys::kEnd:
      case keys::kCtrlPgDn:
        sel = nearest(count - 1, -1);
        break;
      case keys::kMouseLeft:
        // A click picks the topic at once, without Enter; on a separator it does nothing.
        if (in.Contains(ev.row, ev.col) && choosable(first + ev.row - in.top))
          return index[static_cast<size_t>(first + ev.row - in.top)];
        break;
      default:
        break;
    }
  }
}

void ShowHelpTopic(Ui& ui, HelpWindow& window, int topic) { window.Show(ui, topic); }

}  // namespace vxq::toolkit
