/*
 * Turns a setting's value into text and text back into a value, choosing the notation by the
 * setting's kind. FormatValue and ParseValue switch on that kind; texts go through QuoteText and
 * UnquoteText, key sequences through KeyValueText and ParseKeyValue, and each pair has to change
 * together so that written text reads back to the same bytes. No state is kept between calls.
 * ParseValue judges whether the text can be read; a setting's own limits (min, max, chars) are
 * checked later, in ApplyAssignments.
 */
#include "cli/setting_values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "colours/screen_record.h"
#include "keyboard/command_names.h"
#include "platform/text.h"

namespace vxq::cli {

namespace {

// The buffer holds exactly four characters and the terminating zero: byte 27 gives \x1B.
std::string Hex(uint8_t b) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  return buf;
}

// \xHH at text[i]; -1 when there is none.
int EscapedByte(std::string_view text, size_t i) {
  // The length test comes first so that both digits may be indexed below. \x1B gives 1 * 16 + 11 =
  // 27.
  if (i + 4 > text.size() || text.compare(i, 2, "\\x") != 0) return -1;
  int hi = platform::HexDigit(text[i + 2]), lo = platform::HexDigit(text[i + 3]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// The whole text must be one decimal number, with a minus sign allowed: "-5" and "007" are read,
// "12a" and "+5" are not.
std::optional<int64_t> Decimal(std::string_view text) {
  // Eleven characters, a sign and ten digits for instance, stay far inside int64_t, so the number
  // cannot overflow.
  if (text.empty() || text.size() > 11) return std::nullopt;
  int64_t v = 0;
  const char* first = text.data();
  if (*first == '+') return std::nullopt;
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use and still reports success, so the end
  // has to be compared too.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The scan code a bracketed key name stands for; -1 when the name is not one, or names
// more than one scan code (as "?" does).
int ScanOfKeyName(std::string_view name) {
  // The search goes on after a match to catch a second one. KeyValueText relies on the -1 for a
  // shared name: it then writes the key as \xHH bytes, which read back without doubt.
  int found = -1;
  for (int scan = 0; scan < 256; ++scan) {
    if (keyboard::KeyName(static_cast<uint8_t>(scan)) != name) continue;
    if (found >= 0) return -1;
    found = scan;
  }
  return found;
}

// The bytes of one <...> token; nullopt for a name the key editor never shows.
std::optional<std::string> BracketBytes(std::string_view name) {
  // The fixed names are tried before the scan codes. They stand for one byte, while a key found by
  // scan code becomes two: a zero, then the code.
  if (name == "Esc") return std::string(1, '\x1B');
  if (name == "Null") return std::string(1, '\0');
  if (name == "CtrlBks") return std::string(1, '\x7F');
  if (name.size() == 5 && name.substr(0, 4) == "Ctrl") {
    const char c = name[4];
    // The control byte is the character less 64: CtrlA is 1, CtrlZ 26, Ctrl_ 31. "[" is left out
    // because byte 27 is written <Esc>.
    if ((c >= 'A' && c <= 'Z') || (c >= '\\' && c <= '_'))
      return std::string(1, static_cast<char>(c - 64));
  }
  const int scan = ScanOfKeyName(name);
  if (scan < 0) return std::nullopt;
  return std::string{'\0', static_cast<char>(scan)};
}

// A key name as people write it, folded for comparing: lower case, without the joiners of
// "Ctrl-W" and "Ctrl+Left", the long words of "PageDown" in the key editor's short ones.
std::string FoldedKeyName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '+' || c == '_' || c == ' ') continue;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  // The order matters: "pagedown" must come before "down", or it would turn into "pagedn" and
  // match nothing.
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"control", "ctrl"}, {"pageup", "pgup"}, {"pagedown", "pgdn"}, {"pgdown", "pgdn"},
      {"left", "lft"},     {"right", "rgt"},   {"down", "dn"},       {"insert", "ins"},
      {"delete", "del"},   {"escape", "esc"},  {"backspace", "bks"},
  };
  // Each replacement is shorter than its word, so the inner loop ends. "Ctrl-PageDown" arrives
  // here as "ctrlpagedown" and leaves as "ctrlpgdn".
  for (const auto& [word, shown] : kWords)
    for (size_t at = folded.find(word); at != std::string::npos; at = folded.find(word, at))
      folded.replace(at, word.size(), shown);
  return folded;
}

// The key editor's way to write a key typed under another name, "" when there is none.
std::string KeyNameMeant(std::string_view typed) {
  const std::string folded = FoldedKeyName(typed);
  // Keys that are control characters to the reader, and the blank, which has no name.
  static constexpr std::pair<std::string_view, std::string_view> kPlain[] = {
      {"enter", "<CtrlM>"}, {"return", "<CtrlM>"}, {"tab", "<CtrlI>"},
      {"bks", "<CtrlH>"},   {"space", "\\x20"},
  };
  // These names are compared after folding, which is why "Backspace" is listed as "bks".
  for (const auto& [name, shown] : kPlain)
    if (folded == name) return std::string(shown);
  std::vector<std::string> names = {"Esc", "Null", "CtrlBks"};
  // The range takes in "[" too; the resulting "Ctrl[" is dropped below, since BracketBytes refuses
  // it.
  for (char c = 'A'; c <= '_'; ++c) names.push_back(std::string("Ctrl") + c);
  // A name is offered only if it leads back to this very scan code, so a shared name is never
  // suggested. The nested search is costly, but runs only once a key name has been refused.
  for (int scan = 0; scan < 256; ++scan)
    if (ScanOfKeyName(keyboard::KeyName(static_cast<uint8_t>(scan))) == scan)
      names.emplace_back(keyboard::KeyName(static_cast<uint8_t>(scan)));
  // Both sides are folded, so "ctrl+w" finds "CtrlW" and yields <CtrlW>. The BracketBytes test
  // keeps the suggestion to names that ParseKeyValue accepts.
  for (const std::string& name : names)
    if (FoldedKeyName(name) == folded && BracketBytes(name)) return "<" + name + ">";
  return {};
}

// Each word of the text, lower case, split at blanks.
std::vector<std::string> LowerWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // The added blank makes the loop store the last word; several blanks in a row add no empty
  // words.
  for (char c : std::string(text) + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
  }
  return words;
}

// A palette register's number from its name in the words [first, last): "Intense White",
// or "white" for the normal one.
std::optional<int> ColourOfWords(const std::vector<std::string>& words, size_t first, size_t last) {
  for (int r = 0; r < static_cast<int>(colours::kPaletteRegisters); ++r) {
    const std::vector<std::string> name = LowerWords(colours::kColourNames[static_cast<size_t>(r)]);
    const std::vector<std::string> given(words.begin() + static_cast<std::ptrdiff_t>(first),
                                         words.begin() + static_cast<std::ptrdiff_t>(last));
    if (given == name) return r;
    // A single word can stand for one of the first eight registers by the last word of its name.
    // The upper eight need their full name, which keeps "white" from being ambiguous.
    if (r < 8 && given.size() == 1 && given[0] == name.back()) return r;
  }
  return std::nullopt;
}

ParsedValue Refused(std::string_view text, ParsedValue p) {
  // A result without an error passes through unchanged. A raw number carries both a value and an
  // error, so it counts as readable and gets no hint about comments.
  if (!p.error.empty()) p.error = RefusalSentence(text, p.error, !p.value);
  return p;
}

}  // namespace

std::string RefusalSentence(std::string_view text, const std::string& reason, bool unreadable) {
  std::string sentence = "value '" + std::string(text) + "' refused: " + reason;
  if (unreadable && text.find('#') != std::string_view::npos)
    sentence += "; a comment stands on a line of its own, starting with #";
  return sentence;
}

std::optional<int> ParseAttribute(std::string_view text) {
  // Exactly two digits are required: "0x1F" is 31, while "0x1" falls through and fails the other
  // two forms as well.
  if (text.size() == 4 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) {
    const int hi = platform::HexDigit(text[2]), lo = platform::HexDigit(text[3]);
    if (hi >= 0 && lo >= 0) return hi * 16 + lo;
    return std::nullopt;
  }
  if (std::optional<int64_t> n = Decimal(text)) {
    if (*n >= 0 && *n <= 255) return static_cast<int>(*n);
    return std::nullopt;
  }
  const std::vector<std::string> words = LowerWords(text);
  // The first "on" divides the colours; with nothing on either side of it, no register matches and
  // the text is refused.
  const auto on = std::find(words.begin(), words.end(), "on");
  if (on == words.end()) return std::nullopt;
  const auto split = static_cast<size_t>(on - words.begin());
  std::optional<int> fg = ColourOfWords(words, 0, split);
  std::optional<int> bg = ColourOfWords(words, split + 1, words.size());
  if (!fg || !bg) return std::nullopt;
  // The background takes the high four bits and the foreground the low four, as AttributeColours
  // splits them: 7 on 1 gives 1 * 16 + 7 = 23, or 0x17.
  return *bg * 16 + *fg;
}

std::string QuoteText(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    // Where char is signed, a byte above 127 would be negative and pass for a control byte, so the
    // comparison needs the unsigned value.
    const auto b = static_cast<uint8_t>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b > 0x7E) {
      out += Hex(b);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::optional<std::string> UnquoteText(std::string_view text, std::string& error) {
  // The size test refuses a lone quote, which would otherwise serve as both the opening and the
  // closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    error = "a text must stand in double quotes";
    return std::nullopt;
  }
  std::string out;
  const std::string_view body = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    char ch = body[i];
    if (ch == '"') {
      error = "a double quote inside a text is written \\\"";
      return std::nullopt;
    }
    if (static_cast<uint8_t>(ch) < 0x20 || static_cast<uint8_t>(ch) > 0x7E) {
      error =
          "a control byte or a byte outside ASCII in a text is written \\xHH, the byte "
          "in the reader's code page";
      return std::nullopt;
    }
    if (ch != '\\') {
      out += ch;
      continue;
    }
    if (i + 1 < body.size() && (body[i + 1] == '"' || body[i + 1] == '\\')) {
      out += body[++i];
      continue;
    }
    // A backslash just before the closing quote also ends here: the body holds nothing after it,
    // so it is refused.
    const int b = EscapedByte(body, i);
    if (b < 0) {
      error = "a backslash in a text starts \\\", \\\\ or \\x and two hexadecimal digits";
      return std::nullopt;
    }
    out += static_cast<char>(b);
    // With the loop's own step this passes the four characters of \xHH.
    i += 3;
  }
  return out;
}

std::string KeyValueText(std::string_view seq) {
  std::string out;
  for (size_t i = 0; i < seq.size(); ++i) {
    const auto b = static_cast<uint8_t>(seq[i]);
    if (b == 0) {
      // A zero byte starts a two-byte key unless it is the last byte; only then is it <Null>.
      if (i + 1 == seq.size()) {
        out += "<Null>";
        continue;
      }
      const auto scan = static_cast<uint8_t>(seq[i + 1]);
      const std::string_view name = keyboard::KeyName(scan);
      // Bytes 0 and 59 become a bracketed name if that name belongs to scan code 59 alone, and
      // \x00\x3B otherwise. Both forms read back to the same two bytes.
      out += ScanOfKeyName(name) == scan ? "<" + std::string(name) + ">" : Hex(0) + Hex(scan);
      ++i;
    } else if (b == 27) {
      out += "<Esc>";
    } else if (b < 32) {
      // Byte 13 gives <CtrlM>. Byte 27 has to be caught before this test, because BracketBytes
      // does not know "Ctrl[".
      out += std::string("<Ctrl") + static_cast<char>(b + 64) + ">";
    } else if (b == 127) {
      out += "<CtrlBks>";
    } else if (b == '<' || b == '\\' || b == ' ' || b > 127) {
      // These would read back as the start of a name, an escape, or not at all.
      out += Hex(b);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::optional<std::string> ParseKeyValue(std::string_view text, std::string& error) {
  std::string out;
  // The loop has no step of its own: each branch moves i past the whole token it has read.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close == std::string_view::npos) {
        error = "a key name opened with < is not closed with >";
        return std::nullopt;
      }
      const std::string_view name = text.substr(i + 1, close - i - 1);
      std::optional<std::string> bytes = BracketBytes(name);
      if (!bytes) {
        error = "<" + std::string(name) + "> is not a key the key editor shows";
        if (const std::string meant = KeyNameMeant(name); !meant.empty())
          error += "; did you mean " + meant + "?";
        return std::nullopt;
      }
      out += *bytes;
      i = close + 1;
    } else if (text[i] == '\\') {
      const int b = EscapedByte(text, i);
      if (b < 0) {
        error = "a backslash in a key sequence starts \\x and two hexadecimal digits";
        return std::nullopt;
      }
      out += static_cast<char>(b);
      i += 4;
    } else if (static_cast<uint8_t>(text[i]) > 32 && static_cast<uint8_t>(text[i]) < 127) {
      out += text[i++];
    } else {
      error = "a blank or a byte outside ASCII in a key sequence is written \\xHH";
      return std::nullopt;
    }
  }
  // An empty text is no error: it gives an empty sequence, which ChangeValueText shows as (none).
  return out;
}

std::string AttributeColours(uint8_t attr) {
  return std::string(platform::Trim(colours::kColourNames[attr & 0x0F])) + " on " +
         std::string(platform::Trim(colours::kColourNames[attr >> 4]));
}

std::string FormatValue(const Setting& s, const Value& v) {
  switch (s.kind) {
    case Kind::kText:
      return QuoteText(v.bytes);
    case Kind::kKey:
      return KeyValueText(v.bytes);
    case Kind::kYesNo:
      if (v.number == 0 || v.number == 1) return v.number ? "yes" : "no";
      break;
    case Kind::kGroup:
    case Kind::kChoice: {
      // The words are numbered from choices.lo: with lo at 1, the value 3 picks the word at index
      // 2. A number outside the list is written as a plain number at the end.
      const int64_t index = v.number - s.choices.lo;
      if (index >= 0 && index < static_cast<int64_t>(s.choices.texts.size())) {
        std::string word(s.choices.texts[static_cast<size_t>(index)]);
        // The three-way words are lower-case, as yes and no are.
        if (s.kind == Kind::kGroup)
          for (char& c : word) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        return word;
      }
      break;
    }
    case Kind::kAttribute: {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(v.number & 0xFF));
      return buf;
    }
    case Kind::kNumber:
    case Kind::kRegister:
      break;
  }
  // Reached by plain numbers and by yes/no, group and choice values that have no word. ParseValue
  // reads the latter back as raw.
  return std::to_string(v.number);
}

ParsedValue ParseValue(const Setting& s, std::string_view text) {
  ParsedValue p;
  switch (s.kind) {
    case Kind::kText: {
      std::optional<std::string> bytes = UnquoteText(text, p.error);
      if (bytes) p.value = Value{0, *bytes};
      return Refused(text, std::move(p));
    }
    case Kind::kKey: {
      std::optional<std::string> bytes = ParseKeyValue(text, p.error);
      if (bytes) p.value = Value{0, *bytes};
      return Refused(text, std::move(p));
    }
    case Kind::kYesNo:
      // The screen shows Y and N; either spelling, in either case, is the same answer.
      for (std::string_view yes : {"yes", "y"})
        if (EqualsIgnoringCase(text, yes)) p.value = Value{1, {}};
      for (std::string_view no : {"no", "n"})
        if (EqualsIgnoringCase(text, no)) p.value = Value{0, {}};
      if (p.value) return p;
      p.error = "must be yes or no (or y, n)";
      break;
    case Kind::kGroup:
    case Kind::kChoice: {
      for (size_t i = 0; i < s.choices.texts.size(); ++i) {
        if (EqualsIgnoringCase(text, s.choices.texts[i])) {
          // The reverse of FormatValue: the word's index plus choices.lo. Case is ignored, which
          // also lets the lower-cased group words match.
          p.value = Value{s.choices.lo + static_cast<int64_t>(i), {}};
          return p;
        }
      }
      p.error = "must be one of";
      for (size_t i = 0; i < s.choices.texts.size(); ++i)
        p.error += (i == 0 ? " " : ", ") + std::string(s.choices.texts[i]);
      break;
    }
    case Kind::kAttribute:
      // There is no raw form here, since each number from 0 to 255 is already a valid attribute.
      if (std::optional<int> attr = ParseAttribute(text)) {
        p.value = Value{*attr, {}};
      } else {
        p.error =
            "an attribute is written 0x and two hexadecimal digits, a number from 0 to 255, or "
            "as FOREGROUND on BACKGROUND with the palette's colour names (white on blue)";
      }
      return Refused(text, std::move(p));
    case Kind::kNumber:
    case Kind::kRegister:
      // The setting's range is not looked at here; CheckValue compares the number with min and
      // max.
      if (std::optional<int64_t> n = Decimal(text)) {
        p.value = Value{*n, {}};
      } else {
        p.error = "Invalid number";
      }
      return Refused(text, std::move(p));
  }
  // A word was expected; a bare number stands for a byte of a damaged record. The sentence
  // stays for when the number is not what the reader holds.
  if (std::optional<int64_t> n = Decimal(text)) {
    // A "7" for a yes/no setting gives the value 7 with raw set and the error kept.
    // ApplyAssignments skips it if the reader already holds 7 and otherwise reports the error.
    p.value = Value{*n, {}};
    p.raw = true;
  }
  return Refused(text, std::move(p));
}

}  // namespace vxq::cli
