#include "tools/webhost/CrashStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Fs.h"
#include "tools/webhost/Database.h"

namespace {

void removeFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) plat::fs::removeFile(path);
}

}  // namespace

const std::vector<CrashStore::Kind>& CrashStore::kinds() {
  static const std::vector<Kind> kKinds = {
      {"crashLog", ".log"}, {"crashScreenshot", ".jpg"}, {"crashNetTraffic", ".net"}};
  return kKinds;
}

std::string CrashStore::suffixOf(const std::string& field) {
  for (const Kind& k : kinds())
    if (field == k.field) return k.suffix;
  return ".bin";
}

CrashStore::CrashStore(Database& database, std::string folderPath, int maxReports)
    : database(database), folder(std::move(folderPath)), maxReports(maxReports) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw Error("cannot make the folder " + folder + ": " + std::strerror(errno));
  database.execute(
      "CREATE TABLE IF NOT EXISTS crash_reports ("
      " number INTEGER PRIMARY KEY AUTOINCREMENT,"
      " received INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS crash_files ("
      " report INTEGER NOT NULL REFERENCES crash_reports (number),"
      " field TEXT NOT NULL,"
      " file TEXT NOT NULL,"
      " bytes INTEGER NOT NULL);");
}

CrashStore::Result CrashStore::keep(const std::vector<std::pair<std::string, std::string>>& files,
                                    int64_t now, int64_t* number, std::string* error) {
  if (full()) return Result::FULL;
  std::vector<std::string> written;
  try {
    Database::Transaction transaction(database);
    Database::Statement report(database, "INSERT INTO crash_reports (received) VALUES (?1)");
    report.bind(1, now).step();
    *number = database.lastInsertId();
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
