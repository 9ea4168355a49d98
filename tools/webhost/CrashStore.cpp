#include "tools/webhost/CrashStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "platform/Fs.h"
#include "tools/webhost/Database.h"

namespace {

void removeFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) plat::fs::removeFile(path);
}

// What a report's sender counts as: a report kept before senders were noted is one of its own.
const char kSenderOf[] = "CASE WHEN sender = '' THEN '#' || number ELSE sender END";

}  // namespace

const std::vector<CrashStore::Kind>& CrashStore::kinds() {
  static const std::vector<Kind> kKinds = {
      {"crashLog", ".log", true}, {"crashScreenshot", ".jpg", false}, {"crashNetTraffic", ".net", false}};
  return kKinds;
}

std::string CrashStore::suffixOf(const std::string& field) {
  for (const Kind& k : kinds())
    if (field == k.field) return k.suffix;
  return ".bin";
}

CrashStore::CrashStore(Database& database, std::string folderPath, Limits limits)
    : database(database), folder(std::move(folderPath)), limits(limits) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw Error("cannot make the folder " + folder + ": " + std::strerror(errno));
  database.execute(
      "CREATE TABLE IF NOT EXISTS crash_reports ("
      " number INTEGER PRIMARY KEY AUTOINCREMENT,"
      " received INTEGER NOT NULL,"
      " sender TEXT NOT NULL DEFAULT '');"
      "CREATE TABLE IF NOT EXISTS crash_files ("
      " report INTEGER NOT NULL REFERENCES crash_reports (number),"
      " field TEXT NOT NULL,"
      " file TEXT NOT NULL,"
      " bytes INTEGER NOT NULL);");
  // The index of a host before senders were noted: its reports stay, each of a sender of its own,
  // and that host can still add to it.
  if (database.number("SELECT COUNT(*) FROM pragma_table_info('crash_reports') WHERE name = 'sender'") == 0)
    database.execute("ALTER TABLE crash_reports ADD COLUMN sender TEXT NOT NULL DEFAULT ''");
}

CrashStore::Result CrashStore::keep(const std::vector<std::pair<std::string, std::string>>& files,
                                    const std::string& sender, int64_t now, int64_t* number,
                                    std::string* error, Replaced* replaced) {
  uint64_t incoming = 0;
  for (const auto& f : files) incoming += f.second.size();
  std::vector<int64_t> places;
  int givers = 0;
  if (const Result room = roomFor(incoming, sender, &places, &givers); room != Result::KEPT) return room;
  // The number is the store's for good before any file is written: one whose report goes no
  // further stays used (the table's sequence keeps it), never given again beside a file of the
  // first try.
  {
    Database::Transaction claim(database);
    Database::Statement report(database, "INSERT INTO crash_reports (received) VALUES (?1)");
    report.bind(1, now).step();
    *number = database.lastInsertId();
    Database::Statement undo(database, "DELETE FROM crash_reports WHERE number = ?1");
    undo.bind(1, *number).step();
    claim.commit();
  }
  // The reports it replaces go in its own transaction: a failure or a stop leaves them whole, and
  // their files go only once it is committed (what a stop leaves of them is a stray of the next start).
  std::vector<std::string> written, replacedFiles;
  try {
    Database::Transaction transaction(database);
    Database::Statement filesOf(database, "SELECT file FROM crash_files WHERE report = ?1");
    Database::Statement dropFiles(database, "DELETE FROM crash_files WHERE report = ?1");
    Database::Statement dropReport(database, "DELETE FROM crash_reports WHERE number = ?1");
    for (const int64_t place : places) {
      filesOf.bind(1, place);
      while (filesOf.step()) replacedFiles.push_back(folder + "/" + filesOf.text(0));
      filesOf.reset();
      dropFiles.bind(1, place).step();
      dropFiles.reset();
      dropReport.bind(1, place).step();
      dropReport.reset();
    }
    Database::Statement report(database,
                               "INSERT INTO crash_reports (number, received, sender) VALUES (?1, ?2, ?3)");
    report.bind(1, *number).bind(2, now).bind(3, sender).step();
    Database::Statement file(database,
                             "INSERT INTO crash_files (report, field, file, bytes) VALUES (?1, ?2, ?3, ?4)");
    for (const auto& [field, bytes] : files) {
      const std::string name = std::to_string(*number) + suffixOf(field);
      const std::string path = folder + "/" + name;
      int err = 0;
      if (!plat::fs::writeFileAtomic(path, bytes.data(), bytes.size(), &err)) {
        *error = "cannot write " + path + ": " + std::strerror(err);
        removeFiles(written);
        return Result::FAILED;
      }
      written.push_back(path);
      file.reset();
      file.bind(1, *number).bind(2, field).bind(3, name).bind(4, static_cast<int64_t>(bytes.size())).step();
    }
    transaction.commit();
  } catch (const Database::Error&) {
    removeFiles(written);
    throw;
  }
  removeFiles(replacedFiles);
  if (replaced != nullptr) *replaced = {static_cast<int>(places.size()), givers};
  return Result::KEPT;
}

bool CrashStore::remove(int64_t number) {
  return removeWhere([number](const Report& r) { return r.number == number; }) > 0;
}

int64_t CrashStore::removeBefore(int64_t time) {
  return removeWhere([time](const Report& r) { return r.received < time; });
}

// The index first: a file whose line is gone is never listed.
int64_t CrashStore::removeWhere(const std::function<bool(const Report&)>& chosen) {
  std::vector<int64_t> numbers;
  std::vector<std::string> paths;
  for (const Report& r : list()) {
    if (!chosen(r)) continue;
    numbers.push_back(r.number);
    for (const StoredFile& f : r.files) paths.push_back(f.path);
  }
  Database::Transaction transaction(database);
  Database::Statement files(database, "DELETE FROM crash_files WHERE report = ?1");
  Database::Statement report(database, "DELETE FROM crash_reports WHERE number = ?1");
  for (int64_t number : numbers) {
    files.reset();
    files.bind(1, number).step();
    report.reset();
    report.bind(1, number).step();
  }
  transaction.commit();
  removeFiles(paths);
  return static_cast<int64_t>(numbers.size());
}

std::vector<CrashStore::Report> CrashStore::list() {
  Database::Statement query(database,
                            "SELECT r.number, r.received, f.field, f.file, f.bytes FROM crash_reports r"
                            " LEFT JOIN crash_files f ON f.report = r.number ORDER BY r.number, f.rowid");
  std::vector<Report> reports;
  while (query.step()) {
    const int64_t number = query.integer(0);
    if (reports.empty() || reports.back().number != number) {
      Report& r = reports.emplace_back();
      r.number = number;
      r.received = query.integer(1);
    }
    if (query.isNull(2)) continue;
    StoredFile& f = reports.back().files.emplace_back();
    f.field = query.text(2);
    f.path = folder + "/" + query.text(3);
    f.bytes = query.integer(4);
  }
  return reports;
}

int64_t CrashStore::count() {
  return database.number("SELECT COUNT(*) FROM crash_reports");
}

int64_t CrashStore::bytes() {
  return database.number("SELECT COALESCE(SUM(bytes), 0) FROM crash_files");
}

bool CrashStore::full(uint64_t incoming) {
  return count() >= limits.maxReports ||
         static_cast<uint64_t>(bytes()) + std::max<uint64_t>(incoming, 1) > limits.maxBytes;
}

int64_t CrashStore::senders() {
  return database.number(
      (std::string("SELECT COUNT(DISTINCT ") + kSenderOf + ") FROM crash_reports").c_str());
}

CrashStore::Result CrashStore::admits(uint64_t incoming, const std::string& sender) {
  std::vector<int64_t> replaced;
  int senders = 0;
  return roomFor(incoming, sender, &replaced, &senders);
}

CrashStore::Holdings CrashStore::holdings() {
  Holdings held;
  Database::Statement query(database, (std::string("SELECT r.number, ") + kSenderOf +
                                       ", COALESCE(SUM(f.bytes), 0) FROM crash_reports r"
                                       " LEFT JOIN crash_files f ON f.report = r.number"
                                       " GROUP BY r.number ORDER BY r.number")
                                          .c_str());
  while (query.step()) held[query.text(1)].emplace_back(query.integer(0), query.integer(2));
  return held;
}

uint64_t CrashStore::fairShare(const std::string& sender) {
  return shareAmong(holdings(), sender);
}

uint64_t CrashStore::shareAmong(const Holdings& byWho, const std::string& sender) const {
  return limits.maxBytes / (byWho.size() + (byWho.count(sender) == 0 ? 1 : 0));
}

// No product reaches 2^62: a holding has at most the store's reports and twice its bytes (with a
// newcomer's), at most 10^6 reports and 2^40 bytes.
uint64_t CrashStore::weight(int64_t reports, uint64_t bytes) const {
  return std::max(static_cast<uint64_t>(reports) * limits.maxBytes,
                  bytes * static_cast<uint64_t>(limits.maxReports));
}

CrashStore::Result CrashStore::roomFor(uint64_t incoming, const std::string& sender,
                                       std::vector<int64_t>* replaced, int* givers) {
  replaced->clear();
  *givers = 0;
  incoming = std::max<uint64_t>(incoming, 1);
  int64_t reports = count();
  uint64_t held = static_cast<uint64_t>(bytes());
  auto fits = [&] { return reports < limits.maxReports && held + incoming <= limits.maxBytes; };
  if (fits()) return Result::KEPT;
  Holdings byWho = holdings();
  // A report larger than its share of the store's bytes would take the places of many.
  if (incoming > shareAmong(byWho, sender)) return Result::TOO_LARGE;
  auto weightOf = [this](const std::deque<std::pair<int64_t, int64_t>>& r) {
    int64_t sum = 0;
    for (const auto& report : r) sum += report.second;
    return weight(static_cast<int64_t>(r.size()), static_cast<uint64_t>(sum));
  };
  // What the sender would hold with this report.
  const auto own = byWho.find(sender);
  std::deque<std::pair<int64_t, int64_t>> withIt = own != byWho.end() ? own->second : decltype(withIt)();
  withIt.emplace_back(0, static_cast<int64_t>(incoming));
  const uint64_t wouldWeigh = weightOf(withIt);
  // The other senders, the one that weighs the most first, the oldest report first among equals.
  using Rank = std::tuple<uint64_t, int64_t, std::string>;  // UINT64_MAX - weight, oldest, sender
  std::set<Rank> order;
  auto rankOf = [&](const std::string& who, const std::deque<std::pair<int64_t, int64_t>>& r) {
    return Rank{UINT64_MAX - weightOf(r), r.front().first, who};
  };
  for (const auto& [who, r] : byWho)
    if (who != sender) order.insert(rankOf(who, r));
  std::set<std::string> gave;
  while (!fits()) {
    // Only a sender that holds at least what this one would gives way: it never ends below the
    // newcomer but by its last report, and a sender of one small report never gives way to a large one.
    if (order.empty() || UINT64_MAX - std::get<0>(*order.begin()) < wouldWeigh) {
      replaced->clear();
      return Result::FULL;
    }
    const std::string who = std::get<2>(*order.begin());
    order.erase(order.begin());
    auto& r = byWho[who];
    replaced->push_back(r.front().first);
    gave.insert(who);
    --reports;
    held -= static_cast<uint64_t>(r.front().second);
    r.pop_front();
    if (!r.empty()) order.insert(rankOf(who, r));
  }
  *givers = static_cast<int>(gave.size());
  return Result::KEPT;
}

std::string CrashStore::fullness() {
  return "the store holds " + std::to_string(count()) + " reports of " + std::to_string(limits.maxReports) +
         " from " + std::to_string(senders()) + " senders, " + std::to_string(bytes()) + " bytes of " +
         std::to_string(limits.maxBytes) + ".";
}

int CrashStore::removeStrays() {
  std::set<std::string> named;
  Database::Statement query(database, "SELECT file FROM crash_files");
  while (query.step()) named.insert(query.text(0));
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (named.count(it->path().filename().string()) != 0 || !it->is_regular_file(ec)) continue;
    if (plat::fs::removeFile(it->path().string())) ++removed;
  }
  return removed;
}
