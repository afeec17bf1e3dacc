#include "colours/set_name_line.h"

#include "colours/colour_preview.h"
#include "colours/key_translation.h"

namespace vxq::colours {

namespace {

namespace chars = platform::chars;

constexpr uint8_t kEditAttr = 0x7F;
constexpr size_t kLast = kSetNameWidth - 1;

void InsertAt(std::string& buf, size_t p, char ch) {
  buf.insert(buf.begin() + static_cast<std::ptrdiff_t>(p), ch);
  buf.pop_back();
}

void DeleteAt(std::string& buf, size_t p) {
  buf.erase(buf.begin() + static_cast<std::ptrdiff_t>(p));
  buf.push_back(' ');
}
}  // namespace

std::string CentreSetName(std::string name) {
  name.resize(kSetNameWidth, ' ');
  // n counts 1-based positions; the tail is tested every other cell as blanks go in.
  int n = kSetNameWidth;
  while (n > 0 && name[static_cast<size_t>(n - 1)] == ' ') {
    InsertAt(name, 0, ' ');
    n -= 2;
  }
  return name;
}

std::string RunSetNameLine(toolkit::Ui& ui) {
  platform::TextScreen& s = ui.screen;
  std::string buf(kSetNameWidth, ' ');
  size_t p = 0;
  bool insert = true;
  bool done = false;
  while (!done) {
    s.SetCursor(kSetNameRow, kSetNameCol + static_cast<int>(p));
    s.SetCursorShape(insert ? platform::CursorShape::kHalf : platform::CursorShape::kNormal);
    s.Write(kSetNameRow, kSetNameCol, buf, kEditAttr);
    uint8_t key = ReadTranslatedKey(ui.console, NameLineKeys());
    switch (key) {
      case chars::kEnter:
        done = true;
        break;
      case chars::kEsc:
        buf.clear();
        done = true;
        break;
      case folded::kLeft:
        if (p > 0) --p;
        break;
      case folded::kRight:
        if (p < kLast) ++p;
        break;
      case chars::kBackspace:
        if (p > 0) {
          DeleteAt(buf, p - 1);
          --p;
        }
        break;
      case folded::kShiftTab:  // or Ctrl Z
        DeleteAt(buf, p);
        break;
      case folded::kIns:
        insert = !insert;
        break;
      case folded::kEnd:
        p = kLast;
        while (p > 0 && buf[p] == ' ') --p;
        break;
      case folded::kHome:
        p = 0;
        break;
      default:  // 32-126, letters already upper-cased
        if (insert) {
          InsertAt(buf, p, static_cast<char>(key));
        } else {
          buf[p] = static_cast<char>(key);
        }
        if (p < kLast) ++p;
        break;
    }
  }
  // Abandoned, the typed text stays in the editing colours, so it does not pass for the
  // name of the set shown; the next set shown writes its name over it.
  if (!buf.empty()) {
    buf = CentreSetName(std::move(buf));
    s.Write(kSetNameRow, kSetNameCol, buf, kNameBoxAttr);
  }
  s.SetCursorShape(platform::CursorShape::kHidden);
  return buf;
}

}  // namespace vxq::colours
