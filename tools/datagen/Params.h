// Options of one manifest line, written key=value, with typed getters and defaults.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Params {
 public:
  void set(const std::string& key, const std::string& value) { values_[key] = value; }
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  std::string str(const std::string& key, const std::string& fallback = "") const;
  double num(const std::string& key, double fallback = 0) const;
  // "a:b" gives {a, b}; a single number gives {a, a}.
  std::pair<double, double> range(const std::string& key, double fallback) const;
  // Numbers separated by commas.
  std::vector<double> list(const std::string& key) const;
  // "#rrggbb" or "#rrggbbaa" as 0xAARRGGBB.
  uint32_t colour(const std::string& key, uint32_t fallback) const;

 private:
  std::map<std::string, std::string> values_;
};

// Splits text at a separator, keeping empty fields.
std::vector<std::string> split(const std::string& text, char separator);
uint32_t parseColour(const std::string& text);
// Cuts a comment: "#" at the start of a line or after a blank ("=#80ff00" is a colour, "F#4" a note).
void stripComment(std::string& line);
