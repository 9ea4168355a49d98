// The web host as the game and a browser meet it: its server on a loopback port of its own, spoken
// to over HTTP, with the database and the crash files in the test's folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Config.h"
#include "engine/net/HTTPfile.h"
#include "engine/net/HttpFormField.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextErrorReport.h"
#include "game/frontend/MenuCountry.h"
#include "support/HighScores.h"
#include "support/ManualPage.h"
#include "support/RawHttp.h"
#include "support/TestEngine.h"
#include "tools/common/ServiceOptions.h"
#include "tools/webhost/Database.h"
#include "tools/webhost/WebHost.h"
#include "tools/webhost/WebServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game's own boundary, so the bodies built here are cut at the same delimiter as those of its
// HTTP service.
const std::string kBoundary = HTTPfile::BOUNDARY;
const std::string kMultipart = "multipart/form-data; boundary=" + kBoundary;
// start() gives this address to the host, and the connection test must answer with exactly it.
const char* const kMaster = "10.0.0.1:23005";

using Part = FormPart;

// The helper of the global namespace takes any boundary; this one fixes it to the one that
// kMultipart announces, so that header and body agree.
std::string formBody(const std::vector<Part>& parts) {
  return ::formBody(parts, kBoundary);
}

// A crash log as the game writes it: its first line is the game's.
const std::string kCrashLog =
    std::string(WebHost::GAME_LOG_START) + "3.20\r\nError: the last run ended here.\r\n";

// A settings record stores the country as a position in the list, not as its code. An unknown code
// gives 0 rather than a failure, so a mistyped one would show only where a test checks the
// country.
int countryPosition(const char* code) {
  for (int i = 0; i < MenuCountry::COUNT; ++i)
    if (std::string(MenuCountry::at(i).code) == code) return i;
  return 0;
}

// A settings record as a game of this machine holds it: the defaults, a country and a table.
struct Record {
  // Constructed from no saved image, the settings hold their defaults, and so do the slots of the
  // score table that a test does not fill.
  Record() : settings(nullptr, 0) {}
  // The image goes over by its iterators, so zero bytes within it are kept and the length stays
  // that of the record.
  std::string bytes() const {
    const auto image = settings.toBytes();
    return std::string(image.begin(), image.end());
  }
  SavedSettings settings;
};

// Ann's won game and Bob's, both verified, and a game with cheats; the rest are the defaults.
std::string annAndBob() {
  Record r;
  // The country belongs to the record as a whole, so all entries of one upload get the same.
  r.settings.countryIndex = countryPosition("NO");
  setHighScore(r.settings, 0, "Ann", 250000, 121, 2, 1700000000);
  setHighScore(r.settings, 1, "Bob", 120000, 40, 1, 1700000100);
  // The last argument marks a game with cheats. With the seven default slots this makes the eight
  // entries that the host reports as left out.
  setHighScore(r.settings, 2, "Cy", 110000, 35, 0, 1700000200, true);
  return r.bytes();
}

// The file name is what makes the field a file; the same bytes without one are refused as text.
std::vector<Part> scoreForm(const std::string& record) {
  return {{"HSTfile", "VQ4Yorn.hst", record}};
}

// The defaults are a name and a version that the host accepts, so a case changes only the one it
// is about.
std::vector<Part> netTestForm(const std::string& name = "VQ4Yorn", const std::string& version = "3.20") {
  return {{"gameName", "", name}, {"gameVersion", "", version}};
}

// Runs a real host and server for each test, over the folder of a TestEngine. A test calls start()
// first, since host, server and port are not set before, and then either speaks HTTP to the port
// or calls the host directly. start() may be called again on the same folder once server and host
// are gone, which is how a restart is tested.
class WebHostTest : public testing::Test {
 protected:
  void start(WebHost::Options options = {}) {
    options.masterServer = kMaster;
    // A test that names no help page gets one in its own folder; the file exists only if the test
    // writes it.
    if (options.helpPage.empty()) options.helpPage = engine.folder() + "/help.htm";
    host = std::make_unique<WebHost>(options, engine.folder());
    server = std::make_unique<WebServer>(*host);
    // Port 0 lets the system choose a free port, so tests that run at the same time do not
    // collide; bind() returns the one chosen.
    port = server->bind("127.0.0.1", 0);
    // A failed ASSERT leaves start() only; the test that called it goes on and fails at its first
    // request.
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server->start());
  }
  // The server works on a reference to the host, so it is stopped before any of the members go.
  ~WebHostTest() override {
    if (server) server->stop();
  }

  HttpReply post(const std::string& path, const std::vector<Part>& parts) {
    return postForm(port, path, parts);
  }

  std::string crashFolder() const { return engine.folder() + "/crashes"; }
  // A set, because a directory is listed in no fixed order. The iterator throws when the folder
  // does not exist, so this can be called only once the host has made it.
  std::set<std::string> crashFiles() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(crashFolder()))
      names.insert(entry.path().filename().string());
    return names;
  }

  // Members are destroyed from the last to the first: the server before the host it refers to, and
  // both before the engine whose folder they use.
  TestEngine engine;
  std::unique_ptr<WebHost> host;
  std::unique_ptr<WebServer> server;
  int port = 0;
};

struct RequestCase {
  const char* what;
  const char* method;
  const char* path;
  std::string contentType;
  std::string body;
  int status;
  std::string reply;          // the whole reply, or for a page a part of it
  std::string allow = "";     // the methods a 405 names
  std::string location = "";  // where a redirect leads
};

// Cases for one running host, most of them refusals that differ from a good request in a single
// point. The expected text is exact for all but the pages, so a change of wording in the host has
// to be made here too.
std::vector<RequestCase> requestCases() {
  Record badToken;
  // One letter differs and the length is the same, so only the check of the token can refuse this
  // record.
  std::strcpy(badToken.settings.productToken, "VQ4Yorm");
  std::string record = Record().bytes();
  std::string boolOfTwo = record, wrongRange = record;
  std::string older = record;
  // Four bytes replace four, and the two changes below overwrite a byte each. The records keep
  // their full length, so it is their contents that are refused and not their size.
  older.replace(SavedSettings::VERSION_OFFSET, 4, "3.20");
  boolOfTwo[740] = 2;   // the full-screen option, a bool the game writes as 0 or 1
  wrongRange[736] = 5;  // a frame-rate cap of 5, below what the options page offers
  // One byte past the bound: the largest log allowed would still be taken.
  const std::string crashLog(ContextErrorReport::MAX_FILE_SIZE + 1, 'L');
  // A high-score file one byte short passes the form and is refused by the length check with 400,
  // while one byte too many is stopped by the field's bound with 413. In the case without a
  // length, the content type carries a line break and a second header, which is how the chunked
  // encoding gets into the request.
  return {
      {"the connection test", "POST", HTTPfile::PATH_NETTEST, kMultipart, formBody(netTestForm()), 200,
       kMaster},
      {"the connection test of another game", "POST", HTTPfile::PATH_NETTEST, kMultipart,
       formBody(netTestForm("Other")), 400, "Unknown game."},
      {"a version that is no number", "POST", HTTPfile::PATH_NETTEST, kMultipart,
       formBody(netTestForm("VQ4Yorn", "3.2; drop")), 400, "Unknown version."},
      {"the connection test got", "GET", HTTPfile::PATH_NETTEST, "", "", 405, "Method not allowed.", "POST"},
      {"the score table posted", "POST", WebHost::PATH_SCORE_TABLE, kMultipart, formBody(netTestForm()), 405,
       "Method not allowed.", "GET, HEAD"},
      {"the help page deleted", "DELETE", WebHost::PATH_ONLINE_HELP, "", "", 405, "Method not allowed.",
       "GET, HEAD"},
      {"a crash report put", "PUT", HTTPfile::PATH_CRASH_REPORT, kMultipart, formBody({}), 405,
       "Method not allowed.", "POST"},
      {"a path the host does not have", "GET", "/vq4/admin.php", "", "", 404, "Not found."},
      {"a field missing", "POST", HTTPfile::PATH_NETTEST, kMultipart, formBody({{"gameName", "", "VQ4Yorn"}}),
       400, "The field \"gameVersion\" is missing."},
      {"a field the path does not take", "POST", HTTPfile::PATH_NETTEST, kMultipart,
       formBody({{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}, {"admin", "", "1"}}), 400,
       "The form has no field \"admin\"."},
      {"a form that is not multipart", "POST", HTTPfile::PATH_NETTEST, "application/x-www-form-urlencoded",
       "gameName=VQ4Yorn&gameVersion=3.20", 415, "Not a form post (multipart/form-data)."},
      {"a body that is no form", "POST", HTTPfile::PATH_NETTEST, kMultipart, "garbage\r\n", 400,
       "The form is malformed."},
      {"a text field past its bound", "POST", HTTPfile::PATH_NETTEST, kMultipart,
       formBody(netTestForm(std::string(65, 'V'))), 413, "The field \"gameName\" is larger than 64 bytes."},
      {"a body past the path's bound", "POST", HTTPfile::PATH_NETTEST, kMultipart,
       formBody({{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}}) + std::string(4000, ' '), 413,
       "The body is larger than 3200 bytes."},
      {"a high-score file", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart, formBody(scoreForm(record)),
       200, "0 new in the world-wide table, 0 there already.\r\n10 left out (not verified)."},
      {"a short high-score file", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody(scoreForm(record.substr(0, 907))), 400, "A high-score file holds 908 bytes."},
      {"a long high-score file", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody(scoreForm(record + "x")), 413, "The field \"HSTfile\" is larger than 908 bytes."},
      {"a high-score file sent as text", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody({{"HSTfile", "", record}}), 400, "The field \"HSTfile\" must be a file."},
      {"another product's record", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody(scoreForm(badToken.bytes())), 400, "This is not a high-score file of this game."},
      {"an older version's record", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody(scoreForm(older)), 400,
       std::string("Please update the game: this host takes the scores of version ") +
           SavedSettings::VERSION_TEXT + "."},
      {"a bool the game never writes", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody(scoreForm(boolOfTwo)), 400, "This is not a high-score file of this game."},
      {"a value outside its range", "POST", HTTPfile::PATH_HIGHSCORE_UPLOAD, kMultipart,
       formBody(scoreForm(wrongRange)), 400, "This is not a high-score file of this game."},
      // The closing line alone, as the game's service sends a form without fields.
      {"an empty crash report", "POST", HTTPfile::PATH_CRASH_REPORT, kMultipart, formBody({}), 400,
       "The form is empty."},
      {"an empty crash file", "POST", HTTPfile::PATH_CRASH_REPORT, kMultipart,
       formBody({{"crashLog", "crash.VQ4Yorn.log", kCrashLog}, {"crashScreenshot", "crash.VQ4Yorn.jpg", ""}}),
       400, "The file crashScreenshot is empty."},
      {"a crash log that is no log of the game", "POST", HTTPfile::PATH_CRASH_REPORT, kMultipart,
       formBody({{"crashLog", "crash.VQ4Yorn.log", "Error: the last run ended here.\r\n" + kCrashLog}}), 400,
       "The crashLog is not a log of this game."},
      {"a form without its length", "POST", HTTPfile::PATH_NETTEST,
       kMultipart + "\r\nTransfer-Encoding: chunked", "0\r\n\r\n", 411,
       "A form post needs its Content-Length."},
      {"a boundary past its bound", "POST", HTTPfile::PATH_NETTEST,
       "multipart/form-data; boundary=" + std::string(71, 'b'), formBody(netTestForm()), 400,
       "The form's boundary is malformed."},
      {"a crash report without its log", "POST", HTTPfile::PATH_CRASH_REPORT, kMultipart,
       formBody({{"crashScreenshot", "crash.VQ4Yorn.jpg", "\xff\xd8\xff\xe0"},
                 {"crashNetTraffic", "crash.VQ4Yorn.net", "net"}}),
       400, "The field \"crashLog\" is missing."},
      {"a crash file the report does not take", "POST", HTTPfile::PATH_CRASH_REPORT, kMultipart,
       formBody({{"crashDump", "core", "x"}}), 400, "The form has no field \"crashDump\"."},
      {"a crash log past its bound", "POST", HTTPfile::PATH_CRASH_REPORT, kMultipart,
       formBody({{"crashLog", "crash.VQ4Yorn.log", crashLog}}), 413,
       "The field \"crashLog\" is larger than 8388608 bytes."},
      {"the help page", "GET", WebHost::PATH_ONLINE_HELP, "", "", 200, "<h1>Help</h1>"},
      {"the score table", "GET", WebHost::PATH_SCORE_TABLE, "", "", 200, "No scores yet."},
      {"the site's root", "GET", "/", "", "", 302,
       "The world-wide scores are at /vq4/highscoretable.php.\r\n", "", WebHost::PATH_SCORE_TABLE},
      {"the game's folder", "GET", "/vq4/", "", "", 302,
       "The world-wide scores are at /vq4/highscoretable.php.\r\n", "", WebHost::PATH_SCORE_TABLE},
      {"the site's root posted", "POST", "/", kMultipart, formBody(netTestForm()), 405, "Method not allowed.",
       "GET, HEAD"},
  };
}

TEST_F(WebHostTest, EachPathAnswersItsFormAndRefusesWhatTheGameNeverSends) {
  // The file lies where start() points the help page by default.
  writeBytes(engine.folder() + "/help.htm",
             {'<', 'h', '1', '>', 'H', 'e', 'l', 'p', '<', '/', 'h', '1', '>'});
  WebHost::Options options;
  options.crashesPerHour = 100;  // the crash quota has its own test
  start(options);
  for (const RequestCase& c : requestCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> headers;
    // A case without a type sends no such header at all, rather than an empty one.
    if (!c.contentType.empty()) headers.push_back("Content-Type: " + c.contentType);
    const HttpReply response = httpRequest(port, c.method, c.path, headers, c.body);
    EXPECT_EQ(response.status, c.status) << response.raw;
    // A page is searched for a part of its text, since the rest is layout; any other reply is
    // compared whole.
    if (c.status == 200 && std::string(c.method) == "GET") {
      EXPECT_NE(response.body.find(c.reply), std::string::npos) << response.body;
    } else {
      EXPECT_EQ(response.body, c.reply);
    }
    // These checks run for all cases, so a reply that is no 405 must not name methods, and one
    // that is no redirect must not name a place.
    EXPECT_EQ(response.header("Allow"), c.allow);
    EXPECT_EQ(response.header("Location"), c.location);
  }
  // Where the redirect leads is the score page.
  const HttpReply led = httpRequest(port, "GET", httpRequest(port, "GET", "/").header("Location"));
  EXPECT_EQ(led.status, 200);
  EXPECT_NE(led.body.find("No scores yet."), std::string::npos) << led.body;
  // Nothing refused left a trace.
  EXPECT_EQ(host->getScores().count(), 0);
  EXPECT_EQ(host->getCrashes().count(), 0);
  EXPECT_TRUE(crashFiles().empty());
}

// Follows one sender's table through three uploads. An entry is known again by its own values, not
// by its slot: in the third upload Bob has moved from the second slot to the third and still
// counts as there already.
TEST_F(WebHostTest, VerifiedEntriesJoinTheTableOnceWithTheirNamesAndCountry) {
  start();
  const HttpReply first = post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(annAndBob()));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "2 new in the world-wide table, 0 there already.\r\n8 left out (not verified).");

  // The same table again adds nothing; a game played since adds its entry alone.
  const HttpReply again = post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(annAndBob()));
  EXPECT_EQ(again.body, "0 new in the world-wide table, 2 there already.\r\n8 left out (not verified).");
  // Of the ten slots two are known, one is new and seven are defaults, which gives the 1, 2 and 7
  // of the reply.
  Record later;
  later.settings.countryIndex = countryPosition("NO");
  setHighScore(later.settings, 0, "Ann", 250000, 121, 2, 1700000000);
  setHighScore(later.settings, 1, "Ann", 180000, 60, 2, 1700009000);
  setHighScore(later.settings, 2, "Bob", 120000, 40, 1, 1700000100);
  const HttpReply more = post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(later.bytes()));
  EXPECT_EQ(more.body, "1 new in the world-wide table, 2 there already.\r\n7 left out (not verified).");

  const std::vector<ScoreTable::Row> rows = host->getScores().best(10);
  // Three rows exactly, or the loop below would read past the end of the expected ones.
  ASSERT_EQ(rows.size(), 3u);
  const struct {
    const char* name;
    int64_t score;
    int32_t level, difficulty;
    int64_t played;
  } expected[] = {{"Ann", 250000, 121, 2, 1700000000},
                  {"Ann", 180000, 60, 2, 1700009000},
                  {"Bob", 120000, 40, 1, 1700000100}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].score, expected[i].score);
    EXPECT_EQ(rows[i].level, expected[i].level);
    EXPECT_EQ(rows[i].difficulty, expected[i].difficulty);
    EXPECT_EQ(rows[i].played, expected[i].played);
    EXPECT_EQ(rows[i].countryCode, "NO");
    EXPECT_EQ(rows[i].country, "Norway");
    // The upload time is taken from the host's clock, so the test can only say that it was set.
    EXPECT_GT(rows[i].uploaded, 0);
  }
}

TEST_F(WebHostTest, AnEntryWhoseFieldsWereChangedAfterItsVerificationIsLeftOut) {
  start();
  Record r;
  setHighScore(r.settings, 0, "Ann", 250000, 121, 2, 1700000000);
  setHighScore(r.settings, 1, "Bob", 120000, 40, 1, 1700000100);
  // setHighScore() has made the entry valid for the old score. The new one is plausible in itself,
  // so only the verification can tell, and the entry joins the nine left out.
  r.settings.highScores[1].score = 990000;  // edited after the game
  const HttpReply reply = post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(r.bytes()));
  EXPECT_EQ(reply.body, "1 new in the world-wide table, 0 there already.\r\n9 left out (not verified).");
  // An ASSERT, because the next line reads the first row without asking whether there is one.
  ASSERT_EQ(host->getScores().count(), 1);
  EXPECT_EQ(host->getScores().best(10)[0].name, "Ann");
}

// A name is whatever a sender wrote into its record, so it must reach the page as text and never
// as markup. The names here also hold a byte above 127, which the page shows in UTF-8, and a
// control character, which becomes a blank.
TEST_F(WebHostTest, TheTablePageShowsEveryNameAsTextBestScoresFirst) {
  start();
  Record r;
  setHighScore(r.settings, 0, "<script>Eve", 300000, 90, 1, 1700000000);
  setHighScore(r.settings, 1, "Zo\xEB & \"Al\"", 200000, 121, 0, 1700000100);
  setHighScore(r.settings, 2, "'\x01<b>", 100000, 12, 2, 1700000200);
  ASSERT_EQ(post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(r.bytes())).status, 200);
  const HttpReply page = httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.header("Content-Security-Policy"), "default-src 'none'; style-src 'unsafe-inline'");
  const std::string& html = page.body;
  // The raw tags are searched for in the whole page, not only in the cells, so a name shown
  // unescaped in any other place would be found as well.
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
  // The values are made readable too: thousands are grouped, level 121 reads WIN, the time is cut
  // to its day, and a record without a chosen country says so.
  const char* const cells[] = {"<td>&lt;script&gt;Eve</td>",
                               "<td>Zo\xC3\xAB &amp; &quot;Al&quot;</td>",
                               "<td>&#39; &lt;b&gt;</td>",
                               "<td class=\"number\">300,000</td>",
                               "<td class=\"number\">WIN</td>",
                               "<td>Veteran</td>",
                               "<td>2023-11-14</td>",
                               "<td>-- (not specified)</td>",
                               "3 entries in all."};
  for (const char* cell : cells) EXPECT_NE(html.find(cell), std::string::npos) << cell << "\n" << html;
  // The first places found are compared: the score of 300,000 has to stand above 200,000, and that
  // above 100,000.
  EXPECT_LT(html.find("&lt;script&gt;Eve"), html.find("Zo\xC3\xAB")) << "best first";
  EXPECT_LT(html.find("Zo\xC3\xAB"), html.find("&#39; &lt;b&gt;"));
}

// The file names sent are paths that lead out of the folder or hold a shell command. The stored
// name is made from the report's number and an ending that goes with the field, so nothing of what
// the sender wrote reaches the disk as a name.
TEST_F(WebHostTest, ACrashReportIsKeptUnderTheHostsOwnNamesAndListed) {
  start();
  const std::string& log = kCrashLog;
  // Four bytes that are no text and the four letters make the 8 bytes that the index must report
  // below.
  const std::string shot("\xff\xd8\xff\xe0shot", 8);
  const HttpReply reply = post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "../../../etc/passwd", log},
                                                             {"crashScreenshot", "/tmp/x;rm -rf.jpg", shot}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "Thank you! Your report is number 1.");
  EXPECT_EQ(crashFiles(), (std::set<std::string>{"1.log", "1.jpg"}));
  EXPECT_EQ(readWhole(crashFolder() + "/1.log"), log);
  EXPECT_EQ(readWhole(crashFolder() + "/1.jpg"), shot);
  const std::vector<CrashStore::Report> reports = host->getCrashes().list();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].number, 1);
  ASSERT_EQ(reports[0].files.size(), 2u);
  EXPECT_EQ(reports[0].files[0].field, "crashLog");
  EXPECT_EQ(reports[0].files[0].path, crashFolder() + "/1.log");
  EXPECT_EQ(reports[0].files[0].bytes, static_cast<int64_t>(log.size()));
  EXPECT_EQ(reports[0].files[1].field, "crashScreenshot");
  EXPECT_EQ(reports[0].files[1].bytes, 8);
}

// All reports come from one sender here, so no other sender's report can give way, and a full
// store means 503. Once report 1 is removed the next one is taken.
TEST_F(WebHostTest, TheStoreRefusesReportsPastItsCountUntilOneIsRemoved) {
  WebHost::Options options;
  options.maxCrashReports = 2;
  options.crashesPerHour = 100;
  start(options);
  // The quota is set high enough that the only refusals are those of the store.
  auto send = [&](const std::string& text) {
    return post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", kCrashLog},
                                              {"crashNetTraffic", "crash.VQ4Yorn.net", text}})
        .status;
  };
  EXPECT_EQ(send("one"), 200);
  EXPECT_EQ(send("two"), 200);
  EXPECT_EQ(send("three"), 503);
  EXPECT_EQ(crashFiles(), (std::set<std::string>{"1.log", "1.net", "2.log", "2.net"}));
  EXPECT_TRUE(host->getCrashes().remove(1));
  // The second removal finds nothing and says so, rather than reporting success again.
  EXPECT_FALSE(host->getCrashes().remove(1));
  EXPECT_EQ(send("four"), 200);
  // The new report is number 3: the number of the removed one is not given again, and the refused
  // report used none up.
  EXPECT_EQ(crashFiles(), (std::set<std::string>{"2.log", "2.net", "3.log", "3.net"}));
  EXPECT_EQ(readWhole(crashFolder() + "/3.net"), "four");
}

// The files of all reports are bounded too: a report that would take them past the bound is refused,
// from its Content-Length before its body or from its files, and a smaller one still fits.
TEST_F(WebHostTest, TheStoreRefusesReportsPastItsBytes) {
  WebHost::Options options;
  options.maxCrashBytes = 1 << 20;
  options.crashesPerHour = 100;
  start(options);
  auto send = [&](size_t bytes) {
    return post(HTTPfile::PATH_CRASH_REPORT,
                {{"crashLog", "crash.VQ4Yorn.log", kCrashLog},
                 {"crashNetTraffic", "crash.VQ4Yorn.net", std::string(bytes, 'n')}})
        .status;
  };
  EXPECT_EQ(send(700 << 10), 200);
  EXPECT_EQ(send(400 << 10), 503);
  // The host is asked directly with the announced length alone, which shows that it can refuse
  // before a byte of the body is read.
  const std::optional<WebHost::Reply> refused =
      host->admit(HTTPfile::PATH_CRASH_REPORT, "127.0.0.1", 1700000000, 400 << 10);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(send(200 << 10), 200);
  EXPECT_EQ(host->getCrashes().count(), 2);
  EXPECT_LE(host->getCrashes().bytes(), int64_t{1} << 20);
}

// A report that was refused for what it holds costs no quota, however often it comes: a flood of
// broken posts from one sender leaves its honest report room.
TEST_F(WebHostTest, ARefusedCrashReportGivesItsQuotaBack) {
  WebHost::Options options;
  options.crashesPerHour = 1;
  start(options);
  // Both kinds of broken post, a form with a log that is not the game's and a body that is no
  // form. Ten of them would use up a quota of one many times over if they counted.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", "no log"}}).status, 400);
    EXPECT_EQ(
        httpRequest(port, "POST", HTTPfile::PATH_CRASH_REPORT, {"Content-Type: " + kMultipart}, "x").status,
        400);
  }
  EXPECT_EQ(post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", kCrashLog}}).status, 200);
  // The report just taken did count, so the quota is in force and the result above does not come
  // from a missing limit.
  EXPECT_EQ(post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", kCrashLog}}).status, 429);
}

// A store filled by a crowd of senders, one report each, takes a new sender's report in the place of
// the oldest; a sender that would hold more than any other is refused, and so is a report larger
// than its share of the store, each before its body too, and the log says so once a minute with the
// count of senders. The index and the files stay one.
TEST_F(WebHostTest, AFullStoreTakesANewSendersReportInThePlaceOfTheOldestOfThoseThatHoldTheMost) {
  WebHost::Options options;
  options.maxCrashReports = 10;
  options.maxCrashBytes = 1 << 20;
  // The test's requests come from this address, and as the trusted proxy it may name the real
  // sender in X-Forwarded-For. This lets one machine play many senders.
  options.trustProxy = "127.0.0.1";
  start(options);
  // The text becomes the third group of an IPv6 address, so each value is a sender in a /48 of its
  // own.
  auto sendFrom = [&](const std::string& site, size_t traffic = 0) {
    std::vector<FormPart> parts = {{"crashLog", "crash.VQ4Yorn.log", kCrashLog}};
    if (traffic > 0) parts.push_back({"crashNetTraffic", "crash.VQ4Yorn.net", std::string(traffic, 'n')});
    return httpRequest(port, "POST", HTTPfile::PATH_CRASH_REPORT,
                       {"Content-Type: " + kMultipart, "X-Forwarded-For: 2001:db8:" + site + "::1"},
                       formBody(parts));
  };
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(sendFrom(std::to_string(i)).status, 200) << i;
  // Ten senders hold one report each, and the newcomer would hold one too. That is enough for the
  // oldest, report 1, to make room for it.
  const HttpReply newcomer = sendFrom("ffff");
  EXPECT_EQ(newcomer.status, 200) << newcomer.raw;
  EXPECT_EQ(newcomer.body, "Thank you! Your report is number 11.");
  // This sender holds a report already and would have two, more than any other holds, so nobody
  // gives way for it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sendFrom("2").status, 503);
  // A tenth of the store's bytes, past its share among eleven senders.
  const HttpReply large = sendFrom("fffe", 100 << 10);
  EXPECT_EQ(large.status, 503) << large.raw;
  EXPECT_EQ(large.body, "This error report is larger than the server can keep now. Please try again later.");
  // The same sender and size, asked before any body: the answer must be the one that the full post
  // got.
  const std::optional<WebHost::Reply> before =
      host->admit(HTTPfile::PATH_CRASH_REPORT, "2001:db8:fffe::1", 1700000000, 100 << 10);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->body, large.body);
  std::vector<int64_t> numbers;
  std::set<std::string> named;
  for (const CrashStore::Report& r : host->getCrashes().list()) {
    numbers.push_back(r.number);
    // The names that the index gives are gathered here and then compared with those in the folder,
    // so a file without an entry shows as well as an entry without its file.
    for (const CrashStore::StoredFile& f : r.files) named.insert(std::filesystem::path(f.path).filename());
  }
  EXPECT_EQ(numbers, (std::vector<int64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(crashFiles(), named);
  const std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Crash report 11 from 2001:db8:ffff::1: 1 files, in the place of 1 reports of 1 senders "
                     "that held as much or more."),
            std::string::npos)
      << log;
  EXPECT_EQ(
      occurrences(log,
                  "Crash report from 2001:db8:2::1 refused (no sender holds as much as it would), 1 refused "
                  "since the last line: the store holds 10 reports of 10 from 10 senders"),
      1u)
      << log;
  // Further refusals followed the first, two of the same sender and those of the large report, but
  // within the minute they write no line of their own.
  EXPECT_EQ(occurrences(log, " refused ("), 1u) << log;
}

// What a host stopped in the middle of a report left, files that no report names and temporary
// ones, goes when the next host starts; the reports it kept stay, and their numbers are never given
// again.
TEST_F(WebHostTest, AHostRemovesWhatAStoppedReportLeftAndNeverGivesANumberTwice) {
  start();
  ASSERT_EQ(post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", kCrashLog}}).status, 200);
  // The server goes before the host, since it holds a reference to it, and both must be gone
  // before a second host opens the same folder.
  server->stop();
  server.reset();
  host.reset();
  // A mix of what can be left over: finished files of a report that is not in the index, temporary
  // ones, one of which bears the number of the report that was kept, and a file with a much higher
  // number.
  for (const char* left : {"2.log", "2.jpg", "2.net.tmp4242", "1.jpg.tmp999999", "7.log"})
    writeBytes(crashFolder() + "/" + left, {'x'});
  start();
  EXPECT_EQ(crashFiles(), (std::set<std::string>{"1.log"}));
  const HttpReply next = post(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", kCrashLog}});
  // The next number follows the kept report, so the stray file with the 7 did not count.
  EXPECT_EQ(next.body, "Thank you! Your report is number 2.");
}

// The time is passed to admit(), so an hour goes by without waiting. Two reports an hour means
// that one more is allowed every 1800 seconds: after the two at 1000 and 1001, a third is refused
// at 2799 and admitted at 2801, and the one right after it is refused again.
TEST_F(WebHostTest, EachSenderSendsAFewCrashReportsAnHourAndOtherPathsAreNeverHeldBack) {
  WebHost::Options options;
  options.crashesPerHour = 2;
  start(options);
  const struct {
    const char* from;
    int64_t at;
    const char* path;
    int refused;  // 0: admitted
  } steps[] = {
      {"198.51.100.1", 1000, HTTPfile::PATH_CRASH_REPORT, 0},
      {"198.51.100.1", 1001, HTTPfile::PATH_CRASH_REPORT, 0},
      {"198.51.100.1", 1002, HTTPfile::PATH_CRASH_REPORT, 429},
      {"198.51.100.1", 1003, HTTPfile::PATH_HIGHSCORE_UPLOAD, 0},
      {"198.51.100.1", 1004, HTTPfile::PATH_NETTEST, 0},
      {"198.51.100.2", 1005, HTTPfile::PATH_CRASH_REPORT, 0},
      {"198.51.100.1", 1000 + 1799, HTTPfile::PATH_CRASH_REPORT, 429},
      {"198.51.100.1", 1000 + 1801, HTTPfile::PATH_CRASH_REPORT, 0},  // half an hour: one more
      {"198.51.100.1", 1000 + 1802, HTTPfile::PATH_CRASH_REPORT, 429},
  };
  // The steps build on each other: what is admitted in one uses up the quota of the next, so their
  // order must stay.
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.from) + " at " + std::to_string(s.at));
    const std::optional<WebHost::Reply> refusal = host->admit(s.path, s.from, s.at, 1000);
    // No reply means that the request is admitted, which the table writes as 0.
    EXPECT_EQ(refusal ? refusal->status : 0, s.refused);
    if (refusal) {
      EXPECT_EQ(refusal->body, "Too many error reports from here. Please try again later.");
    }
  }
}

TEST_F(WebHostTest, ASenderPastItsNewScoresAnHourIsRefusedAndAddsNothing) {
  WebHost::Options options;
  options.scoresPerHour = 2;
  start(options);
  // Two new entries use up the whole hour of this sender.
  EXPECT_EQ(post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(annAndBob())).status, 200);
  Record later;
  setHighScore(later.settings, 0, "Ann", 180000, 60, 2, 1700009000);
  // The entry differs from Ann's known one in score and time, so it is a third new one and past
  // the limit.
  const HttpReply refused = post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(later.bytes()));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, "Too many new scores from here. Please try again later.");
  EXPECT_EQ(host->getScores().count(), 2);
  // A table sent again is no new score; another sender has its own hour.
  EXPECT_EQ(post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(annAndBob())).status, 200);
  // Posted from another loopback address, which the host sees as a different sender; this is the
  // very table refused above.
  EXPECT_EQ(postForm(port, HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(later.bytes()), "127.0.0.2").status,
            200);
  EXPECT_EQ(host->getScores().count(), 3);
}

// The page is made when the table changes and served from that copy: the database is not read for
// it, even when it can no longer be.
TEST_F(WebHostTest, TheScorePageIsServedFromTheCopyMadeWhenTheTableChanged) {
  start();
  ASSERT_EQ(post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(annAndBob())).status, 200);
  const HttpReply made = httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE);
  ASSERT_NE(made.body.find("2 entries in all."), std::string::npos) << made.body;
  // A second connection to the same file, closed again at the end of the statement. From here on
  // any read of the scores by the running host must fail, so a page that still comes can only be
  // the copy.
  Database(engine.folder() + "/" + WebHost::DATABASE_FILE, Database::Open::EXISTING)
      .execute("DROP TABLE scores");
  for (int i = 0; i < 3; ++i) {
    const HttpReply again = httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, made.body);
  }
  Record later;
  setHighScore(later.settings, 0, "Dee", 180000, 60, 2, 1700009000);
  // The upload does need the database and fails, and the failure must not replace the page that
  // was made before.
  EXPECT_EQ(post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(later.bytes())).status, 500);
  EXPECT_EQ(httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE).body, made.body);
}

// Uploads and pages from many senders at once, on several serving threads: every upload is taken
// whole, and every page shows a table as it stood after some upload.
TEST_F(WebHostTest, UploadsAndPagesAtOnceOnSeveralThreadsLoseNothing) {
  WebHost::Options options;
  // High enough that no upload is refused for its number, since a refusal would look like a lost
  // one.
  options.scoresPerHour = 1000000;
  options.threads = 4;
  start(options);
  // Six uploaders with 15 uploads of ten entries each make the 900 entries expected at the end.
  constexpr int kUploaders = 6, kUploads = 15;
  std::atomic<int> taken{0}, pages{0}, badPages{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  // Each thread takes u by value, since the loop goes on changing it; everything else is shared by
  // reference, and the counters are atomic for that reason.
  for (int u = 0; u < kUploaders; ++u)
    threads.emplace_back([&, u] {
      for (int n = 0; n < kUploads; ++n) {
        // Uploader, upload and slot together make each name unique, so no entry is known already
        // and no bound on the entries of a name can drop one.
        Record r;
        for (int i = 0; i < SavedSettings::HIGHSCORE_COUNT; ++i)
          setHighScore(r.settings, i,
                       "u" + std::to_string(u) + "n" + std::to_string(n) + "e" + std::to_string(i),
                       1000 + n * 10 + i, 1 + i, 1, static_cast<uint32_t>(1700000000 + n * 10 + i));
        const HttpReply reply = postForm(port, HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(r.bytes()),
                                         "127.0.1." + std::to_string(u + 1));
        // Counts only an upload whose ten entries were all new; an error or a partly known table
        // leaves the count short.
        if (reply.body.rfind("10 new in the world-wide table", 0) == 0) ++taken;
      }
    });
  for (int p = 0; p < 3; ++p)
    threads.emplace_back([&] {
      while (!done) {
        const HttpReply page = httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE);
        ++pages;
        // Each upload adds ten entries, so a page made between two uploads shows a count that ends
        // in 0. An upload caught half done would show another digit.
        const bool whole = page.status == 200 && page.body.find("</html>") != std::string::npos &&
                           (page.body.find("0 entries in all.") != std::string::npos ||
                            page.body.find("No scores yet.") != std::string::npos);
        if (!whole) ++badPages;
      }
    });
  // The uploaders stand first in the list and are joined first, so the readers keep asking until
  // the last upload has been answered.
  for (int u = 0; u < kUploaders; ++u) threads[u].join();
  done = true;
  for (size_t t = kUploaders; t < threads.size(); ++t) threads[t].join();
  EXPECT_EQ(taken, kUploaders * kUploads);
  EXPECT_EQ(host->getScores().count(), kUploaders * kUploads * SavedSettings::HIGHSCORE_COUNT);
  EXPECT_GT(pages, 0);
  EXPECT_EQ(badPages, 0);
  EXPECT_NE(httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE).body.find("900 entries in all."),
            std::string::npos);
}

// A sender answered for its upload finds its entry on its next read of the page, while other
// readers keep the serving threads busy with the page.
TEST_F(WebHostTest, AnUploadAnsweredIsOnTheNextReadOfThePageUnderLoad) {
  WebHost::Options options;
  options.scoresPerHour = 1000000;
  options.threads = 4;
  start(options);
  // The readers are more than the serving threads, so the page is asked for all the time while the
  // uploads go on.
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 6; ++i)
    readers.emplace_back([&] {
      while (!done) httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE);
    });
  int stale = 0;
  constexpr int kUploads = 150;
  for (int n = 0; n < kUploads; ++n) {
    Record r;
    const std::string name = "rw" + std::to_string(n);
    // Each score is higher than the one before, so the newest entry stands at the top and cannot
    // fall off a page that shows a limited number of rows.
    setHighScore(r.settings, 0, name, 100000 + n, 10, 1, static_cast<uint32_t>(1700000000 + n));
    ASSERT_EQ(postForm(port, HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(r.bytes()), "127.0.2.1").status, 200);
    // The page is read from the address that uploaded, and only after the answer to the upload has
    // come.
    const HttpReply page = httpRequest(port, "GET", WebHost::PATH_SCORE_TABLE, {}, "", "127.0.2.1");
    // The whole cell is searched for, since the bare name rw1 would also be found in rw10.
    if (page.body.find("<td>" + name + "</td>") == std::string::npos) ++stale;
  }
  done = true;
  for (std::thread& t : readers) t.join();
  // Misses are counted instead of stopping at the first, so a failure tells how often it happens.
  EXPECT_EQ(stale, 0) << "of " << kUploads;
}

// Without its checkpoints the database's write-ahead log grows by every upload, past any disk.
TEST_F(WebHostTest, UploadsOfNewEntriesLeaveTheWriteAheadLogUnderItsBound) {
  WebHost::Options options;
  options.scoresPerHour = 1000000;
  start(options);
  // 300 uploads of ten new entries write enough that a log which is never checkpointed would pass
  // the bound checked below.
  constexpr int kUploads = 300;
  for (int n = 0; n < kUploads; ++n) {
    Record r;
    for (int i = 0; i < SavedSettings::HIGHSCORE_COUNT; ++i)
      setHighScore(r.settings, i, "p" + std::to_string(n) + "e" + std::to_string(i), 1000 + n * 10 + i, 1 + i,
                   1, static_cast<uint32_t>(1700000000 + n * 10 + i));
    ASSERT_EQ(post(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(r.bytes())).status, 200) << n;
  }
  EXPECT_EQ(host->getScores().count(), kUploads * SavedSettings::HIGHSCORE_COUNT);
  // SQLite keeps the log beside the database under its name with this ending, and removes it when
  // the last connection closes cleanly, so it is looked at while the host still runs.
  const std::string wal = engine.folder() + "/" + WebHost::DATABASE_FILE + "-wal";
  ASSERT_TRUE(std::filesystem::exists(wal));
  // Twice the bound, because the log may grow past it by what is written before a checkpoint takes
  // effect.
  EXPECT_LT(std::filesystem::file_size(wal), 2 * static_cast<uintmax_t>(WebHost::WAL_BYTES));
}

// The game's own requests, made by its HTTP service as the screens make them.
TEST_F(WebHostTest, TheGamesOwnPostsAreAnswered) {
  start();
  // Points the game's HTTP service at this test's server; it must be set before the first request
  // asks getWebHost().
  Config::writeText("HTTPfile", "webHost", "http://127.0.0.1:" + std::to_string(port));
  // Makes one request as the game does, waits for it and returns its status with the lines of the
  // reply, or with the error text as a single line, so each outcome can be compared in one step.
  auto run = [](const std::string& path, const std::vector<Part>& parts) {
    KivBase fields;
    for (const Part& p : parts)
      fields.addLast(
          new HttpFormField(p.name, p.fileName, p.data.data(), static_cast<int32_t>(p.data.size())));
    HTTPfile request(HTTPfile::getWebHost(), path, &fields);
    // The fields go as soon as the request is made, while it may still be running, so it must not
    // need them any longer.
    fields.deleteChildren();
    int status = HTTPfile::STATUS_RUNNING;
    // A request that never ends leaves the loop after two minutes with the status still running,
    // which fails the comparison instead of hanging the test.
    const auto end = Clock::now() + std::chrono::seconds(120);
    while ((status = request.getStatus()) == HTTPfile::STATUS_RUNNING && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::make_pair(status, status == HTTPfile::STATUS_SUCCEEDED
                                      ? request.getResponseLines()
                                      : std::vector<std::string>{request.getErrorText()});
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(run(HTTPfile::PATH_NETTEST, netTestForm()),
            std::make_pair(int{HTTPfile::STATUS_SUCCEEDED}, Lines{kMaster}));
  // The host's reply holds a line break between its two sentences, and the game gets them as two
  // lines.
  EXPECT_EQ(
      run(HTTPfile::PATH_HIGHSCORE_UPLOAD, scoreForm(annAndBob())),
      std::make_pair(int{HTTPfile::STATUS_SUCCEEDED},
                     Lines{"2 new in the world-wide table, 0 there already.", "8 left out (not verified)."}));
  EXPECT_EQ(run(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "./crash.VQ4Yorn.log", kCrashLog}}),
            std::make_pair(int{HTTPfile::STATUS_SUCCEEDED}, Lines{"Thank you! Your report is number 1."}));
  // The log is none of the game's and its field comes twice. On a failure the game has only the
  // status to show, not the host's reason.
  EXPECT_EQ(run(HTTPfile::PATH_CRASH_REPORT, {{"crashLog", "crash.VQ4Yorn.log", std::string(10, '\0')},
                                              {"crashLog", "crash.VQ4Yorn.log", "again"}}),
            std::make_pair(int{HTTPfile::STATUS_FAILED}, Lines{"Failed with status code: 400"}));
}

// The usage and the manual page say of each option what its table says, its default included, and
// the table reads the command line into the defaults that it shows.
TEST(WebHostOptions, TheManualPageSaysWhatTheTableOfOptionsSays) {
  // The comparison returns what it found different as text, so a failure prints the disagreement
  // itself.
  EXPECT_EQ(manualDisagreement("vq4yorn-webhost.8", ServiceOptions::entriesOf(WebHost::describeOptions)), "");
  EXPECT_NE(std::string(WebHost::usage()).find("(default 127.0.0.1:23005)"), std::string::npos);

  // Untouched defaults to compare with, so the test does not repeat their numbers.
  const WebHost::Options defaults;
  WebHost::Options o;
  std::string error;
  // Starts as true, so that the check below shows that parsing clears it when no help was asked
  // for.
  bool help = true;
  ASSERT_TRUE(WebHost::parseOptions({"--table-rows", "7", "--remove-crash", "12"}, &o, &error, &help))
      << error;
  EXPECT_FALSE(help);
  EXPECT_EQ(o.tableRows, 7);
  // One option sets two things here, the task to do and the number of the report it is for.
  EXPECT_EQ(o.task, WebHost::Task::REMOVE_CRASH);
  EXPECT_EQ(o.removeCrash, 12);
  // An option that was not on the command line keeps its default.
  EXPECT_EQ(o.maxScores, defaults.maxScores);
}

}  // namespace
