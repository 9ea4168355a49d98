// The state file that a copy of the game writes at a pause (game/session/PauseDump), read back.
#pragma once

#include <string>

// The lines of one block ("[server]" or "[client]"); empty when the file has none.
inline std::string blockOf(const std::string& text, const std::string& name) {
  const size_t start = text.find(name + "\n");
  if (start == std::string::npos) return "";
  const size_t from = start + name.size() + 1, end = text.find("\n[", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}
