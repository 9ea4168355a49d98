/*
 * Files the entries of uploaded records in a database table and reads the best of them back in
 * order. An upload runs through one transaction: each entry passes verified() and possible(), is
 * inserted unless its verification is held already, and then prune() deletes what the two bounds
 * leave no room for. Only rows that survive the pruning count as added, and more of them than the
 * caller allows means a return without the commit. rowCount is read from the table once, at
 * construction, and moves only after a commit, so it follows the committed rows.
 */
#include "tools/webhost/ScoreTable.h"

#include <algorithm>
#include <cstring>

#include "engine/net/NetHost.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/MenuCountry.h"
#include "platform/Sys.h"
#include "tools/webhost/Database.h"

namespace {

// The sizes are compared first because memcmp reads the full width of the stored verification from
// both sides.
bool verified(const SavedSettings& record, const SavedSettings::HighScoreEntry& e) {
  const std::string expected = ProfileManager::verificationOf(record, e);
  return expected.size() == sizeof e.verification &&
         std::memcmp(expected.data(), e.verification, sizeof e.verification) == 0;
}

std::string nameOf(const SavedSettings::HighScoreEntry& e) {
  // strnlen ends at the field's width, so a name that fills its array without a closing zero is
  // read whole and no further.
  const std::string raw(e.name, strnlen(e.name, sizeof e.name));
  return plat::sys::from1252ToUtf8(NetHost::printable(raw));
}

}  // namespace

// A name of nothing but spaces fails, judged after printable(). The time may lie up to a day
// ahead: with now = 1000000, 1086400 passes and 1086401 does not.
bool ScoreTable::possible(const SavedSettings::HighScoreEntry& e, int64_t now) {
  const std::string name = NetHost::printable(std::string(e.name, strnlen(e.name, sizeof e.name)));
  return e.score >= 0 && e.score <= MAX_SCORE && e.level >= 0 && e.level <= MAX_LEVEL &&
         name.find_first_not_of(' ') != std::string::npos && int64_t{e.time} <= now + CLOCK_SLACK_SECONDS;
}

ScoreTable::ScoreTable(Database& database, Limits limits) : database(database), limits(limits) {
  // The UNIQUE verification is what lets add() insert with OR IGNORE and have a known entry
  // skipped.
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
      "CREATE INDEX IF NOT EXISTS scores_best ON scores (score DESC, played);"
      "CREATE INDEX IF NOT EXISTS scores_of_name ON scores (name, score DESC, played);");
  rowCount = database.number("SELECT COUNT(*) FROM scores");
}

ScoreTable::Added ScoreTable::add(const SavedSettings& record, int64_t now, int allowance) {
  const MenuCountry::Country& country = MenuCountry::at(record.countryIndex);
  Added result;
  std::vector<std::string> names;
  std::vector<int64_t> inserted;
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
    if (!possible(e, now)) {
      ++result.impossible;
      continue;
    }
    const std::string name = nameOf(e);
    insert.reset();
    insert.bind(1, name)
        .bind(2, std::string(country.code))
        .bind(3, std::string(country.name))
        .bind(4, int64_t{e.score})
        .bind(5, int64_t{e.level})
        .bind(6, int64_t{e.difficulty})
        .bind(7, int64_t{e.time})
        .bind(8, now)
        .bind(9, std::string(reinterpret_cast<const char*>(e.verification), sizeof e.verification));
    insert.step();
    // A row skipped by OR IGNORE changes nothing, and lastInsertId() would then still name an
    // earlier row. The same entry twice in one record counts once as known.
    if (database.changes() > 0) {
      inserted.push_back(database.lastInsertId());
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    } else {
      ++result.known;
    }
  }
  const int64_t pruned = prune(names, static_cast<int>(inserted.size()));
  // An entry below the best of its name or the row cap went at once: it is nothing new, and a table
  // sent again would otherwise count it again each time.
  Database::Statement kept(database, "SELECT 1 FROM scores WHERE id = ?1");
  for (const int64_t id : inserted) {
    if (kept.bind(1, id).step()) ++result.added;
    kept.reset();
  }
  if (result.added > allowance) {
    result.overRate = true;
    return result;  // the transaction is undone
  }
  transaction.commit();
  rowCount += static_cast<int64_t>(inserted.size()) - pruned;
  return result;
}

// Needs the transaction of add() and a rowCount that does not hold the new rows yet. With maxRows
// 100000, rowCount 99998, 5 added and 1 removed by name, `over` is 2.
int64_t ScoreTable::prune(const std::vector<std::string>& names, int added) {
  int64_t removed = 0;
  Database::Statement ofName(database,
                             "DELETE FROM scores WHERE id IN (SELECT id FROM scores WHERE name = ?1"
                             " ORDER BY score DESC, played, id LIMIT -1 OFFSET ?2)");
  // Only names that gained a row can have passed their bound. LIMIT -1 sets no limit, so with
  // bestPerName 10 and 12 rows the two after the tenth go.
  for (const std::string& name : names) {
    ofName.reset();
    ofName.bind(1, name).bind(2, int64_t{limits.bestPerName}).step();
    removed += database.changes();
  }
  const int64_t over = rowCount + added - removed - limits.maxRows;
  if (over > 0) {
    // The exact reverse of the order in best(), so what goes is what best() would list last.
    Database::Statement lowest(database,
                               "DELETE FROM scores WHERE id IN (SELECT id FROM scores"
                               " ORDER BY score, played DESC, id DESC LIMIT ?1)");
    lowest.bind(1, over).step();
    removed += database.changes();
  }
  return removed;
}

std::vector<ScoreTable::Row> ScoreTable::best(int limit) {
  Database::Statement query(database,
                            "SELECT name, country_code, country, score, level, difficulty, played, uploaded"
                            " FROM scores ORDER BY score DESC, played, id LIMIT ?1");
  query.bind(1, int64_t{limit});
  std::vector<Row> out;
  while (query.step()) {
    Row& r = out.emplace_back();
    r.name = query.text(0);
    r.countryCode = query.text(1);
    r.country = query.text(2);
    r.score = query.integer(3);
    r.level = static_cast<int32_t>(query.integer(4));
    r.difficulty = static_cast<int32_t>(query.integer(5));
    r.played = query.integer(6);
    r.uploaded = query.integer(7);
  }
  return out;
}
