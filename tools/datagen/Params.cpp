/*
 * Splits and parses the small texts that options are made of. The getters look a key up and
 * convert its text on each call, so a malformed number throws when it is read, not when it is set.
 * An absent key yields the fallback, or an empty list.
 */
#include "Params.h"

#include <stdexcept>

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // At the last field end is npos, and the huge count makes substr take the rest. Empty text
    // gives one empty field.
    fields.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

void stripComment(std::string& line) {
  for (size_t hash = 0; (hash = line.find('#', hash)) != std::string::npos; ++hash) {
    if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
      line.erase(hash);
      return;
    }
  }
}

uint32_t parseColour(const std::string& text) {
  if (text.size() != 7 && text.size() != 9) throw std::runtime_error("bad colour '" + text + "'");
  uint32_t rgb = std::stoul(text.substr(1, 6), nullptr, 16);
  uint32_t alpha = text.size() == 9 ? std::stoul(text.substr(7, 2), nullptr, 16) : 255;
  // The text has alpha last but the result has it on top: "#ff800040" becomes 0x40FF8000. Six
  // digits mean opaque.
  return alpha << 24 | rgb;
}

std::string Params::str(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

double Params::num(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : std::stod(it->second);
}

std::pair<double, double> Params::range(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {fallback, fallback};
  auto parts = split(it->second, ':');
  double a = std::stod(parts[0]);
  // Text after a second colon is ignored.
  return {a, parts.size() > 1 ? std::stod(parts[1]) : a};
}

std::vector<double> Params::list(const std::string& key) const {
  std::vector<double> numbers;
  auto it = values_.find(key);
  if (it == values_.end()) return numbers;
  for (const auto& field : split(it->second, ',')) numbers.push_back(std::stod(field));
  return numbers;
}

uint32_t Params::colour(const std::string& key, uint32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : parseColour(it->second);
}
