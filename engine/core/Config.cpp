/*
 * Reads and writes single keys of one ini file through plat::ini, asking for the path again on
 * every call. The read functions weigh the stored value against the default, write the outcome
 * back and return it, so even a read touches the file. Every write goes through writeText, which
 * tells the Logger when a save fails. The number parser at the end serves readReal and
 * stringToDouble.
 */
#include "engine/core/Config.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/DataPath.h"
#include "engine/core/Logger.h"
#include "platform/Ini.h"

namespace Config {

namespace {
constexpr size_t kMaxText = 255;
}

std::string path() {
  return getDataPath() + "VQ4Yorn.cfg";
}

std::string getText(const std::string& section, const std::string& key, const std::string& def) {
  return plat::ini::getString(section, key, def, kMaxText, path());
}

bool readBool(const std::string& section, const std::string& key, bool def) {
  // With an empty default, a missing key and an empty one look alike. Only the first letter
  // counts, and case matters: "yes" reads as false and is rewritten as "No".
  std::string text = getText(section, key, "");
  bool value = text.empty() ? def : text[0] == 'Y';
  writeBool(section, key, value);
  return value;
}

int readInt(const std::string& section, const std::string& key, int def) {
  int value = plat::ini::getInt(section, key, def, path());
  writeInt(section, key, value);
  return value;
}

double readReal(const std::string& section, const std::string& key, double def) {
  double value = def;
  double read;
  std::string text = getText(section, key, "");
  // Text after the number is dropped by the write below: "1.5abc" gives 1.5 and is stored as
  // "1.50000000".
  if (!text.empty() && readsAsDouble(text, &read)) value = read;
  writeReal(section, key, value);
  return value;
}

std::string readText(const std::string& section, const std::string& key, const std::string& def) {
  std::string value = getText(section, key, "");
  if (value.empty()) value = def;
  writeText(section, key, value);
  return value;
}

void writeBool(const std::string& section, const std::string& key, bool value) {
  writeText(section, key, value ? "Yes" : "No");
}

void writeInt(const std::string& section, const std::string& key, int value) {
  writeText(section, key, std::to_string(value));
}

void writeReal(const std::string& section, const std::string& key, double value) {
  // The longest double in this format takes 319 characters: a sign, 309 digits, the point and 8
  // decimals.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.8lf", value);
  writeText(section, key, buf);
}

bool writeText(const std::string& section, const std::string& key, const std::string& value) {
  if (plat::ini::writeString(section, key, value, path())) return true;
  Logger::noteConfigNotSaved();
  return false;
}

}  // namespace Config

// Leaves *value untouched when it returns false. The scan marks the longest decimal prefix and
// strtod sees only that piece, so "0x10" stops after the first digit and reads as 0.
bool readsAsDouble(const std::string& text, double* value) {
  size_t i = 0, n = text.size();
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (i < n && blank(text[i])) ++i;
  size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // A lone sign or point, or a word such as "inf", has no digits and is refused here.
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
    // The exponent counts only with a digit behind it; "2e+" therefore reads as 2.
    if (e < n && text[e] >= '0' && text[e] <= '9') {
      while (e < n && text[e] >= '0' && text[e] <= '9') ++e;
      i = e;
    }
  }
  *value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
  return true;
}

double stringToDouble(const std::string& text) {
  double v = 0;
  return readsAsDouble(text, &v) ? v : 0.0;
}
