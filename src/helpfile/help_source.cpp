/*
 * Turns help source text into a HelpDocument, a document into the bytes of a help file, and an
 * open help file back into source text. ParseInto gathers the lines of a topic and converts them
 * when the next topic or the end of the source is reached. BuildInto picks one expansion table for
 * all topics, lays out the header, names, index and records, and then appends each packed text
 * while filling in its record. The parser and builder report a refusal through a
 * platform::Refusal, and their public wrappers hand out a result only when nothing was refused.
 * DumpHelpFile mirrors the parser's markup, so a change to one needs the matching change in the
 * other.
 */
#include "helpfile/help_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include "helpfile/help_topic.h"
#include "platform/little_endian.h"
#include "platform/plain_text.h"
#include "platform/text.h"

namespace vxq::helpfile {

namespace {

// The byte of "^xHH" whose "x" stands at *i; *i moves to its last digit.
bool ParseHexByte(std::string_view line, size_t* i, uint8_t* b) {
  // The bounds are tested before each access, so a line that ends after "^x" or after one digit is
  // refused like a wrong digit. "^x3A" gives 3 * 16 + 10 = 58.
  int hi = *i + 1 < line.size() ? platform::HexDigit(line[*i + 1]) : -1;
  int lo = *i + 2 < line.size() ? platform::HexDigit(line[*i + 2]) : -1;
  // A failure leaves *i and *b as they were.
  if (hi < 0 || lo < 0) return false;
  *b = static_cast<uint8_t>(hi * 16 + lo);
  *i += 2;
  return true;
}

// A topic name is literal text but for "^^" and "^xHH", so that any byte can stand in it.
bool ParseName(std::string_view text, int line_no, std::string* name, platform::Refusal* why) {
  name->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '^') {
      name->push_back(text[i]);
      continue;
    }
    // A caret at the very end yields a zero character here, which matches no markup and is refused
    // below.
    char m = ++i < text.size() ? text[i] : '\0';
    // b starts as a caret, so "^^" needs no step of its own; only "^xHH" overwrites it.
    uint8_t b = '^';
    if (m != '^' && !(m == 'x' && ParseHexByte(text, &i, &b))) {
      *why = {line_no, "a topic name takes only ^^ and ^xHH as markup"};
      return false;
    }
    name->push_back(static_cast<char>(b));
  }
  return true;
}

// Topic numbers are 16 bits wide.
bool ParseTopicNumber(std::string_view s, size_t* pos, uint32_t* value) {
  // Callers go on from *pos after the number, so it must stand on the first digit before the call.
  std::optional<uint64_t> v = platform::ParseDecimal(s, pos, 0xFFFF);
  if (v) *value = static_cast<uint32_t>(*v);
  return v.has_value();
}

// One line of topic text into bytes; tracks whether a cross reference is open.
bool ParseTextLine(std::string_view line, int line_no, std::vector<uint8_t>* out,
                   platform::Refusal* why) {
  // The flag lives for one line only: a reference left open ends with its line, and no closing
  // byte is written for it.
  bool in_xref = false;
  int shown = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c != '^') {
      out->push_back(static_cast<uint8_t>(c));
      ++shown;
    } else {
      if (i + 1 >= line.size()) {
        *why = {line_no, "a caret ends the line (write ^^ for a caret)"};
        return false;
      }
      // From here i stands on the last character used by the markup, since the loop's own ++i
      // moves on to the next one.
      char m = line[++i];
      if (m == '^') {
        out->push_back('^');
        ++shown;
      } else if (m == '1' || m == '2' || m == '3' || m == '5') {
        // The attribute byte is the digit's value, and the same byte serves to switch on and off,
        // so nothing tracks the state here.
        out->push_back(static_cast<uint8_t>(m - '0'));
      } else if (m == 'x') {
        uint8_t b = 0;
        if (!ParseHexByte(line, &i, &b)) {
          *why = {line_no, "^x needs two hexadecimal digits"};
          return false;
        }
        out->push_back(b);
        // The window shows every byte as a glyph but those that mark up the text.
        bool markup = b == help_byte::kEnd || b == help_byte::kCrossReference ||
                      b == help_byte::kPageBreak || b == help_byte::kLineBreak ||
                      help_byte::IsAttribute(b);
        if (!markup) ++shown;
      } else if (m == '[') {
        if (in_xref) {
          *why = {line_no, "a cross reference inside a cross reference"};
          return false;
        }
        // "^[12 Setup^]" becomes the bytes 4, 12, 0, the five letters and 4, and adds 5 to shown.
        // The number and its blank take no room in the window.
        size_t pos = i + 1;
        uint32_t topic = 0;
        if (!ParseTopicNumber(line, &pos, &topic) || pos >= line.size() || line[pos] != ' ') {
          *why = {line_no, "^[ needs a topic number and a blank"};
          return false;
        }
        out->push_back(help_byte::kCrossReference);
        platform::AppendLe16(*out, static_cast<uint16_t>(topic));
        in_xref = true;
        // i now stands on the blank, which the loop skips, so it does not become part of the shown
        // text.
        i = pos;
      } else if (m == ']') {
        if (!in_xref) {
          *why = {line_no, "^] without a cross reference"};
          return false;
        }
        out->push_back(help_byte::kCrossReference);
        in_xref = false;
      } else {
        *why = {line_no, std::string("unknown markup ^") + m};
        return false;
      }
    }
  }
  // The width is checked after the whole line, because the markup makes the source line longer
  // than what the window shows.
  if (shown > kHelpTextWidth) {
    *why = {line_no, "the line shows " + std::to_string(shown) +
                         " characters; the help window holds " + std::to_string(kHelpTextWidth)};
    return false;
  }
  return true;
}

bool ParseInto(std::string_view source, HelpDocument* doc, platform::Refusal* why) {
  // Both lists are emptied first, so a reused document keeps nothing from an earlier parse.
  doc->topics.clear();
  doc->index.clear();
  bool explicit_index = false;
  std::set<uint16_t> seen;
  std::vector<std::string_view> lines;  // of the current topic
  int first_line_no = 0;

  // Converts the gathered lines into the text of the last topic added. It must run before another
  // topic is pushed and once more after the last line, or a topic would lose its text.
  auto finish_topic = [&]() -> bool {
    if (doc->topics.empty()) return true;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    auto& text = doc->topics.back().text;
    for (size_t i = 0; i < lines.size(); ++i) {
      // A page break stands for its whole line and adds no line break after it: the lines "a",
      // "^P", "b" give a, 13, 12, b.
      if (lines[i] == "^P") {
        text.push_back(help_byte::kPageBreak);
        continue;
      }
      if (!ParseTextLine(lines[i], first_line_no + static_cast<int>(i), &text, why)) return false;
      // Line breaks go between lines, so the last line has none.
      if (i + 1 < lines.size()) text.push_back(help_byte::kLineBreak);
    }
    // The header stores the largest text size in 16 bits, so a longer text could not be described.
    if (text.size() > 0xFFFF) {
      *why = {0, "topic " + std::to_string(doc->topics.back().number) + " is too long"};
      return false;
    }
    lines.clear();
    return true;
  };

  int line_no = 0;
  for (std::string_view line : platform::SplitLines(source, platform::CarriageReturns::kDrop)) {
    ++line_no;

    if (line.starts_with(":#")) continue;
    if (line.starts_with(":topic")) {
      // The previous topic is closed before this line is parsed, so its errors are reported first.
      if (!finish_topic()) return false;
      size_t pos = 6;
      uint32_t number = 0;
      // pos moves past the blank before the number is read. In ":topic 12 Setup" it goes from 6 to
      // 7, then to 9 after the digits, and the name starts at 10. A number must be followed by a
      // blank or the end of the line.
      if (pos >= line.size() || line[pos] != ' ' || !ParseTopicNumber(line, &++pos, &number) ||
          number == 0 || (pos < line.size() && line[pos] != ' ')) {
        *why = {line_no, ":topic needs a number from 1 to 65535"};
        return false;
      }
      // The set refuses a second use of a number here and later tells whether the index entries
      // exist.
      if (!seen.insert(static_cast<uint16_t>(number)).second) {
        *why = {line_no, "topic " + std::to_string(number) + " appears twice"};
        return false;
      }
      HelpTopicSource topic;
      topic.number = static_cast<uint16_t>(number);
      if (pos < line.size() && !ParseName(line.substr(pos + 1), line_no, &topic.name, why))
        return false;
      // The limit applies to the decoded name, so "^x41" counts as one character. A longer one
      // would not fit the seven length bits that HelpFile::Name reads.
      if (topic.name.size() > 127) {
        *why = {line_no, "a topic name holds at most 127 characters"};
        return false;
      }
      doc->topics.push_back(std::move(topic));
      first_line_no = line_no + 1;
      continue;
    }
    if (line.starts_with(":index")) {
      // Even an :index line without numbers counts as explicit and leaves the index empty.
      explicit_index = true;
      size_t pos = 6;
      while (pos < line.size()) {
        if (line[pos] == ' ') {
          ++pos;
          continue;
        }
        uint32_t number = 0;
        if (!ParseTopicNumber(line, &pos, &number)) {
          *why = {line_no, ":index takes topic numbers"};
          return false;
        }
        doc->index.push_back(static_cast<uint16_t>(number));
      }
      continue;
    }
    if (line.starts_with(":")) {
      *why = {line_no, "unknown directive (write ^x3A for a leading colon)"};
      return false;
    }
    if (doc->topics.empty()) {
      // Empty lines may stand before the first topic; any other text there has no topic to go to.
      if (line.empty()) continue;
      *why = {line_no, "text before the first :topic"};
      return false;
    }
    lines.push_back(line);
  }
  if (!finish_topic()) return false;

  if (!explicit_index)
    for (const auto& t : doc->topics)
      if (!t.name.empty()) doc->index.push_back(t.number);
  // The check waits until the end because an :index line may name topics that come later in the
  // source. Separators are exempt.
  for (uint16_t t : doc->index) {
    if (t != 0 && !seen.count(t)) {
      *why = {0, "the index names topic " + std::to_string(t) + ", which does not exist"};
      return false;
    }
  }
  return true;
}

}  // namespace

HelpSourceParse ParseHelpSource(std::string_view source) {
  HelpSourceParse result;
  HelpDocument doc;
  // The document is built aside and moved in only on success, so a refused source never shows a
  // half-filled one.
  if (ParseInto(source, &doc, &result)) result.doc = std::move(doc);
  return result;
}

ExpansionTable ChooseExpansionTable(const HelpDocument& doc) {
  std::array<uint64_t, 256> count{};
  for (const auto& t : doc.topics)
    for (uint8_t b : t.text) ++count[b];
  std::array<int, 256> order{};
  for (int i = 0; i < 256; ++i) order[static_cast<size_t>(i)] = i;
  // order starts in ascending order and the sort is stable, which is what puts the lower code
  // first on a tie. For "banana" the table begins with a, n, b.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)];
  });
  ExpansionTable table{};
  // Entry 15 is left alone, since code 15 is the escape and is never looked up.
  for (size_t i = 0; i < 15; ++i)
    if (count[static_cast<size_t>(order[i])] > 0) table[i] = static_cast<uint8_t>(order[i]);
  return table;
}

std::vector<uint8_t> PackText(std::span<const uint8_t> text, const ExpansionTable& table) {
  std::vector<uint8_t> codes;
  codes.reserve(text.size() * 2);
  for (uint8_t b : text) {
    // With a, n, b in the table "banana" gives the codes 2, 0, 1, 0, 1, 0 and packs to 02 01 01. A
    // byte outside the table costs three codes instead of one.
    auto it = std::find(table.begin(), table.begin() + 15, b);
    if (it != table.begin() + 15) {
      codes.push_back(static_cast<uint8_t>(it - table.begin()));
    } else {
      codes.push_back(15);
      codes.push_back(b & 0x0F);
      codes.push_back(static_cast<uint8_t>(b >> 4));
    }
  }
  // The padding must be the escape: any lower code would expand to an extra byte at the end of the
  // text.
  if (codes.size() % 2) codes.push_back(15);
  std::vector<uint8_t> packed(codes.size() / 2);
  for (size_t i = 0; i < packed.size(); ++i)
    packed[i] = static_cast<uint8_t>(codes[2 * i] | (codes[2 * i + 1] << 4));
  return packed;
}

namespace {

bool BuildInto(const HelpDocument& doc, std::vector<uint8_t>* out, platform::Refusal* why) {
  std::vector<const HelpTopicSource*> by_number;
  size_t topics = 0;
  // The highest number sets the size of the tables, so topics 1 and 5 alone still take five
  // offsets and five records.
  for (const auto& t : doc.topics) topics = std::max<size_t>(topics, t.number);
  by_number.assign(topics, nullptr);
  // Slot n - 1 holds topic n, so numbers must start at 1, as the parser ensures. The pointers
  // refer into doc.
  for (const auto& t : doc.topics) by_number[t.number - 1u] = &t;

  ExpansionTable table = ChooseExpansionTable(doc);
  std::vector<uint8_t> names;
  std::vector<uint16_t> name_offsets(topics, kNoName);
  size_t buffer = 0, widest = 0;
  for (size_t i = 0; i < topics; ++i) {
    const HelpTopicSource* t = by_number[i];
    if (!t) continue;
    buffer = std::max(buffer, t->text.size());
    if (t->name.empty()) continue;
    // An offset must stay below FFFFh, because that value is kNoName and would make the topic
    // nameless.
    if (names.size() > 0xFFFE) {
      *why = {0, "the topic names do not fit the name area"};
      return false;
    }
    name_offsets[i] = static_cast<uint16_t>(names.size());
    // The length and then the characters are stored inverted, so a five-letter name starts with
    // FAh; HelpFile::Name undoes this.
    names.push_back(static_cast<uint8_t>(~t->name.size()));
    for (char c : t->name) names.push_back(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
    widest = std::max(widest, t->name.size());
  }
  // The last name may still push the area past 16 bits after its offset was accepted, so the total
  // is checked again before it is stored.
  if (names.size() > 0xFFFF || doc.index.size() > 0xFFFF || buffer > 0xFFFF) {
    *why = {0, "the help text does not fit the format"};
    return false;
  }

  std::vector<uint8_t> b(kHelpHeaderSize, 0);
  b[0] = 'O', b[1] = 'P', b[2] = 'H', b[3] = '1';
  platform::StoreLe16(b, 4, static_cast<uint16_t>(topics));
  platform::StoreLe16(b, 6, static_cast<uint16_t>(buffer));
  platform::StoreLe16(b, 8, static_cast<uint16_t>(doc.index.size()));
  platform::StoreLe16(b, 10, static_cast<uint16_t>(names.size()));
  b[13] = static_cast<uint8_t>(widest);
  b[14] = kHelpWindowRows;
  std::copy(table.begin(), table.end(), b.begin() + 18);
  for (uint16_t off : name_offsets) platform::AppendLe16(b, off);
  b.insert(b.end(), names.begin(), names.end());
  for (uint16_t t : doc.index) platform::AppendLe16(b, t);

  size_t records = b.size();
  // The records are reserved first because a text's position is known only when it is appended
  // behind them. The fill of FFh bytes is what leaves a skipped topic marked absent.
  b.resize(records + 6 * topics, 0xFF);
  for (size_t i = 0; i < topics; ++i) {
    const HelpTopicSource* t = by_number[i];
    if (!t) continue;  // FFFFh/FFFFh marks it absent
    std::vector<uint8_t> packed = PackText(t->text, table);
    // Literals can make packed text larger than its source: 65535 bytes may take up to 98303. The
    // position limit keeps it from equalling kAbsentTopic.
    if (packed.size() > 0xFFFF || b.size() > 0xFFFFFFFEu) {
      *why = {0, "topic " + std::to_string(t->number) + " is too long"};
      return false;
    }
    uint32_t pos = static_cast<uint32_t>(b.size());
    size_t r = records + 6 * i;
    platform::StoreLe32(b, r, pos);
    platform::StoreLe16(b, r + 4, static_cast<uint16_t>(packed.size()));
    b.insert(b.end(), packed.begin(), packed.end());
  }
  *out = std::move(b);
  return true;
}

}  // namespace

HelpFileBuild BuildIndexedHelpFile(const HelpDocument& doc) {
  HelpFileBuild result;
  std::vector<uint8_t> bytes;
  if (BuildInto(doc, &bytes, &result)) result.bytes = std::move(bytes);
  return result;
}

std::string DumpHelpFile(HelpFile& file) {
  std::string out;
  auto hex = [&](uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "^x%02X", b);
    out += buf;
  };
  for (int t = 1; t <= file.HighestTopic(); ++t) {
    auto text = file.TopicText(t);
    // Topics that are absent or whose text cannot be read are left out of the output.
    if (!text) continue;
    out += ":topic " + std::to_string(t);
    std::string name = file.Name(t);
    if (!name.empty()) out += " ";
    for (char c : name) {
      auto b = static_cast<uint8_t>(c);
      if (b == '^')
        out += "^^";
      else if (b < 32 || b >= 127)
        hex(b);
      else
        out += c;
    }
    out += "\n";
    // These two follow the parser's state: whether the next byte begins a source line, and whether
    // byte 4 would open or close a reference.
    bool line_start = true, in_xref = false;
    const auto& x = *text;
    for (size_t i = 0; i < x.size(); ++i) {
      uint8_t b = x[i];
      bool was_start = line_start;
      line_start = false;
      if (b == help_byte::kLineBreak) {
        in_xref = false;
        if (i + 1 == x.size()) {
          hex(b);  // a line break ending the topic would read as a dropped empty line
        } else {
          out += "\n";
          line_start = true;
        }
      } else if (b == help_byte::kPageBreak && was_start) {
        // Only a page break at the start of a line can be written as ^P, which must stand alone;
        // elsewhere the byte falls through to ^x0C.
        out += "^P\n";
        line_start = true;
      } else if (b == help_byte::kCrossReference && in_xref) {
        out += "^]";
        in_xref = false;
      } else if (b == help_byte::kCrossReference && x.size() - i >= 3) {
        // This branch needs both bytes of the topic number; a byte 4 too close to the end is
        // written as ^x04 instead.
        out += "^[" + std::to_string(platform::LoadLe16(x, i + 1)) + " ";
        i += 2;
        in_xref = true;
      } else if (help_byte::IsAttribute(b)) {
        out += "^";
        out += static_cast<char>('0' + b);
      } else if (b == '^') {
        out += "^^";
      } else if (b < 32 || b >= 127 || (b == ':' && was_start)) {
        // A colon at the start of a line would be read as a directive, so it is written as ^x3A.
        hex(b);
      } else {
        out += static_cast<char>(b);
      }
    }
    // The first newline ends the last text line; the empty line after it is dropped again when
    // parsed.
    out += "\n\n";
  }
  // Written even when the index is empty, since without this line the parser would list the named
  // topics by itself.
  out += ":index";
  for (uint16_t t : file.Index()) out += " " + std::to_string(t);
  out += "\n";
  return out;
}

}  // namespace vxq::helpfile
