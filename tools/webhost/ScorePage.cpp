/*
 * Renders the score list as one complete HTML page, with its styles inline. render starts from the
 * fixed head, adds a table row for each score and ends with the total. Cell contents pass through
 * cell, which escapes them, so callers hand it plain text and not markup.
 */
#include "tools/webhost/ScorePage.h"

#include <ctime>

#include "game/frontend/ContextHighScores.h"
#include "game/frontend/Language.h"

namespace {

// The solo menu's names of the difficulties.
const char* const kDifficulties[] = {"Rookie", "Veteran", "Superstar Hero"};

const char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>VQ4Yorn: world-wide scores</title>\n"
    "<style>\n"
    "body { background: #101830; color: #f0f0f0; font-family: sans-serif; margin: 24px; }\n"
    "table { width: 100%; border-collapse: collapse; }\n"
    "th { background: #f0a020; color: #101830; text-align: left; padding: 6px 12px; }\n"
    "td { color: #101830; padding: 6px 12px; }\n"
    "tr.odd td { background: #e0e8f8; }\n"
    "tr.even td { background: #ffffff; }\n"
    "td.number { text-align: right; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>World-wide scores</h1>\n";

// The date is in UTC, whatever the server's time zone; a time that cannot be converted gives an
// empty string.
std::string dateOf(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (gmtime_r(&t, &tm) == nullptr) return "";
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d", &tm));
}

// Digit groups as the Hall of Fame writes them.
std::string grouped(int64_t value) {
  return Language::current().formatInteger(value);
}

std::string cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"number\">" : "<td>") + ScorePage::escape(text) + "</td>";
}

}  // namespace

std::string ScorePage::escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersand of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Rows appear in the order given and are numbered by position, so the caller must sort them, and
// equal scores still get different numbers. The total is the caller's figure and may differ from
// the number of rows.
std::string ScorePage::render(const std::vector<ScoreTable::Row>& rows, int64_t total) {
  std::string page = kHead;
  if (rows.empty()) {
    page += "<p>No scores yet.</p>\n";
  } else {
    page +=
        "<table>\n<tr><th>#</th><th>Name</th><th>Country</th><th>Score</th><th>Level</th>"
        "<th>Difficulty</th><th>Played</th></tr>\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      const ScoreTable::Row& r = rows[i];
      // Guards the array index: 0 to 2 give a name, while a value such as 3 or -1 is shown as its
      // number.
      const bool known = r.difficulty >= 0 && r.difficulty < static_cast<int32_t>(std::size(kDifficulties));
      // Index 0 is the row numbered 1, hence "odd" for even indexes.
      page += i % 2 == 0 ? "<tr class=\"odd\">" : "<tr class=\"even\">";
      page +=
          cell(std::to_string(i + 1), true) + cell(r.name) + cell(r.countryCode + " (" + r.country + ")") +
          cell(grouped(r.score), true) + cell(ContextHighScores::levelText(r.level), true) +
          cell(known ? kDifficulties[r.difficulty] : std::to_string(r.difficulty)) + cell(dateOf(r.played));
      page += "</tr>\n";
    }
    page += "</table>\n";
  }
  page += "<p>" + escape(grouped(total)) + (total == 1 ? " entry" : " entries") + " in all.</p>\n";
  page += "</body>\n</html>\n";
  return page;
}
