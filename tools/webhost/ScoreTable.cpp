#include "tools/webhost/ScoreTable.h"

#include <cstring>

#include "engine/net/NetHost.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/MenuCountry.h"
#include "platform/Sys.h"
#include "tools/webhost/Database.h"

namespace {

bool verified(const SavedSettings& record, const SavedSettings::HighScoreEntry& e) {
  const std::string expected = ProfileManager::verificationOf(record, e);
  return expected.size() == sizeof e.verification &&
         std::memcmp(expected.data(), e.verification, sizeof e.verification) == 0;
}

std::string nameOf(const SavedSettings::HighScoreEntry& e) {
  const std::string raw(e.name, strnlen(e.name, sizeof e.name));
  return plat::sys::from1252ToUtf8(NetHost::printable(raw));
}

}  // namespace

ScoreTable::ScoreTable(Database& database) : database(database) {
  database.execute(
      "CREATE TABLE IF NOT EXISTS scores ("
      " id INTEGER PRIMARY KEY,"
      " name TEXT NOT NULL,"
      " country_code TEXT NOT NULL,"
      " country TEXT NOT NULL,"
      " score INTEGER NOT NULL,"
      " level INTEGER NOT NULL,"
      " difficulty INTEGER NOT NULL,"
      " played INTEGER NOT NULL,"
      " uploaded INTEGER NOT NULL,"
      " verification TEXT NOT NULL UNIQUE);"
      "CREATE INDEX IF NOT EXISTS scores_best ON scores (score DESC, played);");
}

ScoreTable::Added ScoreTable::add(const SavedSettings& record, int64_t now) {
  const MenuCountry::Country& country = MenuCountry::at(record.countryIndex);
  Added result;
  Database::Transaction transaction(database);
  Database::Statement insert(
      database,
      "INSERT OR IGNORE INTO scores (name, country_code, country, score, level, difficulty,"
      " played, uploaded, verification) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  for (const SavedSettings::HighScoreEntry& e : record.highScores) {
    if (!verified(record, e)) {
      ++result.unverified;
      continue;
    }
    insert.reset();
    insert.bind(1, nameOf(e))
        .bind(2, std::string(country.code))
        .bind(3, std::string(country.name))
        .bind(4, int64_t{e.score})
        .bind(5, int64_t{e.level})
        .bind(6, int64_t{e.difficulty})
        .bind(7, int64_t{e.time})
        .bind(8, now)
        .bind(9, std::string(reinterpret_cast<const char*>(e.verification), sizeof e.verification));
    insert.step();
    if (database.changes() > 0)
      ++result.added;
    else
      ++result.known;
  }
  transaction.commit();
  return result;
}

std::vector<ScoreTable::Row> ScoreTable::best(int limit) {
  Database::Statement query(database,
                            "SELECT name, country_code, country, score, level, difficulty, played, uploaded"
                            " FROM scores ORDER BY score DESC, played, id LIMIT ?1");
  query.bind(1, int64_t{limit});
  std::vector<Row> rows;
  while (query.step()) {
    Row& r = rows.emplace_back();
    r.name = query.text(0);
    r.countryCode = query.text(1);
    r.country = query.text(2);
    r.score = query.integer(3);
    r.level = static_cast<int32_t>(query.integer(4));
    r.difficulty = static_cast<int32_t>(query.integer(5));
    r.played = query.integer(6);
    r.uploaded = query.integer(7);
  }
  return rows;
}

int64_t ScoreTable::count() {
  return database.number("SELECT COUNT(*) FROM scores");
}
