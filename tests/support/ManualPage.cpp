/*
 * Reads the options out of a manual page's roff source and compares them with a service's table of
 * options. manualEntries finds each tagged option and joins the lines below it into one text,
 * using the helpers to resolve escapes, quotes and font macros. manualDisagreement then sets the
 * two lists side by side and returns one line of text for each difference, so an empty result
 * means that they agree.
 */
#include "support/ManualPage.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Roff's escapes that the pages use, as the reader sees them.
std::string unescaped(const std::string& text) {
  static const struct {
    const char* escape;
    const char* shown;
  } kEscapes[] = {{"\\-", "-"}, {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\&", ""}, {"\\e", "\\"}};
  std::string out;
  // A single pass from left to right: "\-\-port" becomes "--port", and what a replacement puts out
  // is not scanned again. An escape that is not in the table stays as written.
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& e : kEscapes) {
      const std::string escape = e.escape;
      if (text.compare(i, escape.size(), escape) == 0) {
        out += e.shown;
        i += escape.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// A macro's arguments, a quoted one whole.
std::vector<std::string> argumentsOf(const std::string& line) {
  std::vector<std::string> args;
  // Skips the macro's name; a line without a blank has no arguments.
  size_t i = line.find(' ');
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string arg;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      // A quoted argument keeps its blanks, so .BI \-\-port " N" gives "--port" and " N". A
      // missing closing quote takes the rest of the line.
      arg = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      size_t end = line.find(' ', i);
      arg = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end;
    }
    args.push_back(unescaped(arg));
  }
  return args;
}

// A line of text as the reader sees it: a font macro's arguments (joined without a blank where the
// fonts alternate, .BR and the like), or the line itself.
std::string shownText(const std::string& line) {
  if (line.empty() || line[0] != '.') return unescaped(line);
  const std::string macro =
      line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1);
  const std::vector<std::string> args = argumentsOf(line);
  std::string joined;
  // Macros of one letter put a blank between their arguments, those of two do not: .BR name (5)
  // shows as "name(5)".
  for (const std::string& a : args) joined += (macro.size() == 1 && !joined.empty() ? " " : "") + a;
  return joined;
}

bool isFontMacro(const std::string& line) {
  // The blank at the end of each prefix keeps ".B " from matching a .BI line, and leaves out a
  // macro without arguments on its line.
  static const char* kFonts[] = {".B ", ".I ", ".BI ", ".IB ", ".BR ", ".RB ", ".IR ", ".RI "};
  for (const char* f : kFonts)
    if (line.rfind(f, 0) == 0) return true;
  return false;
}

// Brings a table text into the page's form: "port to use" becomes "Port to use." with its capital
// and full stop.
std::string sentence(const std::string& text) {
  std::string s = text;
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s + ".";
}

}  // namespace

std::vector<ManualEntry> manualEntries(const std::string& page) {
  // A page that cannot be opened yields no lines and so no entries, which manualDisagreement
  // reports.
  std::ifstream in(std::string(VQ4_SOURCE_DIR) + "/packaging/" + page);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<ManualEntry> entries;
  bool inOptions = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Each section heading switches the search on or off, so tags in other sections are passed
    // over.
    if (line.rfind(".SH ", 0) == 0) inOptions = line == ".SH OPTIONS" || line == ".SH MAINTENANCE";
    if (!inOptions || line != ".TP" || i + 1 >= lines.size() || !isFontMacro(lines[i + 1])) continue;
    // Moves on to the tag's line, so that the text is gathered from the line after it.
    const std::vector<std::string> tag = argumentsOf(lines[++i]);
    if (tag.empty() || tag[0].rfind("--", 0) != 0) continue;
    ManualEntry e{tag[0], tag.size() > 1 ? tag[1] : "", ""};
    // A value written as " N" keeps its blank in the page's source.
    while (!e.value.empty() && e.value[0] == ' ') e.value.erase(0, 1);
    // Looks one line ahead and stops before a macro that is not a font macro, leaving that line,
    // perhaps the next .TP, to the outer loop.
    for (; i + 1 < lines.size() &&
           (lines[i + 1].empty() || lines[i + 1][0] != '.' || isFontMacro(lines[i + 1]));
         ++i) {
      const std::string shown = shownText(lines[i + 1]);
      // Text right after a macro's closes up on it where it starts with punctuation; a macro's own
      // line (an option's name, say) stands apart.
      const bool closes = !isFontMacro(lines[i + 1]) && !shown.empty() &&
                          std::ispunct(static_cast<unsigned char>(shown[0])) && shown[0] != '(';
      // After "--port", the line ", if given" joins as "--port, if given", while one that starts
      // with "(" gets a blank before it.
      e.text += (e.text.empty() || closes ? "" : " ") + shown;
    }
    entries.push_back(e);
  }
  return entries;
}

std::string manualDisagreement(const std::string& page, const std::vector<ServiceOptions::Entry>& table) {
  std::vector<ManualEntry> manual = manualEntries(page);
  // Taken out on the page's side alone, so the table is expected to have no entry for it.
  std::erase_if(manual, [](const ManualEntry& e) { return e.name == "--help"; });
  std::ostringstream out;
  if (manual.empty()) out << page << ": no entries of options\n";
  // Entries are paired by position, so the order must match too: one option missing early in the
  // page shifts all the pairs after it and reports them as well.
  for (size_t i = 0; i < std::max(manual.size(), table.size()); ++i) {
    if (i >= manual.size()) {
      out << table[i].name << ": not in the page\n";
      continue;
    }
    if (i >= table.size()) {
      out << manual[i].name << ": not in the table\n";
      continue;
    }
    const ManualEntry& m = manual[i];
    const ServiceOptions::Entry& t = table[i];
    if (m.name != t.name)
      out << "entry " << i << ": " << m.name << " in the page, " << t.name << " in the table\n";
    if (m.value != t.value)
      out << t.name << ": value \"" << m.value << "\" in the page, \"" << t.value << "\"\n";
    const std::string said = sentence(t.text);
    // The page must begin with the table's sentence and may go on after a blank: "Port to use.
    // Default 80." agrees with "Port to use.", but "Port to use.80" does not.
    if (m.text.compare(0, said.size(), said) != 0 ||
        (m.text.size() > said.size() && m.text[said.size()] != ' '))
      out << t.name << ": the page says \"" << m.text << "\", the table \"" << said << "\"\n";
  }
  return out.str();
}
