#include "cli/settings_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "areas/visible_text.h"
#include "cli/menu_commands.h"
#include "cli/reader_settings.h"
#include "cli/settings_apply.h"
#include "cli/settings_check.h"
#include "cli/settings_file_io.h"
#include "cli/settings_query.h"
#include "cli/settings_sections.h"
#include "cli/settings_table.h"
#include "cli/settings_text.h"
#include "colours/colour_library.h"
#include "keyboard/help_references.h"
#include "keyboard/help_update.h"
#include "platform/files.h"
#include "platform/standard_streams.h"

namespace vxq::cli {

namespace {

// The file as it is opened: named from where the command was typed.
const std::string& FileToOpen(const SettingsRequest& request) {
  return request.file_path.empty() ? request.file : request.file_path;
}

// Enough to fix a whole file's worth in one go, few enough to stay readable.
constexpr size_t kMostErrorsShown = 50;

// The sentence of a refusal that has no line of the input: the command's whole answer.
int Refuse(std::ostream& err, const platform::Refusal& refused) {
  PrintLines(err, refused.reason);
  return 1;
}

void PrintErrors(std::ostream& err, const std::string& file,
                 const std::vector<platform::Refusal>& errors) {
  for (size_t i = 0; i < errors.size() && i < kMostErrorsShown; ++i)
    err << FormatRefusal(file, errors[i]) << "\n";
  if (errors.size() > kMostErrorsShown)
    err << "... and " << errors.size() - kMostErrorsShown << " more errors\n";
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Which of the reader's own files the path names, if any: an export written there would
// put text in place of the reader's program or data. A file not made yet counts too where
// the reader would look for it (beside VX.EXE or in the reader's directory), in any case.
std::optional<std::string> ReaderFileNamed(ReaderSettings& reader, const std::string& path) {
  // The names as they stand in the directory, which may differ in case.
  auto real = [](const std::string& name) { return platform::ResolveDosName(name).value_or(name); };
  const std::string help = real(keyboard::HelpFilePath(reader.TargetName()));
  const std::string own[] = {reader.TargetName(),
                             reader.EditorName(),
                             help,
                             real(keyboard::HelpReferencesName(help)),
                             reader.Inst().config_name,
                             colours::kLibraryName};
  const std::filesystem::path given(path);
  const std::filesystem::path given_dir = given.has_parent_path() ? given.parent_path() : ".";
  const std::string target_dir = platform::DirectoryOf(reader.TargetName());
  for (const std::string& name : own) {
    if (name.empty()) continue;
    std::error_code ec;
    const std::string base = std::filesystem::path(name).filename().string();
    if (std::filesystem::equivalent(path, name, ec) && !ec) return base;
    if (!SameIgnoringCase(given.filename().string(), base)) continue;
    for (const std::string& dir :
         {target_dir.empty() ? std::string(".") : target_dir, std::string(".")})
      if (std::filesystem::equivalent(given_dir, dir, ec) && !ec) return base;
  }
  return std::nullopt;
}

int Export(ReaderSettings& reader, const SettingsRequest& request, std::ostream& out,
           std::ostream& err) {
  // A damaged file the reader may be without costs its own section only: the rest is still
  // worth having. Without any other, there is nothing to export.
  std::string missing;
  for (const SectionRow& row : Sections()) {
    std::optional<platform::Refusal> problem = (reader.*row.load)();
    if (!problem) continue;
    if (!row.present) return Refuse(err, *problem);
    PrintLines(err, problem->reason);
    PrintLines(err, "The export has no section " + std::string(row.name) + ": " +
                        (reader.*row.file)() + " could not be read");
    missing += "\n# === " + std::string(row.heading) +
               " ===\n# Missing: " + areas::VisibleText(problem->reason) + "\n";
  }
  const int done = missing.empty() ? 0 : 1;
  for (const std::string& w : reader.KeyWarnings()) PrintLines(err, reader.TargetName() + ": " + w);
  const std::string text = ExportText(reader, request.version) + missing;
  if (request.file.empty() || request.file == "-") {
    return PrintOutput(out, err, text) | done;
  }
  if (std::optional<std::string> own = ReaderFileNamed(reader, FileToOpen(request))) {
    PrintLines(err, "Nothing written: " + request.file + " is the reader's " + *own +
                        "; give the export another name");
    return 1;
  }
  if (std::optional<platform::Refusal> failed =
          WriteSettingsFile(request.file, FileToOpen(request), text, out))
    return Refuse(err, *failed);
  return done;
}

int Apply(ReaderSettings& reader, const ParsedText& parsed, const SettingsRequest& request,
          std::ostream& out, std::ostream& err) {
  if (std::optional<platform::Refusal> failed = reader.LoadRecords()) return Refuse(err, *failed);
  ApplyResult result = ApplyAssignments(reader, parsed.assignments);
  if (result.failed) return Refuse(err, *result.failed);
  // Lines that are no assignment and values that are refused are one list, by their place.
  std::vector<platform::Refusal> errors = parsed.errors;
  errors.insert(errors.end(), result.errors.begin(), result.errors.end());
  std::stable_sort(
      errors.begin(), errors.end(),
      [](const platform::Refusal& x, const platform::Refusal& y) { return x.line < y.line; });
  if (!errors.empty()) {
    PrintErrors(err, parsed.file, errors);
    return 1;
  }
  for (const std::string& line : result.Remarks()) PrintLines(err, line);
  if (request.dry_run) {
    std::string lines;
    for (const SettingChange& c : result.changes) lines += areas::VisibleText(c.Line()) + "\n";
    return PrintOutput(out, err, lines);
  }
  if (!reader.HasWrites()) return 0;
  SayWhereFound(reader.TargetName(), reader.OwnDirectory(), err);
  std::optional<platform::Refusal> failed = reader.Write();
  if (failed) PrintLines(err, failed->reason);
  while (std::optional<std::string> notice = reader.TakeWriteNotice()) PrintLines(err, *notice);
  return failed ? 1 : 0;
}

int Import(ReaderSettings& reader, const SettingsRequest& request, std::ostream& out,
           std::ostream& err, std::istream* in) {
  SettingsFileText read =
      ReadSettingsFile(request.file, FileToOpen(request), in ? *in : platform::StandardInput());
  if (!read.text) return Refuse(err, read);
  const std::string& text = *read.text;
  return Apply(reader, ParseSettingsText(text, request.file == "-" ? "<stdin>" : request.file),
               request, out, err);
}

int Set(ReaderSettings& reader, const SettingsRequest& request, std::ostream& out,
        std::ostream& err) {
  ParsedText all;
  all.file = kSetOrigin;
  int number = 0;
  for (const std::string& item : request.items) {
    ParsedText one = ParseAssignment(item, {kSetOrigin, ++number});
    all.assignments.insert(all.assignments.end(), one.assignments.begin(), one.assignments.end());
    all.errors.insert(all.errors.end(), one.errors.begin(), one.errors.end());
  }
  return Apply(reader, all, request, out, err);
}

}  // namespace

std::string ExportText(ReaderSettings& reader, const std::string& version) {
  std::error_code ec;
  const std::filesystem::path source = std::filesystem::absolute(reader.TargetName(), ec);
  std::string text = "# Settings of " +
                     areas::VisibleText(ec ? reader.TargetName() : source.string()) +
                     ", exported by vxqinst " + version +
                     ".\n"
                     "# One \"name = value\" a line; a line starting with # is a comment.\n"
                     "# A name is its section and the label its screen shows; the monochrome\n"
                     "# set's colours carry the suffix -mono. Blinking and the custom palette\n"
                     "# are options.use-highlighted-background and options.use-custom-pallet.\n"
                     "# Texts stand in double quotes with \\\", \\\\ and \\xHH (a byte of the\n"
                     "# reader's code page); keys read as the key editor shows them, empty\n"
                     "# for none, \\xHH for any byte.\n";
  std::optional<Section> heading;  // the settings come section by section
  for (const Setting& s : AllSettings()) {
    const SectionRow& row = SectionOf(s.section);
    if (row.present && !(reader.*row.present)()) continue;
    if (heading != s.section) text += "\n# === " + std::string(row.heading) + " ===\n";
    heading = s.section;
    const Value v = reader.Get(s);
    text += "\n# " + areas::VisibleText(SettingComment(s));
    if (s.kind == Kind::kAttribute) text += ": " + AttributeColours(static_cast<uint8_t>(v.number));
    // An empty value leaves no blank at the end of its line.
    const std::string value = FormatValue(s, v);
    text += "\n" + std::string(s.name) + (value.empty() ? " =" : " = " + value) + "\n";
  }
  return text;
}

int RunSettingsCommand(const SettingsRequest& request, std::ostream& out, std::ostream& err,
                       std::istream* in) {
  // The names come from the program's own tables: no reader is looked for.
  if (request.action == SettingsAction::kList)
    return ListSettings(request.items.empty() ? "" : request.items.front(), out, err);
  // An export or a get only reads, so it works on a reader the user may not write.
  const bool reads_only =
      request.action == SettingsAction::kExport || request.action == SettingsAction::kGet ||
      request.action == SettingsAction::kDescribe || request.action == SettingsAction::kCheck;
  ReaderSettings reader(request.own_directory,
                        reads_only ? platform::OpenMode::kRead : platform::OpenMode::kReadWrite);
  switch (request.action) {
    case SettingsAction::kExport:
      return Export(reader, request, out, err);
    case SettingsAction::kGet:
      return GetSettings(reader, request.items, out, err);
    case SettingsAction::kDescribe:
      return DescribeSetting(reader, request.items.front(), out, err);
    case SettingsAction::kList:
      break;
    case SettingsAction::kImport:
      return Import(reader, request, out, err, in);
    case SettingsAction::kSet:
      return Set(reader, request, out, err);
    case SettingsAction::kLoad:
      return LoadConfigIntoTarget(reader, err);
    case SettingsAction::kStore:
      return StoreTargetIntoConfig(reader, err);
    case SettingsAction::kCheck:
      return CheckReader(reader, out, err);
  }
  return 1;
}

}  // namespace vxq::cli
