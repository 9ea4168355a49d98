// The world-wide score table as an HTML page: one row per entry, best first, every text from an
// upload escaped, so that a name is shown as the characters it holds and never read as markup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/webhost/ScoreTable.h"

class ScorePage {
 public:
  // The rows shown and the number of entries the table holds in all.
  static std::string render(const std::vector<ScoreTable::Row>& rows, int64_t total);
  // The text with &, <, >, " and ' as character references (UTF-8 passes as it is).
  static std::string escape(const std::string& text);
};
