/*
 * Answers the requests of the web host: it names the paths and the form limits of each, takes
 * score and crash uploads into one database and hands out the score and help pages. A crash report
 * first passes admit(), which charges its sender's quota, and then answerForms(), which gives the
 * charge back unless the report was kept. Score entries are charged after they are stored, by the
 * number of new ones. Uploads, quotas and table reads run under `mutex`. The score page is a
 * finished copy under pageMutex, current while its version equals tableVersion.
 */
#include "tools/webhost/WebHost.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/net/HTTPfile.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextErrorReport.h"
#include "platform/Fs.h"
#include "platform/Sys.h"
#include "tools/common/ServiceOptions.h"
#include "tools/webhost/HttpStatus.h"
#include "tools/webhost/IpText.h"
#include "tools/webhost/ScorePage.h"

namespace {

using namespace http_status;
// What a form's part headers and boundaries may add to its fields.
constexpr size_t kRoomPerPart = 1024;
// The longest text field a connection test sends: the product token or the version text.
constexpr size_t kMaxTextField = 64;

// How many leading bits of an IPv6 address make one sender: a line's /64 for scores, a site's /48
// for crash reports, whose files cost the disk.
constexpr int kScoreSenderBits = 64;
constexpr int kCrashSenderBits = 48;
// A full crash store gets a line in the log at most this often.
constexpr int64_t kStoreFullLogEvery = 60;

const char kUsage[] =
    "Usage: webhost [options]\n"
    "\n"
    "The web host of VQ4Yorn: the connection test of the network wizard, the score and crash\n"
    "report uploads, the world-wide score table and the online help, in plain HTTP (put it behind a\n"
    "TLS reverse proxy for the Internet). Run it in a folder of its own: it keeps its log\n"
    "(webhost.log, appended to, each line with its time), its database (webhost.db: the scores and\n"
    "the index of the crash reports) and the crash reports' files (crashes/) there. It ends on\n"
    "SIGINT or SIGTERM.\n"
    "\n"
    "  POST /vq4/nettest.php          gameName VQ4Yorn and a gameVersion: answers the master server\n"
    "  POST /vq4/highscoreupload.php  HSTfile, the 908-byte settings record as the game writes it:\n"
    "                                 every entry of its table that carries the verification of a\n"
    "                                 game without cheats and holds what a game makes (a score from\n"
    "                                 0, a level of the schedule, a name, a time not after the\n"
    "                                 upload's) joins the world-wide table once (an entry is known by\n"
    "                                 its verification, which covers its name, score, level,\n"
    "                                 difficulty and time), so a table sent again adds nothing\n"
    "  POST /vq4/crashreport.php      crashLog (a log of the game), with or without crashScreenshot\n"
    "                                 and crashNetTraffic (none empty, each at most 8 MiB): kept as\n"
    "                                 crashes/<number>.log, .jpg and .net\n"
    "  GET  /vq4/highscoretable.php   the world-wide table, best scores first\n"
    "  GET  /vq4/onlinehelp.php       the help page\n"
    "  GET  / and /vq4/               lead to the world-wide table (a redirect, 302)\n"
    "A malformed form, a field that the path does not take or an upload that is not what the game\n"
    "sends is refused with a 4xx status. A sender is known by its address (by the last address of\n"
    "the last X-Forwarded-For when the request comes from --trust-proxy, a reverse proxy; an IPv6\n"
    "one by its /64, and by its /48 for crash reports); a sender past its quota is refused with\n"
    "429, before the body is read. In a full crash store a report takes the places of the oldest\n"
    "reports of the senders that hold the most (by the larger of their shares of the store's reports\n"
    "and bytes), while they hold at least what its own sender would with it; otherwise, or when it is\n"
    "larger than its share of the store's bytes among its senders, it is refused with 503, before its\n"
    "body.\n"
    "\n";

// A day as YYYY-MM-DD: its start, UTC.
bool readDate(const std::string& text, int64_t* value) {
  // The length comes first, so that the fixed positions read here and below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int64_t year = 0, month = 0, day = 0;
  if (!ServiceOptions::readInteger(text.substr(0, 4), 1970, 9999, &year) ||
      !ServiceOptions::readInteger(text.substr(5, 2), 1, 12, &month) ||
      !ServiceOptions::readInteger(text.substr(8, 2), 1, 31, &day))
    return false;
  // timegm reads the fields as UTC, where mktime would use the local zone, and it brings them into
  // range in place. 2024-03-01 goes in as year 124, month 2, day 1 and gives 1709251200;
  // 2023-02-30 comes back as March 2, which the comparison below refuses.
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  const std::time_t t = timegm(&tm);
  // A day the month does not have (02-30) comes back as another.
  if (tm.tm_mday != day || tm.tm_mon != month - 1) return false;
  *value = static_cast<int64_t>(t);
  return true;
}

// The option of each maintenance task.
std::string taskName(WebHost::Task task) {
  switch (task) {
    case WebHost::Task::LIST_CRASHES:
      return "--list-crashes";
    case WebHost::Task::REMOVE_CRASH:
      return "--remove-crash";
    case WebHost::Task::REMOVE_CRASHES_BEFORE:
      return "--remove-crashes-before";
    case WebHost::Task::REMOVE_ALL_CRASHES:
      return "--remove-all-crashes";
    // Serving is what the host does without a task, so it has no option and yields the empty text.
    case WebHost::Task::SERVE:
      break;
  }
  return "";
}

std::string defaultHelpPage() {
  // Looked for beside the program and not in the working folder, which holds the host's data.
  return (std::filesystem::path(plat::sys::exePath()).parent_path() / "readme.htm").string();
}

WebHost::Reply text(int status, std::string body) {
  return WebHost::Reply::text(status, std::move(body));
}

bool startsWithGameLog(const std::string& log) {
  // Without a line break find() gives npos and the whole text is taken as the first line. The mark
  // may stand anywhere in that line.
  const std::string first = log.substr(0, log.find('\n'));
  return first.find(WebHost::GAME_LOG_START) != std::string::npos;
}

// A version text as the game sends it: digits with at most one point between them.
bool versionLike(const std::string& v) {
  const size_t point = v.find('.');
  // Without a point the whole text is the first number, and "1" fills the second place only so
  // that the check below holds. "12" and "1.25" pass; "1." fails for its empty part, and "1.2.3"
  // because the second part still holds a point.
  const std::string whole = v.substr(0, point), part = point == std::string::npos ? "1" : v.substr(point + 1);
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 8 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return digits(whole) && digits(part);
}

}  // namespace

// A line of the log from the host's own work, which the server's threads write beside.
#define HOST_LOG(...)                              \
  do {                                             \
    std::lock_guard<std::mutex> logLock(logMutex); \
    KIV_LOG(__VA_ARGS__);                          \
  } while (false)

const char* WebHost::usage() {
  // Static, because the caller gets a bare pointer into the text: it is built on the first call
  // and stays until the program ends.
  static const std::string text = kUsage + ServiceOptions::usageOf(describeOptions);
  return text.c_str();
}

// One description serves both the usage text and the reading of the arguments. The options keep
// pointers into *o, and the values found there on entry are the defaults, so *o must outlive
// `line`.
void WebHost::describeOptions(ServiceOptions& line, Options* o) {
  line.integer("--port", 0, 65535, &o->port)
      .says("N", "TCP port to listen on", "; 0: one the system chooses");
  line.other("--bind", true,
             [o](const std::string& text, std::string*) {
               // What is stored is the form that ip_text::of() gives, not the text as typed; an
               // empty result marks text that is no address.
               const std::string address = ip_text::of(text);
               if (address.empty()) return false;
               o->bindAddress = address;
               return true;
             })
      .says("ADDRESS", "IPv4 or IPv6 address to listen on", ": this machine only", o->bindAddress);
  // As strict as the game is with the reply.
  line.endpoint("--master", &o->masterServer)
      .says("ADDRESS:PORT", "the master server that the connection test names, as the games reach it");
  line.path("--help-page", &o->helpPage)
      .says("FILE", "the online help page", "", "readme.htm beside this program");
  line.integer("--max-crash-reports", 1, 1000000, &o->maxCrashReports)
      .says("N",
            "crash reports kept at most; past them a report takes the place of another's or is refused with "
            "503");
  line.integer("--crashes-per-hour", 1, 1000000, &o->crashesPerHour)
      .says("N", "crash reports taken from one sender in an hour; more are refused with 429");
  line.integer("--table-rows", 1, 10000, &o->tableRows).says("N", "entries the score table shows");
  line.integer("--scores-per-hour", 1, 1000000000, &o->scoresPerHour)
      .says("N",
            "new score entries taken from one sender in an hour; an upload with more is refused with 429");
  line.integer("--best-per-name", 1, 1000000, &o->bestPerName)
      .says("N", "entries of one name kept in the table, the best");
  line.integer("--max-scores", 1, 1000000000, &o->maxScores)
      .says("N", "entries kept in the table in all, the best");
  line.seconds("--request-seconds", 3600.0, &o->requestSeconds)
      .says("S",
            "the longest a request may take, from its connection to its end; a body has longer when its "
            "length at --min-body-rate needs it");
  line.integer("--max-connections", 1, 1000000, &o->maxConnections)
      .says("N",
            "connections open at once; past them a new one that brings its whole request is served all "
            "the same, and for another the network that holds the most connections without their headers "
            "closes its oldest when it holds more than the new one's would, or the new one is closed",
            "; fewer when the process may not open as many files");
  line.integer("--per-address", 1, 1000000, &o->perAddress)
      .says("N", "requests open at once from one sender, counted once their headers are in");
  // 0.0.0.0 and :: are no one's address, never a proxy's.
  line.other("--trust-proxy", true,
             [o](const std::string& text, std::string*) {
               const std::string address = ip_text::of(text);
               if (address.empty() || ip_text::unspecified(address)) return false;
               o->trustProxy = address;
               return true;
             })
      .says("ADDRESS",
            "the reverse proxy at this IPv4 or IPv6 address names the sender in its X-Forwarded-For",
            ": the header is never read", "none");
  line.seconds("--header-seconds", 3600.0, &o->headerSeconds)
      .says("S", "the longest the request line and headers may take, from the connection on");
  line.bytes("--min-body-rate", 0, uint64_t{1} << 30, &o->minBodyRate)
      .says("BYTES",
            "bytes a second that a body keeps up over the last --body-window-seconds once that old and "
            "past its grace, or it is cut off with 408; a body has its grace and its length at this pace "
            "to come",
            "; 0: no floor");
  line.seconds("--body-grace-seconds", 3600.0, &o->bodyGraceSeconds)
      .says("S", "a body's grace before --min-body-rate holds");
  line.seconds("--body-window-seconds", 3600.0, &o->bodyWindowSeconds)
      .says("S", "the last seconds of a body over which --min-body-rate is judged");
  // From 1 MiB to 1 TiB. The shift needs the 64-bit type, since 1 << 40 does not fit an int.
  line.bytes("--max-crash-bytes", uint64_t{1} << 20, uint64_t{1} << 40, &o->maxCrashBytes)
      .says("BYTES",
            "the crash reports' files kept at most in all; past them a report takes the place of others' "
            "or is refused with 503");
  line.integer("--threads", 1, 64, &o->threads).says("N", "threads that serve the connections");
  // The maintainer's tasks: one at a time.
  auto task = [&line, o](const std::string& name, Task kind,
                         std::function<bool(const std::string&)> value) -> ServiceOptions& {
    // The handler runs later, inside read(), when the arguments of this call are gone, so it
    // captures copies of them. A null `value` marks a task without an argument.
    return line.other(name, value != nullptr, [=](const std::string& text, std::string* why) {
      if (value != nullptr && !value(text)) return false;
      // SERVE means that no task was given yet, so whichever comes second is refused.
      // --list-crashes followed by --remove-crash 5 gives "--list-crashes and --remove-crash
      // cannot be given together".
      if (o->task != Task::SERVE) {
        *why = o->task == kind ? name + " cannot be given twice"
                               : taskName(o->task) + " and " + name + " cannot be given together";
        return false;
      }
      o->task = kind;
      return true;
    });
  };
  line.heading("Maintenance (one at a time, on the database of this folder, beside a running host too):");
  task(taskName(Task::LIST_CRASHES), Task::LIST_CRASHES, nullptr)
      .says("", "lists the crash reports kept, then ends");
  task(taskName(Task::REMOVE_CRASH), Task::REMOVE_CRASH, [o](const std::string& text) {
    return ServiceOptions::readInteger(text, 1, INT64_MAX, &o->removeCrash);
  }).says("N", "removes crash report N and its files, then ends");
  task(taskName(Task::REMOVE_CRASHES_BEFORE), Task::REMOVE_CRASHES_BEFORE, [o](const std::string& text) {
    return readDate(text, &o->removeBefore);
  }).says("YYYY-MM-DD", "removes the crash reports received before that day (UTC), then ends");
  task(taskName(Task::REMOVE_ALL_CRASHES), Task::REMOVE_ALL_CRASHES, nullptr)
      .says("", "removes every crash report, then ends");
}

bool WebHost::parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                           bool* help) {
  ServiceOptions line;
  describeOptions(line, options);
  // A call for help returns true as well, so the caller has to look at *help before it goes on to
  // start a host.
  const ServiceOptions::Outcome outcome = line.read(args, error);
  *help = outcome == ServiceOptions::Outcome::HELP;
  return outcome != ServiceOptions::Outcome::REFUSED;
}

const std::vector<WebHost::Route>& WebHost::routes() {
  // The flag is true for the paths that take a form, the same ones that formRules() has rules for;
  // a new form path needs an entry in both. The list is static because routeOf() hands out
  // pointers into it.
  static const std::vector<Route> kRoutes = {{HTTPfile::PATH_NETTEST, true},
                                             {HTTPfile::PATH_HIGHSCORE_UPLOAD, true},
                                             {HTTPfile::PATH_CRASH_REPORT, true},
                                             {PATH_SCORE_TABLE, false},
                                             {PATH_ONLINE_HELP, false},
                                             {PATH_ROOT, false},
                                             {PATH_FOLDER, false}};
  return kRoutes;
}

// Each rule holds the field's name, whether it is a file, its most bytes and whether it is
// required. A path that takes no form gets no rules, which maxBodyBytes() turns into 0.
std::vector<WebForm::Rule> WebHost::formRules(const std::string& path) {
  if (path == HTTPfile::PATH_NETTEST)
    return {{"gameName", false, kMaxTextField, true}, {"gameVersion", false, kMaxTextField, true}};
  if (path == HTTPfile::PATH_HIGHSCORE_UPLOAD) return {{"HSTfile", true, SavedSettings::SIZE, true}};
  if (path == HTTPfile::PATH_CRASH_REPORT) {
    // Taken from the store's own list of kinds, so that the form accepts the fields the store can
    // file.
    std::vector<WebForm::Rule> rules;
    for (const CrashStore::Kind& k : CrashStore::kinds())
      rules.push_back({k.field, true, ContextErrorReport::MAX_FILE_SIZE, k.required});
    return rules;
  }
  return {};
}

// Room for each field at its bound and its part header, and once more for what closes the body. A
// connection test may hold 1024 + 2 * (64 + 1024) = 3200 bytes.
size_t WebHost::maxBodyBytes(const std::string& path) {
  const std::vector<WebForm::Rule> rules = formRules(path);
  size_t total = kRoomPerPart;
  for (const WebForm::Rule& r : rules) total += r.maxBytes + kRoomPerPart;
  return rules.empty() ? 0 : total;
}

// The match is exact, and null means that the host has no such path.
const WebHost::Route* WebHost::routeOf(const std::string& path) {
  for (const Route& r : routes())
    if (path == r.path) return &r;
  return nullptr;
}

WebHost::Reply WebHost::Reply::text(int status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// `scores` and `crashes` are built on `database`. Members are built in the order of their
// declaration, whatever the order written here, so the class must declare `database` before both.
WebHost::WebHost(const Options& opts, const std::string& folder, const std::string& databasePath)
    : options(opts),
      database(databasePath.empty() ? folder + "/" + DATABASE_FILE : databasePath),
      scores(database, {opts.bestPerName, opts.maxScores}),
      crashes(database, folder + "/" + CRASH_FOLDER, {opts.maxCrashReports, opts.maxCrashBytes}),
      crashQuota(opts.crashesPerHour, kCrashSenderBits),
      scoreQuota(opts.scoresPerHour, kScoreSenderBits) {
  // The page is read while an upload commits; a commit waits for no disk (a power cut may lose the
  // last ones, never the file); the write-ahead log is cut back to its bound at each checkpoint.
  database.execute(
      Kiv::format("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=%lld;",
                  static_cast<long long>(WAL_BYTES))
          .c_str());
  // Filled in before the file is read, so that the warning below can name the path tried.
  if (options.helpPage.empty()) options.helpPage = defaultHelpPage();
  std::vector<uint8_t> page;
  // The page is read once, so a changed file shows after a restart. Without it helpText stays
  // empty and answerPage() answers 404 for the help path, while the host runs on.
  if (plat::fs::readWholeFile(options.helpPage, &page))
    helpText.assign(page.begin(), page.end());
  else
    KIV_LOG("Warning: no help page at %s.", options.helpPage.c_str());
  // What a report left when the host was stopped in its middle.
  if (const int strays = crashes.removeStrays(); strays > 0)
    KIV_LOG("Removed %d files in %s that no crash report names.", strays, crashes.getFolder().c_str());
}

// The line goes through "%s" because it may hold percent signs, which must not be read as a
// format. The macro locks logMutex, so a caller that holds it already would block.
void WebHost::log(const std::string& line) {
  HOST_LOG("%s", line.c_str());
}

// Returns a shared copy, which stays whole for its reader when a newer page takes its place. The
// locks are taken in the order makingPage, mutex, pageMutex; tableChanged() also takes pageMutex
// while `mutex` is held, and the reverse order anywhere could leave two threads waiting for each
// other.
std::shared_ptr<const std::string> WebHost::currentScorePage() {
  {
    // The usual way: while the copy is current a reader takes only pageMutex, and so does not wait
    // for an upload that is being stored.
    std::lock_guard<std::mutex> lock(pageMutex);
    if (scorePage.html != nullptr && scorePage.version == tableVersion) return scorePage.html;
  }
  // The copy is older than the table: never shown to a reader that may have been answered for the
  // change. Made by one reader, the others waiting for it.
  std::lock_guard<std::mutex> making(makingPage);
  std::lock_guard<std::mutex> tables(mutex);
  // Looked at again under all three locks: a reader that waited for makingPage may find the page
  // already made by the one before it.
  Page seen;
  {
    std::lock_guard<std::mutex> lock(pageMutex);
    seen = scorePage;
    if (seen.html != nullptr && seen.version == tableVersion) return seen.html;
  }
  try {
    // `mutex` is still held, so no upload can change the table between this reading and the
    // version stored with it.
    const std::shared_ptr<const std::string> html = renderScorePage();
    std::lock_guard<std::mutex> lock(pageMutex);
    scorePage = {html, tableVersion};
    return html;
  } catch (const Database::Error& e) {
    HOST_LOG("Database error on %s: %s", PATH_SCORE_TABLE, e.what());
    // The older copy, or null when no page was ever made, which answerPage() turns into a 500. The
    // stored version stays as it was, so the next reader tries again.
    return seen.html;
  }
}

std::shared_ptr<const std::string> WebHost::renderScorePage() {
  // Needs `mutex`, which both callers hold: the rows and the count must come from the same state
  // of the table.
  return std::make_shared<const std::string>(
      ScorePage::render(scores.best(options.tableRows), scores.count()));
}

// Called with `mutex` held, after an upload brought entries that stayed. The page is made before
// pageMutex is taken, so readers get the old copy meanwhile and do not wait.
void WebHost::tableChanged() {
  changedSincePage = false;
  std::shared_ptr<const std::string> html;
  try {
    html = renderScorePage();
  } catch (const Database::Error& e) {
    HOST_LOG("Database error on %s: %s", PATH_SCORE_TABLE, e.what());
  }
  std::lock_guard<std::mutex> lock(pageMutex);
  // The version rises even when no page could be made. The old copy then no longer matches, and
  // the next reader makes a new one.
  ++tableVersion;
  if (html != nullptr) scorePage = {html, tableVersion};
}

// Asked before the body is read; nullopt lets the request go on. Only crash reports are judged
// here, since the number of new entries in a score upload is known only once its record has been
// compared with the table.
std::optional<WebHost::Reply> WebHost::admit(const std::string& path, const std::string& from, int64_t now,
                                             size_t length) {
  if (path != HTTPfile::PATH_CRASH_REPORT) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex);
  try {
    // Cut to as many bits as crashQuota uses, so that the store and the quota mean the same
    // sender.
    const std::string sender = AddressQuota::keyOf(from, kCrashSenderBits);
    // The store is asked before the quota, so a report refused for want of room costs its sender
    // nothing.
    if (const CrashStore::Result room = crashes.admits(length, sender); room != CrashStore::Result::KEPT)
      return storeRefusal(room, from, sender, length, now);
  } catch (const Database::Error& e) {
    HOST_LOG("Database error on %s: %s", path.c_str(), e.what());
    return text(INTERNAL_ERROR, "The server could not keep this. Please try again later.");
  }
  // A success has charged the sender for one report. answerForms() or refund() gives that back
  // when the report is not kept.
  if (!crashQuota.take(from, now)) {
    HOST_LOG("Crash report from %s refused: %d an hour from one sender.", from.c_str(),
             options.crashesPerHour);
    return text(TOO_MANY, "Too many error reports from here. Please try again later.");
  }
  return std::nullopt;
}

WebHost::Reply WebHost::answerForm(const std::string& path, const WebForm& form, const std::string& from,
                                   int64_t now) {
  // A batch of one, so that a single form goes through the same lock, refund and page update. Only
  // the form's address is passed on, so it must live until the call returns.
  return answerForms({{path, &form, from, now}}).front();
}

// Answers a batch under one lock, with one reply for each form in the same order. However many
// uploads changed the table, the page is made once, at the end.
std::vector<WebHost::Reply> WebHost::answerForms(const std::vector<Form>& forms) {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Reply> replies;
  for (const Form& f : forms) {
    replies.push_back(answerFormLocked(f.path, *f.form, f.from, f.now));
    // What the store did not keep costs the sender nothing: a flood of broken reports spends no
    // honest report's quota.
    if (f.path == HTTPfile::PATH_CRASH_REPORT && replies.back().status != OK)
      crashQuota.giveBack(f.from, f.now);
  }
  // Done before the replies are handed back, so that a sender who has its answer does not then get
  // the page from before its upload.
  if (changedSincePage) tableChanged();
  return replies;
}

// For an admitted crash report that does not get as far as answerForms(), which gives back by
// itself: both for the same report would return one charge twice. Other paths were charged nothing
// by admit(), so they are passed over.
void WebHost::refund(const std::string& path, const std::string& from, int64_t now) {
  if (path != HTTPfile::PATH_CRASH_REPORT) return;
  std::lock_guard<std::mutex> lock(mutex);
  crashQuota.giveBack(from, now);
}

// Counts the refusal and words the reply, for admit() before the body and for crashReport() after
// it. Both hold `mutex`, which guards the counts in storeFull.
WebHost::Reply WebHost::storeRefusal(CrashStore::Result room, const std::string& from,
                                     const std::string& sender, uint64_t bytes, int64_t now) {
  const bool tooLarge = room == CrashStore::Result::TOO_LARGE;
  ++storeFull.since;
  // INT64_MIN means that no line was written yet. It is tested first because subtracting it from
  // `now` would overflow. After a line at 100, refusals at 110 and 130 are only counted, and one
  // at 165 writes the next line with 3 refused.
  if (storeFull.logged == INT64_MIN || now - storeFull.logged >= kStoreFullLogEvery) {
    const std::string why = tooLarge ? Kiv::format("%llu bytes, past its share of the full store, %llu",
                                                   static_cast<unsigned long long>(bytes),
                                                   static_cast<unsigned long long>(crashes.fairShare(sender)))
                                     : std::string("no sender holds as much as it would");
    HOST_LOG("Crash report from %s refused (%s), %d refused since the last line: %s", from.c_str(),
             why.c_str(), storeFull.since, crashes.fullness().c_str());
    storeFull.logged = now;
    storeFull.since = 0;
  }
  return text(UNAVAILABLE, tooLarge ? "This error report is larger than the server can keep now. Please try "
                                      "again later."
                                    : "The error reports are full. Please try again later.");
}

// The caller holds `mutex`. A database error ends in a reply here, so that one failing form does
// not keep the others of its batch from their answers.
WebHost::Reply WebHost::answerFormLocked(const std::string& path, const WebForm& form,
                                         const std::string& from, int64_t now) {
  // A form that was refused brings its own status and text. One that was merely never finished has
  // neither, and gets a 400 with an empty body.
  if (!form.isComplete())
    return text(form.refused() ? form.refusalStatus() : BAD_REQUEST, form.refusalText());
  try {
    if (path == HTTPfile::PATH_NETTEST) return netTest(form);
    if (path == HTTPfile::PATH_HIGHSCORE_UPLOAD) return scoreUpload(form, from, now);
    if (path == HTTPfile::PATH_CRASH_REPORT) return crashReport(form, from, now);
  } catch (const Database::Error& e) {
    HOST_LOG("Database error on %s: %s", path.c_str(), e.what());
    return text(INTERNAL_ERROR, "The server could not keep this. Please try again later.");
  }
  return text(NOT_FOUND, "Not found.");
}

// `r` is the HTML reply of the two pages; the redirect and the errors are built by text() in its
// place. No lock is held here, as currentScorePage() takes what it needs.
WebHost::Reply WebHost::answerPage(const std::string& path) {
  Reply r;
  r.contentType = "text/html; charset=utf-8";
  if (path == PATH_SCORE_TABLE) {
    const std::shared_ptr<const std::string> page = currentScorePage();
    if (page == nullptr) return text(INTERNAL_ERROR, "The table cannot be read now. Please try again later.");
    r.body = *page;
    return r;
  }
  // Someone who types the host's name, or the game's folder, finds the scores.
  if (path == PATH_ROOT || path == PATH_FOLDER) {
    // The body names the address as well, for a client that does not follow the location.
    Reply redirect = text(FOUND, std::string("The world-wide scores are at ") + PATH_SCORE_TABLE + ".\r\n");
    redirect.location = PATH_SCORE_TABLE;
    return redirect;
  }
  // An empty helpText means that the file could not be read at the start, and the path then falls
  // through to the 404.
  if (path == PATH_ONLINE_HELP && !helpText.empty()) {
    r.body = helpText;
    return r;
  }
  return text(NOT_FOUND, "Not found.");
}

WebHost::Reply WebHost::netTest(const WebForm& form) {
  const WebForm::Field* name = form.find("gameName");
  const WebForm::Field* version = form.find("gameVersion");
  // formRules() requires both fields, so a form built from those rules has them; the check covers
  // one built from others before the pointers are used.
  if (name == nullptr || version == nullptr) return text(BAD_REQUEST, "This is not a connection test.");
  if (name->data != SavedSettings::PRODUCT_TOKEN) return text(BAD_REQUEST, "Unknown game.");
  if (!versionLike(version->data)) return text(BAD_REQUEST, "Unknown version.");
  // The whole reply is the address: the game reads it as it stands.
  return text(OK, options.masterServer);
}

// The record is checked in steps, each relying on the one before: its size, its version, then
// every byte against what the game's reader makes of it. Only then do its entries reach the table,
// and the quota is charged last.
WebHost::Reply WebHost::scoreUpload(const WebForm& form, const std::string& from, int64_t now) {
  const WebForm::Field* file = form.find("HSTfile");
  if (file == nullptr) return text(BAD_REQUEST, "This is not a score upload.");
  const std::string& bytes = file->data;
  // The form's rule stops a longer file, but a shorter one gets this far. The fixed offsets
  // compared below need the full size.
  if (bytes.size() != SavedSettings::SIZE)
    return text(BAD_REQUEST,
                Kiv::format("A high-score file holds %d bytes.", static_cast<int>(SavedSettings::SIZE)));
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // The version is compared only when the product token matches, so that the advice to update goes
  // to files of this game. A foreign file passes on to the full comparison and is refused there.
  const SavedSettings record(data, bytes.size());
  // An older copy's file carries its own version, which the reader would stamp over.
  if (std::memcmp(data, record.productToken, sizeof record.productToken) == 0 &&
      std::memcmp(data + SavedSettings::VERSION_OFFSET, record.versionText, sizeof record.versionText) != 0)
    return text(BAD_REQUEST, Kiv::format("Please update the game: this host takes the scores of version %s.",
                                         SavedSettings::VERSION_TEXT));
  // The game's reader brings every field into its range and stamps the product and version: a
  // record that it reads as it stands is one the game wrote.
  const auto image = record.toBytes();
  // A field out of its range would have been changed by the reader, so its bytes differ here and
  // the whole upload is refused, not just the one entry.
  if (std::memcmp(image.data(), data, image.size()) != 0)
    return text(BAD_REQUEST, "This is not a high-score file of this game.");
  // left() only asks; the charge follows once the number of new entries is known. `mutex` is held
  // throughout, so no other upload can spend the same allowance in between. With 5 left, 5 new
  // entries pass, while 6 are refused and none of them stays.
  const ScoreTable::Added added = scores.add(record, now, scoreQuota.left(from, now));
  if (added.overRate) {
    HOST_LOG("Scores from %s refused: %d new, past %d an hour from one sender.", from.c_str(), added.added,
             options.scoresPerHour);
    return text(TOO_MANY, "Too many new scores from here. Please try again later.");
  }
  // Known and left-out entries are free: a table of 10 with 8 known costs its sender 2, and the
  // same table sent again costs 0.
  scoreQuota.take(from, now, added.added);
  // Only a new entry that the bounds keep changes the table.
  if (added.added > 0) changedSincePage = true;
  HOST_LOG("Scores from %s: %d new, %d known, %d not verified, %d impossible.", from.c_str(), added.added,
           added.known, added.unverified, added.impossible);
  std::string reply =
      Kiv::format("%d new in the world-wide table, %d there already.", added.added, added.known);
  if (added.unverified > 0) reply += Kiv::format("\r\n%d left out (not verified).", added.unverified);
  if (added.impossible > 0)
    reply += Kiv::format("\r\n%d left out (not what a game makes).", added.impossible);
  return text(OK, reply);
}

// Checks the files, hands them to the store and turns its result into a reply. Any status but OK
// makes answerForms() give the sender's charge back.
WebHost::Reply WebHost::crashReport(const WebForm& form, const std::string& from, int64_t now) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const WebForm::Field& f : form.getFields()) {
    // The form's rules bound a file only from above, so empty ones are caught here. One bad file
    // refuses the whole report, before anything is stored.
    if (f.data.empty()) return text(BAD_REQUEST, "The file " + f.name + " is empty.");
    if (f.name == "crashLog" && !startsWithGameLog(f.data))
      return text(BAD_REQUEST, "The crashLog is not a log of this game.");
    files.emplace_back(f.name, f.data);
  }
  int64_t number = 0;
  CrashStore::Replaced replaced;
  std::string error;
  const std::string sender = AddressQuota::keyOf(from, kCrashSenderBits);
  uint64_t bytes = 0;
  // The files' own bytes, where admit() could judge only by the length it was given. They are used
  // for the line in the log when the store refuses.
  for (const auto& f : files) bytes += f.second.size();
  // The store decides anew although admit() found room, because `mutex` was free in between and
  // other reports may have taken the place.
  switch (const CrashStore::Result kept = crashes.keep(files, sender, now, &number, &error, &replaced)) {
    case CrashStore::Result::KEPT:
      HOST_LOG("Crash report %lld from %s: %d files%s.", static_cast<long long>(number), from.c_str(),
               static_cast<int>(files.size()),
               replaced.reports > 0
                   ? Kiv::format(", in the place of %d reports of %d senders that held as much "
                                 "or more",
                                 replaced.reports, replaced.senders)
                         .c_str()
                   : "");
      return text(OK, Kiv::format("Thank you! Your report is number %lld.", static_cast<long long>(number)));
    case CrashStore::Result::FULL:
    case CrashStore::Result::TOO_LARGE:
      return storeRefusal(kept, from, sender, bytes, now);
    case CrashStore::Result::FAILED:
      break;
  }
  // The cause goes to the log only; the sender gets a general text.
  HOST_LOG("Crash report from %s not kept: %s", from.c_str(), error.c_str());
  return text(INTERNAL_ERROR, "The server could not keep this. Please try again later.");
}
