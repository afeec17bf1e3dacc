// The setting names are what exports and scripts hold on to: the whole list is pinned here,
// in the export's order, and an old name must keep finding its setting.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/setting_names.h"
#include "cli/settings_table.h"

namespace vxq::cli {
namespace {

// Every name, in the export's order. A change here breaks users' saved exports: rename a
// setting only with its old name added to kRenamedSettings.
constexpr char kAllNames[] = R"(
options.support-path
options.work-path
options.folder-path-name
options.upload-directory
options.download-directory
options.mail-packet-search-spec
options.decompression-program-filespec
options.compression-program-filespec
options.include-vxks-in-saved-qwks
options.include-reps-in-saved-qwks
options.auto-save-qwk-packet
options.auto-save-replies
options.auto-import-replies
options.delete-qwk-packet
options.clean-work-area
options.re-read-messages
options.beep-on-personal
options.conference-sort-order
options.thread-sort-order
options.use-tag-lines
options.printer-config-file
options.printer-output-file
options.printer-port
options.force-print-to-file
options.run-auto-macros
options.column-block-mode
options.use-ems-for-overlays
options.ram-buff-size-no-ems
options.ram-buff-size-ems
options.emulate-enhanced-kbd
options.copy-message
options.quote-prefix
options.use-auto-routing
options.use-external-editor
options.display-log-screens
options.mouse-horizontal-resolution
options.mouse-vertical-resolution
options.mouse-menu-multiplier
options.use-custom-fonts-ega-vga
options.disable-snow-check-cga
options.43-50-line-mode-ega-vga
options.force-window-zoom
options.use-solid-cursor
options.key-help-in-menus
options.from-field-first
options.use-highlighted-background
options.use-custom-pallet
options.keep-custom-fonts-on-exit
options.keep-no-blink-on-exit
options.keep-custom-pallet-on-exit
options.default-insert-on
options.default-indent-on
options.default-word-wrap-on
options.default-compress-wrap-on
options.default-right-justify
options.fixed-tab-size
options.fixed-tabs
options.display-tab-line
options.lines-to-keep-in-undo-buffer
options.left-margin
options.right-margin
options.default-extension
options.top-print-margin
options.bottom-print-margin
options.page-length
options.expand-tabs
options.compress-tabs
options.format-printed-documents
options.strip-hi-bit
options.display-page-breaks
options.display-kw-text-attributes
options.make-backup-files
options.use-kw-place-markers
options.update-place-markers-only
options.allow-disk-shell-swap
options.enable-smart-shell-swapping
options.min-ram-free-before-smart-swap
options.maximum-ram-to-free
options.use-ems-for-swap-if-possible
options.disk-swap-path-file-name
editor.use-2-file-names
editor.ed-spec
editor.refer
editor.message
editor.options
editor.address-first
editor.ram-to-make-free-in-shell-swap
editor.min-ram-free-before-smart-swap
editor.swapping-shell
editor.smart-swap-shell
editor.use-ems-for-swap
colours.normal-text
colours.marked-block
colours.window-status
colours.prompt-line
colours.block-cursor
colours.menu-text
colours.menu-frame
colours.menu-select
colours.menu-hilite
colours.message-header-text
colours.message-header-data
colours.message-header-frame
colours.input-window-text
colours.input-window-data
colours.input-window-special
colours.input-window-frame
colours.normal-text-mono
colours.marked-block-mono
colours.window-status-mono
colours.prompt-line-mono
colours.block-cursor-mono
colours.menu-text-mono
colours.menu-frame-mono
colours.menu-select-mono
colours.menu-hilite-mono
colours.message-header-text-mono
colours.message-header-data-mono
colours.message-header-frame-mono
colours.input-window-text-mono
colours.input-window-data-mono
colours.input-window-special-mono
colours.input-window-frame-mono
palette.normal-black
palette.normal-blue
palette.normal-green
palette.normal-cyan
palette.normal-red
palette.normal-purple
palette.normal-yellow
palette.normal-white
palette.intense-black
palette.intense-blue
palette.intense-green
palette.intense-cyan
palette.intense-red
palette.intense-purple
palette.intense-yellow
palette.intense-white
palette.border
keys.character-left.primary
keys.character-left.secondary
keys.character-right.primary
keys.character-right.secondary
keys.word-left.primary
keys.word-left.secondary
keys.word-right.primary
keys.word-right.secondary
keys.line-up.primary
keys.line-up.secondary
keys.line-down.primary
keys.line-down.secondary
keys.scroll-up.primary
keys.scroll-up.secondary
keys.scroll-down.primary
keys.scroll-down.secondary
keys.page-down.primary
keys.page-down.secondary
keys.page-up.primary
keys.page-up.secondary
keys.top-of-window.primary
keys.top-of-window.secondary
keys.bottom-of-window.primary
keys.bottom-of-window.secondary
keys.cursor-to-left-side.primary
keys.cursor-to-left-side.secondary
keys.cursor-to-right-side.primary
keys.cursor-to-right-side.secondary
keys.top-of-screen.primary
keys.top-of-screen.secondary
keys.bottom-of-screen.primary
keys.bottom-of-screen.secondary
keys.go-to-line.primary
keys.go-to-line.secondary
keys.go-to-column.primary
keys.go-to-column.secondary
keys.go-to-page.primary
keys.go-to-page.secondary
keys.go-to-window.primary
keys.go-to-window.secondary
keys.top-of-block.primary
keys.top-of-block.secondary
keys.bottom-of-block.primary
keys.bottom-of-block.secondary
keys.jump-marker-0.primary
keys.jump-marker-0.secondary
keys.jump-marker-1.primary
keys.jump-marker-1.secondary
keys.jump-marker-2.primary
keys.jump-marker-2.secondary
keys.jump-marker-3.primary
keys.jump-marker-3.secondary
keys.jump-marker-4.primary
keys.jump-marker-4.secondary
keys.jump-marker-5.primary
keys.jump-marker-5.secondary
keys.jump-marker-6.primary
keys.jump-marker-6.secondary
keys.jump-marker-7.primary
keys.jump-marker-7.secondary
keys.jump-marker-8.primary
keys.jump-marker-8.secondary
keys.jump-marker-9.primary
keys.jump-marker-9.secondary
keys.set-marker-0.primary
keys.set-marker-0.secondary
keys.set-marker-1.primary
keys.set-marker-1.secondary
keys.set-marker-2.primary
keys.set-marker-2.secondary
keys.set-marker-3.primary
keys.set-marker-3.secondary
keys.set-marker-4.primary
keys.set-marker-4.secondary
keys.set-marker-5.primary
keys.set-marker-5.secondary
keys.set-marker-6.primary
keys.set-marker-6.secondary
keys.set-marker-7.primary
keys.set-marker-7.secondary
keys.set-marker-8.primary
keys.set-marker-8.secondary
keys.set-marker-9.primary
keys.set-marker-9.secondary
keys.previous-cursor-position.primary
keys.previous-cursor-position.secondary
keys.up-to-equal-indent.primary
keys.up-to-equal-indent.secondary
keys.down-to-equal-indent.primary
keys.down-to-equal-indent.secondary
keys.next-sentence.primary
keys.next-sentence.secondary
keys.previous-sentence.primary
keys.previous-sentence.secondary
keys.set-a-marker-via-menu.primary
keys.set-a-marker-via-menu.secondary
keys.jump-to-marker-by-menu.primary
keys.jump-to-marker-by-menu.secondary
keys.new-line.primary
keys.new-line.secondary
keys.insert-line.primary
keys.insert-line.secondary
keys.insert-control-char.primary
keys.insert-control-char.secondary
keys.delete-current-character.primary
keys.delete-current-character.secondary
keys.delete-left-character.primary
keys.delete-left-character.secondary
keys.delete-right-word.primary
keys.delete-right-word.secondary
keys.delete-line-right.primary
keys.delete-line-right.secondary
keys.delete-line.primary
keys.delete-line.secondary
keys.delete-line-no-undo.primary
keys.delete-line-no-undo.secondary
keys.find-pattern.primary
keys.find-pattern.secondary
keys.find-and-replace.primary
keys.find-and-replace.secondary
keys.search-and-apply-macro.primary
keys.search-and-apply-macro.secondary
keys.find-next.primary
keys.find-next.secondary
keys.edit-another-file.primary
keys.edit-another-file.secondary
keys.abandon-file.primary
keys.abandon-file.secondary
keys.read-file-into-window.primary
keys.read-file-into-window.secondary
keys.write-block-to-file.primary
keys.write-block-to-file.secondary
keys.save-and-continue-edit.primary
keys.save-and-continue-edit.secondary
keys.save-switch-files.primary
keys.save-switch-files.secondary
keys.save-and-exit-to-dos.primary
keys.save-and-exit-to-dos.secondary
keys.write-to-named-file.primary
keys.write-to-named-file.secondary
keys.add-window.primary
keys.add-window.secondary
keys.close-window.primary
keys.close-window.secondary
keys.next-window.primary
keys.next-window.secondary
keys.previous-window.primary
keys.previous-window.secondary
keys.resize-current-window.primary
keys.resize-current-window.secondary
keys.zoom-current-window.primary
keys.zoom-current-window.secondary
keys.toggle-column-line-mode.primary
keys.toggle-column-line-mode.secondary
keys.begin-block.primary
keys.begin-block.secondary
keys.end-block.primary
keys.end-block.secondary
keys.copy-block.primary
keys.copy-block.secondary
keys.move-block.primary
keys.move-block.secondary
keys.delete-block.primary
keys.delete-block.secondary
keys.toggle-block-display.primary
keys.toggle-block-display.secondary
keys.mark-current-word.primary
keys.mark-current-word.secondary
keys.toggle-macro-record.primary
keys.toggle-macro-record.secondary
keys.playback-scrap.primary
keys.playback-scrap.secondary
keys.playback-scrap-1-time.primary
keys.playback-scrap-1-time.secondary
keys.playback-scrap-2-times.primary
keys.playback-scrap-2-times.secondary
keys.playback-scrap-3-times.primary
keys.playback-scrap-3-times.secondary
keys.playback-scrap-4-times.primary
keys.playback-scrap-4-times.secondary
keys.playback-scrap-5-times.primary
keys.playback-scrap-5-times.secondary
keys.playback-scrap-6-times.primary
keys.playback-scrap-6-times.secondary
keys.playback-scrap-7-times.primary
keys.playback-scrap-7-times.secondary
keys.playback-scrap-8-times.primary
keys.playback-scrap-8-times.secondary
keys.playback-scrap-9-times.primary
keys.playback-scrap-9-times.secondary
keys.playback-macro-1.primary
keys.playback-macro-1.secondary
keys.playback-macro-2.primary
keys.playback-macro-2.secondary
keys.playback-macro-3.primary
keys.playback-macro-3.secondary
keys.playback-macro-4.primary
keys.playback-macro-4.secondary
keys.playback-macro-5.primary
keys.playback-macro-5.secondary
keys.playback-macro-6.primary
keys.playback-macro-6.secondary
keys.playback-macro-7.primary
keys.playback-macro-7.secondary
keys.playback-macro-8.primary
keys.playback-macro-8.secondary
keys.playback-macro-9.primary
keys.playback-macro-9.secondary
keys.playback-macro-by-menu.primary
keys.playback-macro-by-menu.secondary
keys.edit-macro.primary
keys.edit-macro.secondary
keys.load-macros-from-disk.primary
keys.load-macros-from-disk.secondary
keys.write-macros-to-disk.primary
keys.write-macros-to-disk.secondary
keys.toggle-insert-mode.primary
keys.toggle-insert-mode.secondary
keys.toggle-autoindent-mode.primary
keys.toggle-autoindent-mode.secondary
keys.toggle-word-wrap.primary
keys.toggle-word-wrap.secondary
keys.toggle-right-justify.primary
keys.toggle-right-justify.secondary
keys.toggle-compress-at-wrap.primary
keys.toggle-compress-at-wrap.secondary
keys.set-left-margin.primary
keys.set-left-margin.secondary
keys.set-right-margin.primary
keys.set-right-margin.secondary
keys.set-temp-margin.primary
keys.set-temp-margin.secondary
keys.temp-margin-to-cursor.primary
keys.temp-margin-to-cursor.secondary
keys.margin-release.primary
keys.margin-release.secondary
keys.center-line.primary
keys.center-line.secondary
keys.toggle-case.primary
keys.toggle-case.secondary
keys.lower-case.primary
keys.lower-case.secondary
keys.upper-case.primary
keys.upper-case.secondary
keys.reformat-paragraph.primary
keys.reformat-paragraph.secondary
keys.reformat-block.primary
keys.reformat-block.secondary
keys.toggle-tab-line.primary
keys.toggle-tab-line.secondary
keys.toggle-marker-display.primary
keys.toggle-marker-display.secondary
keys.toggle-pagination.primary
keys.toggle-pagination.secondary
keys.toggle-key-help.primary
keys.toggle-key-help.secondary
keys.invoke-dos-shell.primary
keys.invoke-dos-shell.secondary
keys.toggle-shell-swap.primary
keys.toggle-shell-swap.secondary
keys.toggle-smart-swap.primary
keys.toggle-smart-swap.secondary
keys.set-swap-ram.primary
keys.set-swap-ram.secondary
keys.log-drive-path.primary
keys.log-drive-path.secondary
keys.show-system-info.primary
keys.show-system-info.secondary
keys.show-available-memory.primary
keys.show-available-memory.secondary
keys.file-directory.primary
keys.file-directory.secondary
keys.set-undo-limit.primary
keys.set-undo-limit.secondary
keys.set-support-path.primary
keys.set-support-path.secondary
keys.set-default-extension.primary
keys.set-default-extension.secondary
keys.set-colors.primary
keys.set-colors.secondary
keys.toggle-snow-check.primary
keys.toggle-snow-check.secondary
keys.toggle-block-cursor.primary
keys.toggle-block-cursor.secondary
keys.toggle-43-line-mode.primary
keys.toggle-43-line-mode.secondary
keys.toggle-tab-expansion.primary
keys.toggle-tab-expansion.secondary
keys.toggle-tab-writing.primary
keys.toggle-tab-writing.secondary
keys.toggle-hi-bit-strip.primary
keys.toggle-hi-bit-strip.secondary
keys.toggle-initial-zoom.primary
keys.toggle-initial-zoom.secondary
keys.save-defaults.primary
keys.save-defaults.secondary
keys.tab.primary
keys.tab.secondary
keys.backward-tab.primary
keys.backward-tab.secondary
keys.toggle-fixed-tabs.primary
keys.toggle-fixed-tabs.secondary
keys.edit-tab-line.primary
keys.edit-tab-line.secondary
keys.set-tab-line.primary
keys.set-tab-line.secondary
keys.save-tab-line.primary
keys.save-tab-line.secondary
keys.set-tab-size.primary
keys.set-tab-size.secondary
keys.default-tabs.primary
keys.default-tabs.secondary
keys.print-file.primary
keys.print-file.secondary
keys.set-top-margin.primary
keys.set-top-margin.secondary
keys.set-bottom-margin.primary
keys.set-bottom-margin.secondary
keys.set-page-length.primary
keys.set-page-length.secondary
keys.display-ascii-table.primary
keys.display-ascii-table.secondary
keys.insert-escape-character.primary
keys.insert-escape-character.secondary
keys.go-to-board-menu.primary
keys.go-to-board-menu.secondary
keys.go-to-packet-menu.primary
keys.go-to-packet-menu.secondary
keys.go-to-system-menu.primary
keys.go-to-system-menu.secondary
keys.go-to-config-menu.primary
keys.go-to-config-menu.secondary
keys.go-to-file-menu.primary
keys.go-to-file-menu.secondary
keys.go-to-edit-ops-menu.primary
keys.go-to-edit-ops-menu.secondary
keys.alternate-menu.primary
keys.alternate-menu.secondary
keys.bulk-write-to-default-folder.primary
keys.bulk-write-to-default-folder.secondary
keys.bulk-write-to-named-folder.primary
keys.bulk-write-to-named-folder.secondary
keys.bulk-mark.primary
keys.bulk-mark.secondary
keys.set-default-folder-name.primary
keys.set-default-folder-name.secondary
keys.toggle-auto-msg-copy.primary
keys.toggle-auto-msg-copy.secondary
keys.set-quote-prefix.primary
keys.set-quote-prefix.secondary
keys.toggle-auto-route.primary
keys.toggle-auto-route.secondary
keys.toggle-tag-lines.primary
keys.toggle-tag-lines.secondary
keys.insert-message-header.primary
keys.insert-message-header.secondary
keys.edit-message-header.primary
keys.edit-message-header.secondary
keys.select-bbs.primary
keys.select-bbs.secondary
keys.manually-enter-bbs-name.primary
keys.manually-enter-bbs-name.secondary
keys.select-conference.primary
keys.select-conference.secondary
keys.view-bulletins.primary
keys.view-bulletins.secondary
keys.view-new-files.primary
keys.view-new-files.secondary
keys.display-welcome-screen.primary
keys.display-welcome-screen.secondary
keys.display-goodbye-screen.primary
keys.display-goodbye-screen.secondary
keys.view-news.primary
keys.view-news.secondary
keys.import-replies.primary
keys.import-replies.secondary
keys.save-current-packet.primary
keys.save-current-packet.secondary
keys.prepare-upload-packet.primary
keys.prepare-upload-packet.secondary
keys.display-window-in-ansi.primary
keys.display-window-in-ansi.secondary
keys.set-work-directory.primary
keys.set-work-directory.secondary
keys.set-upload-directory.primary
keys.set-upload-directory.secondary
keys.set-download-directory.primary
keys.set-download-directory.secondary
keys.set-search-spec.primary
keys.set-search-spec.secondary
keys.set-unzip-spec.primary
keys.set-unzip-spec.secondary
keys.set-zip-spec.primary
keys.set-zip-spec.secondary
keys.help-menu.primary
keys.help-menu.secondary
keys.show-help-summary.primary
keys.show-help-summary.secondary
keys.status-help.primary
keys.status-help.secondary
keys.cursor-help.primary
keys.cursor-help.secondary
keys.quick-movement-help.primary
keys.quick-movement-help.secondary
keys.delete-help.primary
keys.delete-help.secondary
keys.find-replace-help.primary
keys.find-replace-help.secondary
keys.file-help.primary
keys.file-help.secondary
keys.window-help.primary
keys.window-help.secondary
keys.block-help.primary
keys.block-help.secondary
keys.text-help.primary
keys.text-help.secondary
keys.tab-help.primary
keys.tab-help.secondary
keys.utility-help.primary
keys.utility-help.secondary
keys.setting-help.primary
keys.setting-help.secondary
keys.macro-help.primary
keys.macro-help.secondary
keys.print-format-help.primary
keys.print-format-help.secondary
keys.function-keys.primary
keys.function-keys.secondary
keys.activate-menus.primary
keys.activate-menus.secondary
keys.abort-command-1-char.primary
keys.abort-command-1-char.secondary
keys.undo-last-deletion.primary
keys.undo-last-deletion.secondary
keys.restore-line.primary
keys.restore-line.secondary
keys.insert-undo-buffer.primary
keys.insert-undo-buffer.secondary
keys.flush-undo-buffer.primary
keys.flush-undo-buffer.secondary
keys.go-to-options-menu.primary
keys.go-to-options-menu.secondary
)";

// Turns the pinned text into a list of names and compares it with the names AllSettings yields,
// element by element. The comparison covers order as well as spelling, so swapping
// options.support-path and options.work-path in the table fails here even though both names still
// exist. A setting added to the table needs its line at the matching place in the text above, not
// just somewhere in it.
TEST(SettingNameList, EveryNameStaysAsExportsKnowIt) {
  // The expected names, one per non-blank line of kAllNames. Its first element is
  // options.support-path, because the blank line ahead of that name is dropped below.
  std::vector<std::string> golden;
  std::istringstream lines(kAllNames);
  // The raw string starts with a newline right after its opening parenthesis, so the first getline
  // yields an empty line, which the test inside the loop skips. The newline after the last name
  // adds no extra entry, since getline then finds nothing left to read and ends the loop. Nothing
  // is trimmed: a stray space before or after a name in the text becomes part of the expected name
  // and makes the comparison fail.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) golden.push_back(line);
  // The names as the table has them now, copied into strings so that both sides have the same type
  // and gtest can compare and print them.
  std::vector<std::string> now;
  // The table is walked in its own order and nothing is sorted or filtered on the way, which is
  // what lets the comparison below detect a moved entry. Duplicates are kept too, so a name that
  // appeared twice in the table would make this list one longer than the pinned one.
  for (const Setting& s : AllSettings()) now.emplace_back(s.name);
  // Vector equality needs the same length and the same name at each index. One name inserted near
  // the top shifts the ones after it, so a single missing line counts as a mismatch for the whole
  // list. For a container this long gtest prints only the leading elements, so a difference
  // further down is best found by comparing an export with the pinned text.
  EXPECT_EQ(now, golden);
}

// Checks the real rename list from both ends: the new name of an entry must lead to a setting, and
// its old name must not be in use by one. With an empty list the loop has no rounds and the test
// passes. The lookup through an old name is tested separately below, with a list made for that
// purpose.
TEST(SettingNameList, RenamedSettingsPointAtCurrentNames) {
  for (const SettingAlias& a : kRenamedSettings) {
    // Adds the old name to the message of a failure in this round, since the checks below report
    // only pointers and would not tell which entry is wrong.
    SCOPED_TRACE(std::string(a.old_name));
    // An EXPECT rather than an ASSERT, because the result is not dereferenced: the loop can go on
    // and report the other bad entries in the same run. When a setting is renamed a second time,
    // the earlier entry has to be pointed at the newest name too, or at least at one that can
    // still be found.
    EXPECT_NE(FindSetting(a.name), nullptr) << "the new name is no setting";
    // Stays null unless a table entry carries the old name. The table is searched by hand because
    // FindSetting accepts more than exact names, as the last check of this file shows with the
    // colors spelling, so a hit from it would not prove that the table itself holds the old name.
    const Setting* shadow = nullptr;
    // Compares the names as they stand in the table, with no respelling of the section. The loop
    // runs to the end without a break; with several matches the last one is kept, which makes no
    // difference, as one match is enough to fail the check below.
    for (const Setting& s : AllSettings())
      if (s.name == a.old_name) shadow = &s;
    // If a new setting took over a retired name, a saved export that uses the name in its old
    // sense would be ambiguous: the same line could mean the renamed setting or the new one. A
    // retired name therefore stays out of the table for as long as it is listed as an alias.
    EXPECT_EQ(shadow, nullptr) << "the old name is a setting's name again";
  }
}

// A renamed setting, as a release that corrects a name would list it.
constexpr SettingAlias kRenamedForTest[] = {
    {"options.work-directory", "options.work-path"},
    {"colours.normal-text-monochrome", "colours.normal-text-mono"},
};

// Runs the lookup with the two-entry list above instead of the real one, so the expected results
// do not change when kRenamedSettings gains or loses entries. The last two checks then use
// FindSetting, which takes no list from the caller.
TEST(SettingLookup, OldNamesAndTheOtherSpellingOfTheSectionFindTheSetting) {
  // The first six rows must find a setting and the last six must not. The row
  // colors.normal-text-monochrome needs both rules at once: the section is spelled colors and the
  // rest is an old name, yet it must end at colours.normal-text-mono. The misses mark the limits:
  // the section must be exactly colors followed by a dot (colorsx fails), it counts only at the
  // start of the name (options.colors fails), a section without a setting finds nothing, and a
  // trailing space is not forgiven.
  struct Case {
    // The name as a user or a saved file would give it, passed to the lookup unchanged.
    const char* typed;
    const char* found;  // nullptr: none
  } cases[] = {
      {"options.work-path", "options.work-path"},
      {"options.work-directory", "options.work-path"},
      {"colours.normal-text-monochrome", "colours.normal-text-mono"},
      {"colors.normal-text-monochrome", "colours.normal-text-mono"},
      {"colors.normal-text", "colours.normal-text"},
      {"colors.normal-text-mono", "colours.normal-text-mono"},
      {"colorsx.normal-text", nullptr},
      {"colors", nullptr},
      {"colors.", nullptr},
      {"options.colors.normal-text", nullptr},
      {"options.work-path ", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // Names the row in each failure message; the row with the empty name shows up as a trace with
    // no text.
    SCOPED_TRACE(c.typed);
    // The list is an argument here, which is what lets the test supply old names that the real
    // list does not have.
    const Setting* s = FindSettingNamed(c.typed, kRenamedForTest);
    // Rows that expect no setting are finished here, before the code further down reads the name
    // through the pointer.
    if (!c.found) {
      // Reading s->name is fine although null is the expected result: gtest evaluates what is
      // streamed after the check only when the check fails, and it fails only when s is not null.
      // The message then tells which setting was found by mistake.
      EXPECT_EQ(s, nullptr) << s->name;
      continue;
    }
    // Has to be an ASSERT because the next line dereferences s. A failure leaves the whole test,
    // so the remaining rows and the two checks after the loop are not run.
    ASSERT_NE(s, nullptr);
    // The setting found must carry its current name, not the one typed: options.work-directory has
    // to come back as options.work-path.
    EXPECT_EQ(s->name, c.found);
  }
  // Without the list, the old name is unknown.
  EXPECT_EQ(FindSetting("options.work-directory"), nullptr);
  // Compares the two pointers, so both spellings must lead to the same Setting object and not
  // merely to two with equal contents. It also shows that the other spelling of the section works
  // without a rename list being passed.
  EXPECT_EQ(FindSetting("colors.menu-frame"), FindSetting("colours.menu-frame"));
}

}  // namespace
}  // namespace vxq::cli
