// The text of HTTP header values, as the request's headers and a form's part headers are read.
#pragma once

#include <string>

namespace header_text {

// Without the blanks (spaces and tabs) around it.
inline std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace header_text
