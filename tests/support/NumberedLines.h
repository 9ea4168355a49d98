// Lines "line 1", "line 2"... for the tests of how many lines of a web host's reply are shown.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The same as a reply's body, each line ended by the break given.
inline std::string numberedReply(int count, const std::string& lineBreak) {
  std::string body;
  for (const std::string& line : numberedLines(count)) body += line + lineBreak;
  return body;
}
