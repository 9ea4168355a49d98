/*
 * Parses INI bytes into one flat map when the object is constructed, whether they came from a file
 * or from memory. The parser walks the text once, carrying the current section along, and the
 * lookups rebuild the same joined key to search the map. Numbers stay as text until they are asked
 * for.
 */
#include "engine/core/MemoryIniFile.h"

#include <cmath>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// As the old compilers truncated: a value outside the 32-bit range (or not a number) gives INT32_MIN.
int32_t truncateToInt32(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also takes this
  // branch. The bounds are open: -2147483648.9 passes and truncates to -2147483648.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

MemoryIniFile::MemoryIniFile(const std::string& fileName) : MemoryFile(fileName) {
  parse();
}

MemoryIniFile::MemoryIniFile(const std::vector<uint8_t>& bytes) : MemoryFile(bytes) {
  parse();
}

MemoryIniFile::~MemoryIniFile() = default;

void MemoryIniFile::parse() {
  std::string section;
  const char* text = reinterpret_cast<const char*>(pData.get());
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    if (end < size) ++end;  // the line feed belongs to the line
    size_t first = pos, last = end;
    pos = end;
    while (last > first && isBlank(text[last - 1])) --last;
    while (first < last && isBlank(text[first])) ++first;
    if (first == last) continue;

    std::string line(text + first, last - first);
    size_t equals = line.find('=');
    if (equals != std::string::npos) {
      // Only the first "=" splits: under section "s", "a=b=c" stores "b=c" at "s.a". A repeated
      // key overwrites the earlier value.
      values[makeKey(section, line.substr(0, equals))] = line.substr(equals + 1);
    } else {
      // "[skin]" has 6 characters, so the 4 from index 1 give "skin"; a single-character line
      // gives an empty section name.
      section = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
      ++sectionCount;
    }
  }
}

std::string MemoryIniFile::makeKey(const std::string& section, const std::string& key) {
  return section + "." + key;
}

bool MemoryIniFile::hasKey(const std::string& section, const std::string& key) const {
  return values.count(makeKey(section, key)) != 0;
}

const std::string& MemoryIniFile::getString(const std::string& section, const std::string& key) const {
  auto it = values.find(makeKey(section, key));
  if (it == values.end())
    KIV_ERROR("Key '%s' could not be found in section '%s'.", key.c_str(), section.c_str());
  return it->second;
}

int32_t MemoryIniFile::getInt(const std::string& section, const std::string& key) const {
  return truncateToInt32(stringToDouble(getString(section, key)));
}
