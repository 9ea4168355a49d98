// The world-wide high-score table: the entries of uploaded local tables that carry the verification
// of a game played without cheats, each kept once (an entry is known by its verification text,
// which covers its name, score, level, difficulty and the time it was made), best scores first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Database;
class SavedSettings;

class ScoreTable {
 public:
  struct Row {
    std::string name;  // UTF-8, control characters as spaces
    std::string countryCode, country;
    int64_t score = 0;
    int32_t level = 0;
    int32_t difficulty = 0;
    int64_t played = 0;    // the entry's time (seconds)
    int64_t uploaded = 0;  // when it first arrived (seconds since 1970)
  };

  struct Added {
    int added = 0;       // new in the table
    int known = 0;       // held already
    int unverified = 0;  // without a good verification: the defaults, games with cheats, edited ones
  };

  explicit ScoreTable(Database& database);

  // The entries of an uploaded record (read and checked by the caller), in one transaction.
  Added add(const SavedSettings& record, int64_t now);
  // The best `limit` entries: highest score first, the earlier game first among equal scores.
  std::vector<Row> best(int limit);
  int64_t count();

 private:
  Database& database;
};
