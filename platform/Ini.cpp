#include "platform/Ini.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "platform/Fs.h"

namespace plat::ini {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The lines of the file; none when it is missing. `readable` is false when it exists but cannot be read.
std::vector<std::string> readLines(const std::string& path, bool* readable = nullptr) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;
  if (readable) *readable = true;
  if (!fs::readWholeFile(path, &bytes)) {
    if (readable) *readable = !fs::exists(path);
    return lines;
  }
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The section name of a "[name]" line, or false for any other line.
bool sectionOf(const std::string& line, std::string* name) {
  std::string t = trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  *name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// The key of a "key=value" line, or false for blanks, comments and lines without "=".
bool keyOf(const std::string& line, std::string* key, std::string* value) {
  std::string t = trim(line);
  if (t.empty() || t[0] == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = trim(t.substr(0, eq));
  if (value) *value = trim(t.substr(eq + 1));
  return true;
}

bool sameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Index of the line of the first matching key of the first matching section; -1 when absent.
// `sectionLine` is set to the section's header line (-1 when the section is absent).
int findKey(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
            int* sectionLine, int* sectionEnd, std::string* value) {
  *sectionLine = -1;
  *sectionEnd = -1;
  bool inSection = false;
  int found = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k;
    if (sectionOf(lines[i], &name)) {
      if (inSection) break;
      if (*sectionLine < 0 && sameName(name, section)) {
        inSection = true;
        *sectionLine = static_cast<int>(i);
        *sectionEnd = static_cast<int>(i) + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (!trim(lines[i]).empty()) *sectionEnd = static_cast<int>(i) + 1;
    if (found < 0 && keyOf(lines[i], &k, value) && sameName(k, key)) found = static_cast<int>(i);
  }
  return found;
}

}  // namespace

std::string getString(const std::string& section, const std::string& key, const std::string& def,
                      size_t maxChars, const std::string& path) {
  std::vector<std::string> lines = readLines(path);
  int sectionLine, sectionEnd;
  std::string value;
  std::string result = def;
  if (findKey(lines, section, key, &sectionLine, &sectionEnd, &value) >= 0) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    result = value;
  }
  if (result.size() > maxChars) result.resize(maxChars);
  return result;
}

int getInt(const std::string& section, const std::string& key, int def, const std::string& path) {
  std::string v = getString(section, key, "", 255, path);
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return def;
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;
  }
  // The old reader wrapped to 32 bits rather than failing.
  return static_cast<int>(static_cast<uint32_t>(negative ? -n : n));
}

bool writeString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& path) {
  bool readable;
  std::vector<std::string> lines = readLines(path, &readable);
  if (!readable) return false;  // rewriting it would lose what it holds
  int sectionLine, sectionEnd;
  std::string old;
  int at = findKey(lines, section, key, &sectionLine, &sectionEnd, &old);
  if (at >= 0) {
    std::string k;
    keyOf(lines[at], &k, nullptr);
    std::string line = k + "=" + value;
    if (lines[at] == line) return true;  // unchanged: spare the disk a rewrite
    lines[at] = line;
  } else if (sectionLine >= 0) {
    lines.insert(lines.begin() + sectionEnd, key + "=" + value);
  } else {
    if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.push_back(key + "=" + value);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return fs::writeFileAtomic(path, text.data(), text.size());
}

}  // namespace plat::ini
