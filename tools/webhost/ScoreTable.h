// The world-wide high-score table: the entries of uploaded local tables that carry the verification
// of a game played without cheats and hold what a game can make, each kept once (an entry is known
// by its verification text, which covers its name, score, level, difficulty and the time it was
// made), best scores first. It stays bounded: only the best entries of each name and the best of
// all up to a row cap are kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"

class Database;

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
    int added = 0;          // new in the table, and kept there by its bounds
    int known = 0;          // held already
    int unverified = 0;     // without a good verification: the defaults, games with cheats, edited ones
    int impossible = 0;     // verified, but nothing a game makes
    bool overRate = false;  // more new entries than allowed: nothing was added
  };

  struct Limits {
    int bestPerName = 10;      // entries kept of each name
    int64_t maxRows = 100000;  // entries kept in all
  };

  // A game's score only grows from 0 and is kept as a signed 32-bit count.
  static constexpr int64_t MAX_SCORE = INT32_MAX;
  // The wave after the last: a won game.
  static constexpr int32_t MAX_LEVEL = 121;
  // How far a game's clock may run ahead of the host's.
  static constexpr int64_t CLOCK_SLACK_SECONDS = 24 * 3600;

  // Whether a game can have made the entry by the time it was uploaded.
  static bool possible(const SavedSettings::HighScoreEntry& entry, int64_t now);

  ScoreTable(Database& database, Limits limits);

  // The entries of an uploaded record (read and checked by the caller), in one transaction, at most
  // `allowance` new ones (those the bounds keep): with more, nothing is added (overRate).
  Added add(const SavedSettings& record, int64_t now, int allowance);
  // The best `limit` entries: highest score first, the earlier game first among equal scores.
  std::vector<Row> best(int limit);
  int64_t count() const { return rowCount.load(); }

 private:
  // What went: the entries below the best of their names, then the lowest past the row cap.
  int64_t prune(const std::vector<std::string>& names, int added);

  Database& database;
  Limits limits;
  std::atomic<int64_t> rowCount{0};  // kept here: COUNT(*) reads the whole table
};
