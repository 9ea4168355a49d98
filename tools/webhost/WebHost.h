// The game's web host: what each of its paths answers. The connection test names the master
// server; the score upload adds a local table's verified entries to the world-wide table, which
// its page shows; the crash report keeps the files a game sent; the help page is the game's own
// documentation. The HTTP side is WebServer's; the rules are in usage().
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/webhost/CrashStore.h"
#include "tools/webhost/Database.h"
#include "tools/webhost/ScoreTable.h"
#include "tools/webhost/WebForm.h"

class WebHost {
 public:
  struct Options {
    std::string bindAddress = "127.0.0.1";
    int port = 23080;
    std::string masterServer = "127.0.0.1:23005";  // what the connection test answers
    std::string helpPage;                          // empty: "readme.htm" beside the program
    int maxCrashReports = 200;
    int tableRows = 100;
    double requestSeconds = 60.0;  // the longest a request may take to arrive
    bool listCrashes = false;
    int64_t removeCrash = 0;  // a report to remove, 0 for none
  };
  // The command line without the program's name. False with the reason in *error; --help sets *help.
  static bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                           bool* help);
  static const char* usage();

  static constexpr const char* PATH_SCORE_TABLE = "/vq4/highscoretable.php";
  static constexpr const char* PATH_ONLINE_HELP = "/vq4/onlinehelp.php";
  static constexpr const char* DATABASE_FILE = "webhost.db";
  static constexpr const char* CRASH_FOLDER = "crashes";

  // A path the host answers: a form post, or a page to get.
  struct Route {
    const char* path;
    bool form;
  };
  static const std::vector<Route>& routes();
  // The fields a form path takes; empty for a page.
  static std::vector<WebForm::Rule> formRules(const std::string& path);
  // The largest body a form path takes: its fields and room for the parts' headers.
  static size_t maxBodyBytes(const std::string& path);
  static size_t largestBody();

  struct Reply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
  };

  // The database and the crash files in the folder (made when missing); the database elsewhere
  // when named (":memory:" for one of this process alone).
  WebHost(const Options& options, const std::string& folder, const std::string& databasePath = "");

  // A form read whole and taken by its rules; `from` names the sender in the log.
  Reply answerForm(const std::string& path, const WebForm& form, const std::string& from, int64_t now);
  Reply answerPage(const std::string& path);
  // One line of the log for a request, from whichever thread served it.
  void logRequest(const std::string& line);

  ScoreTable& getScores() { return scores; }
  CrashStore& getCrashes() { return crashes; }
  const Options& getOptions() const { return options; }

 private:
  Reply netTest(const WebForm& form);
  Reply scoreUpload(const WebForm& form, const std::string& from, int64_t now);
  Reply crashReport(const WebForm& form, const std::string& from, int64_t now);

  Options options;
  std::string helpText;  // empty when the page could not be read
  // Requests run on the server's threads; the database, the files and the log take one at a time.
  std::mutex mutex;
  Database database;
  ScoreTable scores;
  CrashStore crashes;
};
