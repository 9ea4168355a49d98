// The game's web host: what each of its paths answers. The connection test names the master
// server; the score upload adds a local table's verified entries to the world-wide table, which
// its page shows; the crash report keeps the files a game sent; the help page is the game's own
// documentation. The HTTP side is WebServer's; the rules are in usage().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/webhost/AddressQuota.h"
#include "tools/webhost/CrashStore.h"
#include "tools/webhost/Database.h"
#include "tools/webhost/ScoreTable.h"
#include "tools/webhost/WebForm.h"

class ServiceOptions;

class WebHost {
 public:
  // What the program does: serve, or one task of the maintainer's on the folder's database.
  enum class Task { SERVE, LIST_CRASHES, REMOVE_CRASH, REMOVE_CRASHES_BEFORE, REMOVE_ALL_CRASHES };

  struct Options {
    std::string bindAddress = "127.0.0.1";  // IPv4 or IPv6
    int port = 23080;
    std::string masterServer = "127.0.0.1:23005";  // what the connection test answers
    std::string helpPage;                          // empty: "readme.htm" beside the program
    int maxCrashReports = 200;
    int tableRows = 100;
    double requestSeconds =
        60.0;                    // the longest a request may take, from its connection on (a body: see below)
    int maxConnections = 20000;  // open at once, in all (fewer when the process may not open as many files)
    int perAddress = 16;         // open at once from one sender, counted once its headers are in
    int crashesPerHour = 4;      // crash reports from one sender
    int scoresPerHour = 30;      // new score entries from one sender
    int bestPerName = 10;        // entries of one name kept in the table
    int64_t maxScores = 100000;  // entries kept in all
    // The options of the host's neighbours and of the slow senders.
    std::string trustProxy;       // the reverse proxy whose X-Forwarded-For names the sender; empty: none
    double headerSeconds = 10.0;  // for the request line and headers, from the connection on
    // Bytes a second that a body keeps up over the last bodyWindowSeconds, once past its grace; a
    // body has its grace and its length at this pace to come, when that is longer than its request's
    // time.
    uint64_t minBodyRate = 10 << 10;
    double bodyGraceSeconds = 5.0;
    double bodyWindowSeconds = 10.0;
    uint64_t maxCrashBytes = uint64_t{1} << 30;  // the crash reports' files in all
    int threads = 4;                             // that serve the connections
    Task task = Task::SERVE;
    int64_t removeCrash = 0;   // REMOVE_CRASH: the report
    int64_t removeBefore = 0;  // REMOVE_CRASHES_BEFORE: seconds since 1970 (a day's start, UTC)
  };
  // The command line without the program's name. False with the reason in *error; --help sets *help.
  static bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                           bool* help);
  static const char* usage();
  // The table of the options: how each is read into *options, and what the usage and the manual
  // page say of it, with the defaults that *options holds.
  static void describeOptions(ServiceOptions& line, Options* options);

  static constexpr const char* PATH_SCORE_TABLE = "/vq4/highscoretable.php";
  static constexpr const char* PATH_ONLINE_HELP = "/vq4/onlinehelp.php";
  // The site's root and the game's folder, which lead to the score table.
  static constexpr const char* PATH_ROOT = "/";
  static constexpr const char* PATH_FOLDER = "/vq4/";
  static constexpr const char* DATABASE_FILE = "webhost.db";
  static constexpr const char* CRASH_FOLDER = "crashes";
  // What the database's write-ahead log is cut back to once checkpointed (every 1,000 pages).
  static constexpr int64_t WAL_BYTES = 4 << 20;
  // The first line of every log of the game, and so of a crash report's log.
  static constexpr const char* GAME_LOG_START = "Application: VQ4Yorn version ";

  // A path the host answers: a form post, or a page to get.
  struct Route {
    const char* path;
    bool form;
  };
  static const std::vector<Route>& routes();
  // The route of a path, or null.
  static const Route* routeOf(const std::string& path);
  // The fields a form path takes; empty for a page.
  static std::vector<WebForm::Rule> formRules(const std::string& path);
  // The largest body a form path takes: its fields and room for the parts' headers.
  static size_t maxBodyBytes(const std::string& path);

  struct Reply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string location;  // where a redirect leads
    // A reply of plain text: an answer or a refusal.
    static Reply text(int status, std::string body);
  };

  // The database and the crash files in the folder (made when missing); the database elsewhere
  // when named (":memory:" for one of this process alone).
  WebHost(const Options& options, const std::string& folder, const std::string& databasePath = "");

  // A form post of `length` bytes refused before its body is read (a full store, a sender past its
  // quota), or none. `from` names the sender, in the log and for its quotas.
  std::optional<Reply> admit(const std::string& path, const std::string& from, int64_t now, size_t length);
  // A form read whole and taken by its rules. A refused crash report gives its quota back.
  Reply answerForm(const std::string& path, const WebForm& form, const std::string& from, int64_t now);
  // Forms read whole, each with its path, sender and time, answered in their order as answerForm()
  // does; the score page is made again once for all of them, before any answer is given.
  struct Form {
    std::string path;
    const WebForm* form;
    std::string from;
    int64_t now;
  };
  std::vector<Reply> answerForms(const std::vector<Form>& forms);
  // A post admitted that ended without its answer (its sender closed it, or it was cut off): what
  // admit() took for it, back.
  void refund(const std::string& path, const std::string& from, int64_t now);
  // The score page is made once for each change of the table and served from that copy.
  Reply answerPage(const std::string& path);
  // One line of the log.
  void log(const std::string& line);

  ScoreTable& getScores() { return scores; }
  CrashStore& getCrashes() { return crashes; }
  const Options& getOptions() const { return options; }

 private:
  Reply answerFormLocked(const std::string& path, const WebForm& form, const std::string& from, int64_t now);
  Reply netTest(const WebForm& form);
  Reply scoreUpload(const WebForm& form, const std::string& from, int64_t now);
  Reply crashReport(const WebForm& form, const std::string& from, int64_t now);
  // Under `mutex`: the answer to a crash report of that many bytes from a sender (its key) that the
  // full store refuses, and its line in the log, at most once a minute.
  Reply storeRefusal(CrashStore::Result room, const std::string& from, const std::string& sender,
                     uint64_t bytes, int64_t now);

  // The page of the table as it stands. Forms that changed the table make it before their answers,
  // so a sender that was answered sees its entries on its next read; a reader that finds the copy
  // older than the table (none made yet, or the last making failed) waits for the one reader that
  // makes it. Null when the table cannot be read and no page was made yet.
  std::shared_ptr<const std::string> currentScorePage();
  // Under `mutex`: the table changed since the page was made; the page, made now.
  void tableChanged();
  // Under `mutex`: the page of the table as it stands, or an error of the database.
  std::shared_ptr<const std::string> renderScorePage();

  Options options;
  std::string helpText;  // empty when the page could not be read
  // The server answers on threads of its own; a test looks at the tables from its own. `mutex`
  // holds the tables and quotas, `logMutex` the log, `pageMutex` the score page's copy and the
  // table's version, and `makingPage` is held by the one reader that makes the page; a thread takes
  // them in the order makingPage, mutex, logMutex, pageMutex.
  std::mutex makingPage, mutex, logMutex, pageMutex;
  Database database;
  ScoreTable scores;
  CrashStore crashes;
  AddressQuota crashQuota, scoreQuota;
  struct Page {
    std::shared_ptr<const std::string> html;
    uint64_t version = 0;  // of the table it shows
  } scorePage;
  uint64_t tableVersion = 1;      // one more at each page made for a change, under `mutex` and `pageMutex`
  bool changedSincePage = false;  // under `mutex`
  struct StoreFull {
    int64_t logged = INT64_MIN;  // seconds since 1970
    int since = 0;               // refused since the last line
  } storeFull;
};
