// The crash reports that games sent: each report's files in the store's folder under names the
// store makes from the report's number ("<number>.log", ".jpg", ".net"), never a name of the
// sender's, and an index of them in the database with the sender of each. It holds at most a set
// number of reports and of bytes. When it is full, a report takes the places of the oldest reports
// of senders that hold at least what its own sender would hold with it, each weighed by the larger of
// its shares of the two bounds (reports and bytes; the one that holds the most gives first), so that
// a crowd of senders cannot close it to the next one and a few large reports cannot empty it of many
// small ones; a report larger than its share of the store's bytes among its senders is refused then.
// A number is never given twice, even to a report that was not kept.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class Database;

class CrashStore {
 public:
  // The form fields of a report and the ending of each one's file.
  struct Kind {
    const char* field;
    const char* suffix;
    bool required;  // the log, which makes a report one of the game's
  };
  static const std::vector<Kind>& kinds();
  // The ending of a field's file (".bin" for a field that is none of the kinds).
  static std::string suffixOf(const std::string& field);

  struct StoredFile {
    std::string field;
    std::string path;  // in the store's folder
    int64_t bytes = 0;
  };
  struct Report {
    int64_t number = 0;
    int64_t received = 0;  // seconds since 1970
    std::vector<StoredFile> files;
  };

  // FULL: no sender holds enough to give way; TOO_LARGE: larger than a fair share of a full store.
  enum class Result { KEPT, FULL, TOO_LARGE, FAILED };
  // The reports that gave their places to a new one, and the senders that held them.
  struct Replaced {
    int reports = 0;
    int senders = 0;
  };

  // The folder cannot be made.
  struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  struct Limits {
    int maxReports = 200;
    uint64_t maxBytes = uint64_t{1} << 30;  // the files of all reports
  };

  // The folder is made when missing (only its owner may read it: logs can name people and places).
  CrashStore(Database& database, std::string folder, Limits limits);

  // The report's files, each given as its field (one of the kinds) and its bytes, from the sender
  // (what its quota counts it under); *number is the new report's and *replaced what gave its place
  // to it, in the same transaction. FULL or TOO_LARGE when there is no room for it (see admits),
  // FAILED (with *error) when a file cannot be written; then nothing of the report stays (no file
  // the index does not name) and nothing it would have replaced goes.
  Result keep(const std::vector<std::pair<std::string, std::string>>& files, const std::string& sender,
              int64_t now, int64_t* number, std::string* error, Replaced* replaced = nullptr);
  // The report's files and its line in the index; false when there is no such report.
  bool remove(int64_t number);
  // Every report received before the time (seconds since 1970); how many went.
  int64_t removeBefore(int64_t time);
  int64_t removeAll() { return removeBefore(INT64_MAX); }
  std::vector<Report> list();
  int64_t count();
  // The bytes of every report's files.
  int64_t bytes();
  // Whether a report of that many bytes (a report has one at least) would find no room without
  // taking another's place.
  bool full(uint64_t incoming = 0);
  // Whether a report of that many bytes from the sender finds room (KEPT): free, or the places of
  // the oldest reports of senders that hold at least what it would; else FULL or TOO_LARGE.
  Result admits(uint64_t incoming, const std::string& sender);
  // The largest report that a full store takes from the sender: its bytes among its senders, the
  // sender one of them.
  uint64_t fairShare(const std::string& sender);
  // The senders that the reports kept came from (each report kept before senders were noted counts
  // as one of its own).
  int64_t senders();
  // What the store holds, against its limits, for the log.
  std::string fullness();
  // Removes the files in the folder that no report names: what a report being written left when
  // the host was stopped (its temporary files, or files of a report the index never took). Only the
  // serving host may: a report it is writing is named only once it is whole. How many went.
  int removeStrays();
  const std::string& getFolder() const { return folder; }

 private:
  int64_t removeWhere(const std::function<bool(const Report&)>& chosen);
  // Each sender's reports, oldest first, with their bytes.
  using Holdings = std::map<std::string, std::deque<std::pair<int64_t, int64_t>>>;
  Holdings holdings();
  uint64_t shareAmong(const Holdings& byWho, const std::string& sender) const;
  // The reports whose places a report of that many bytes from the sender takes, oldest first of the
  // sender that weighs the most each time, and how many senders held them; KEPT when it finds room.
  Result roomFor(uint64_t incoming, const std::string& sender, std::vector<int64_t>* replaced, int* senders);
  // What a holding of reports and bytes weighs against the store's bounds: the larger of its shares of
  // them, in whole numbers (reports x bytes bound against bytes x reports bound).
  uint64_t weight(int64_t reports, uint64_t bytes) const;

  Database& database;
  std::string folder;
  Limits limits;
};
