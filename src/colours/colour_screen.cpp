/*
 * Runs the interactive colour screen: it copies the record's colours into working_, then redraws
 * the preview and handles one key per turn until done_ is set. Colour edits stay in working_ until
 * Enter and a yes copy them to the record, while palette and blink edits change the installer's
 * records at once; records_changed is set for both kinds. The library, role list, palette editor
 * and name line are separate pieces that the key handler starts.
 */
#include "colours/colour_screen.h"

#include <algorithm>

#include "colours/colour_help_topics.h"
#include "colours/colour_preview.h"
#include "colours/palette_editor.h"
#include "colours/role_list.h"
#include "colours/set_name_line.h"
#include "platform/keys.h"
#include "toolkit/status_line.h"

namespace vxq::colours {

namespace {

using platform::TextScreen;
namespace chars = platform::chars;

class ColourScreen {
 public:
  // library_ keeps a callback on this object, so the object must stay where it was built. The
  // callback runs only from Step or Insert, when all members are set up.
  ColourScreen(areas::Installer& inst, toolkit::Ui& ui, std::unique_ptr<LibraryFile> file)
      : inst_(inst),
        ui_(ui),
        s_(ui.screen),
        library_(
            inst.own_directory, [this] { return ConfirmCreate(); }, std::move(file)) {}

  void Run() {
    platform::ScreenStateGuard keep(s_);
    keep.KeepWindow().KeepCursorShape();
    s_.SetWindow(platform::Rect{1, 1, s_.Rows(), s_.Cols()});
    s_.ClearWindow();
    s_.SetCursorShape(platform::CursorShape::kHidden);

    std::copy_n(inst_.screen_record.begin(), kColourPartSize, working_.begin());
    // Colours chosen here reach the record only when they are saved.
    platform::UnsavedWhile unsaved(ui_.console, [this] {
      // Compares contents, so an edit taken back to the recorded colours does not count as
      // unsaved, though changed_ stays true.
      return !std::equal(working_.begin(), working_.end(), inst_.screen_record.begin());
    });
    // Index 1 puts the active set at byte 23, after the 23 attributes of the first.
    set_offset_ = ActiveSetIndex(s_) * kRolesPerSet;
    // With blinking off, bit 7 of an attribute selects a bright background: 0x9F is white on light
    // blue instead of blinking white on blue.
    if (set_offset_ != 0 && Highlighted()) s_.SetBlink(false);
    palette_in_use_ =
        s_.Class() > platform::DisplayClass::kCga && inst_.main_record[kCustomPaletteOffset] != 0;
    if (palette_in_use_) s_.LoadPalette(PalettePart(inst_.screen_record));
    DrawBottomPanel(s_, Highlighted());
    ShowSetName(s_, kCurrentSetName);

    while (!done_) {
      // Redrawn before each key, so whatever the last one did to working_ shows without the
      // handlers drawing it.
      DrawPreview(s_, ActiveSet());
      const platform::Key key = ui_.console.ReadKey().key;
      // The screen's own keys are characters; F1 is the one extended key it takes.
      if (key == platform::keys::kF1) {
        ui_.Help(help_topic::kColourScreen);
      } else {
        OnKey(platform::KeyChar(key));
      }
    }

    // The option is read afresh, since Ctrl B may have changed it during the run.
    if (set_offset_ != 0 && Highlighted()) s_.SetBlink(true);
    if (palette_in_use_) s_.LoadPalette(TextScreen::StandardPalette());
    s_.ClearWindow();
  }

 private:
  bool Highlighted() const { return inst_.main_record[kHighlightedBackgroundOffset] != 0; }
  AttributeSet ActiveSet() { return AttributeSet(working_.data() + set_offset_, kRolesPerSet); }

  // The question goes on the status row: row 25 of the panel, or below the panel on a
  // taller screen. Either way the row it stood on is given back afterwards.
  bool Ask(const std::string& question) {
    const int row = ui_.StatusRow();
    bool yes = false;
    {
      platform::ScreenStateGuard keep(s_);
      keep.KeepCells(platform::Rect{row, 1, row, s_.Cols()});
      yes = toolkit::AskYesNo(ui_, question, 'Y');
    }
    DrawBottomRow(s_);
    return yes;
  }

  bool ConfirmCreate() { return Ask(std::string("Create ") + kLibraryName + " ?"); }

  void OnKey(uint8_t ch) {
    switch (ch) {
      case chars::kEnter:
        // Enter leaves the screen even when the answer is no; working_ is then dropped.
        done_ = true;
        if (changed_ && Ask("Save the displayed colors?")) {
          std::copy(working_.begin(), working_.end(), inst_.screen_record.begin());
          inst_.records_changed = true;
        }
        break;
      case chars::kEsc:
        if (!changed_) {
          done_ = true;
        } else {
          done_ = Ask("Abandon your changes?");
        }
        break;
      case '+':
        ShowLibrarySet(+1);
        break;
      case '-':
        ShowLibrarySet(-1);
        break;
      case platform::CtrlChar('E'):
        // The span points into working_, so edits made through it need no copying back.
        if (RunRoleList(ui_, ActiveSet())) changed_ = true;
        break;
      case chars::kTab:  // and Ctrl I
        InsertDisplayedSet();
        break;
      case platform::CtrlChar('B'):
        ToggleBlink();
        break;
      case platform::CtrlChar('P'): {
        // Palette edits go straight into the record; "Quit" must offer to write them.
        areas::ScreenRecord before = inst_.screen_record;
        RunPaletteEditor(inst_.screen_record, ui_);
        // Stepping a value up and back again leaves the two equal and raises no flag.
        if (inst_.screen_record != before) inst_.records_changed = true;
        break;
      }
      default:
        break;
    }
  }

  void ShowLibrarySet(int direction) {
    std::optional<LibraryRecord> entry = library_.Step(direction);
    if (!entry) return;
    working_ = EntryColours(*entry);
    auto palette = EntryPalette(*entry);
    // Tested before the copy below, which would make the two palettes equal.
    if (!std::equal(palette.begin(), palette.end(), inst_.screen_record.begin() + kPaletteOffset))
      inst_.records_changed = true;  // the set's palette replaces the record's at once
    std::copy(palette.begin(), palette.end(), inst_.screen_record.begin() + kPaletteOffset);
    if (palette_in_use_) s_.LoadPalette(palette);
    ShowSetName(s_, EntryName(*entry));
    changed_ = true;
  }

  void InsertDisplayedSet() {
    std::string name = RunSetNameLine(ui_);
    if (name.empty()) return;
    // The entry holds both attribute sets from working_, saved or not, and the record's palette.
    if (!library_.Insert(MakeLibraryEntry(name, working_, PalettePart(inst_.screen_record))) &&
        !library_.Failure().empty())
      toolkit::ShowMessage(ui_, library_.Failure());
  }

  void ToggleBlink() {
    uint8_t& option = inst_.main_record[kHighlightedBackgroundOffset];
    // A nonzero byte counts as on and becomes 0; 0 becomes 1.
    option = option != 0 ? 0 : 1;
    inst_.records_changed = true;  // the option changes in the record at once
    s_.SetBlink(option == 0);
    DrawBlinkHelp(s_, option != 0);
  }

  areas::Installer& inst_;
  toolkit::Ui& ui_;
  TextScreen& s_;
  ColourLibrary library_;
  ColourPart working_{};
  size_t set_offset_ = 0;
  // Concerns the colours in working_; Ctrl P and Ctrl B do not set it.
  bool changed_ = false;
  bool palette_in_use_ = false;
  bool done_ = false;
};

}  // namespace

void RunColourScreen(areas::Installer& inst, toolkit::Ui& ui,
                     std::unique_ptr<LibraryFile> library_file) {
  ColourScreen(inst, ui, std::move(library_file)).Run();
}

void RunColourScreen(areas::Installer& inst, toolkit::Ui& ui) {
  RunColourScreen(inst, ui, MakeLibraryFile(&inst.writes));
}

}  // namespace vxq::colours
