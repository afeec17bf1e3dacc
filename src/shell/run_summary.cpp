/*
 * Builds the line in two passes: the first sorts each written file into lists of display strings,
 * the second turns each list that is not empty into a sentence. The sentences keep a fixed order
 * (saved, first copies, new, written in place, not saved) and are joined by single blanks. Nothing
 * is kept between calls.
 */
#include "shell/run_summary.h"

#include "areas/visible_text.h"
#include "platform/plain_text.h"

namespace vxq::shell {

namespace {

using platform::Listed;

std::string Shown(const std::string& path) { return areas::VisibleText(path); }

}  // namespace

std::string RunSummary(const std::vector<platform::WriteSession::Written>& written,
                       const std::vector<std::string>& dropped, const std::string& target_name) {
  std::vector<std::string> saved, backups, firsts, created, in_place;
  for (const auto& w : written) {
    std::string item = Shown(w.path);
    if (!w.parts.empty()) {
      // Parts "options" and "colours" turn the item into "path (options, colours)".
      std::string parts;
      for (const std::string& part : w.parts) parts += (parts.empty() ? "" : ", ") + part;
      item += " (" + parts + ")";
    }
    saved.push_back(item);
    if (!w.first_copy.empty()) firsts.push_back(Shown(w.first_copy));
    // A backup is looked at first, so a file that has one is not also called new or written in
    // place. The first copy stands outside this chain and can go with any of its outcomes.
    if (!w.backup.empty())
      backups.push_back(Shown(w.backup));
    else if (w.created)
      created.push_back(Shown(w.path));
    else if (w.in_place)
      in_place.push_back(Shown(w.path));
  }
  std::vector<std::string> sentences;
  if (!saved.empty()) {
    std::string s = "Saved " + Listed(saved);
    if (backups.size() == 1) s += "; the previous file is " + backups.front();
    if (backups.size() > 1) s += "; the previous files are " + Listed(backups);
    sentences.push_back(s + ".");
  }
  if (!firsts.empty())
    sentences.push_back((firsts.size() == 1
                             ? "The file as it was before VXQINST first changed it is kept as "
                             : "The files as they were before VXQINST first changed them are "
                               "kept as ") +
                        Listed(firsts) + ".");
  if (!created.empty())
    sentences.push_back(Listed(created) + (created.size() == 1 ? " is new." : " are new."));
  if (!in_place.empty())
    sentences.push_back(Listed(in_place) + (in_place.size() == 1
                                                ? " was written in place and has no backup."
                                                : " were written in place and have no backup."));
  // Does not depend on saved: when no file was written, this can be the whole line.
  if (!dropped.empty())
    sentences.push_back("The changes to the " + Listed(dropped) + " were not saved to " +
                        Shown(target_name) + ".");
  std::string line;
  for (const std::string& s : sentences) line += (line.empty() ? "" : " ") + s;
  return line;
}

}  // namespace vxq::shell
