// The web host's form reading and answers on any body, in any pieces, as its HTTP layer hands a
// post over: a byte picks the path, then each frame is the next piece of the body, read by the
// multipart reader into the path's form. A form it takes holds only fields of the path, once each,
// of their kind and within their bounds; a refused one is answered with its refusal. What is
// answered 200 is what the path promises: the master server's address; an upload whose second
// sending adds nothing; a report whose files hold the bytes sent, under the store's own names.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/net/HTTPfile.h"
#include "fuzz/FuzzEngine.h"
#include "game/core/SavedSettings.h"
#include "platform/Fs.h"
#include "support/HighScores.h"
#include "support/RawHttp.h"
#include "tools/webhost/MultipartReader.h"
#include "tools/webhost/WebForm.h"
#include "tools/webhost/WebHost.h"

namespace {

const char* const kPaths[] = {HTTPfile::PATH_NETTEST, HTTPfile::PATH_HIGHSCORE_UPLOAD,
                              HTTPfile::PATH_CRASH_REPORT};
const std::string kBoundary = HTTPfile::BOUNDARY;

// The engine's temporary folder, which goes when the run ends.
const std::string kFolder = ".";

// A body as the game lays it out, in pieces of the given size.
std::vector<uint8_t> seed(uint8_t path, const std::vector<FormPart>& parts, size_t piece) {
  const std::string body = formBody(parts, kBoundary);
  std::vector<uint8_t> input{path};
  for (size_t at = 0; at < body.size(); at += piece) {
    const std::string p = body.substr(at, piece);
    appendFrame(input, std::vector<uint8_t>(p.begin(), p.end()));
  }
  return input;
}

void writeSeeds(const std::string& folder) {
  const std::vector<FormPart> test = {{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}};
  writeSeed(folder, "nettest", seed(0, test, 4096));
  writeSeed(folder, "nettest-bytewise", seed(0, test, 1));

  SavedSettings record(nullptr, 0);
  setHighScore(record, 0, "Ann", 250000, 121, 2, 1700000000);
  setHighScore(record, 1, "<b>Bob", 120000, 40, 1, 1700000100);
  setHighScore(record, 2, "Cy", 90000, 30, 0, 1700000200, true);
  const auto image = record.toBytes();
  writeSeed(folder, "highscoreupload",
            seed(1, {{"HSTfile", "VQ4Yorn.hst", std::string(image.begin(), image.end())}}, 500));

  const std::string log =
      std::string(WebHost::GAME_LOG_START) + "3.20\r\nError: the last run ended here.\r\n";
  writeSeed(folder, "crashreport",
            seed(2,
                 {{"crashLog", "crash.VQ4Yorn.log", log},
                  {"crashScreenshot", "../../crash.VQ4Yorn.jpg", std::string("\xff\xd8\xff\xe0", 4)}},
                 37));
  writeSeed(folder, "twice", seed(0, {{"gameName", "", "VQ4Yorn"}, {"gameName", "", "VQ4Yorn"}}, 4096));
}

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzTarget(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = kPaths[data[0] % std::size(kPaths)];
  const std::vector<WebForm::Rule> rules = WebHost::formRules(path);
  WebForm form(rules);
  MultipartReader reader(kBoundary, form);
  for (const std::vector<uint8_t>& piece : fuzzFrames(data + 1, size - 1))
    reader.add(reinterpret_cast<const char*>(piece.data()), piece.size());
  reader.finish();

  if (form.isComplete()) {
    check(!form.refused());
    const std::vector<WebForm::Field>& fields = form.getFields();
    for (size_t i = 0; i < fields.size(); ++i) {
      const WebForm::Field& f = fields[i];
      const WebForm::Rule* rule = nullptr;
      for (const WebForm::Rule& r : rules)
        if (f.name == r.name) rule = &r;
      check(rule != nullptr && rule->file == f.file && f.data.size() <= rule->maxBytes);
      for (size_t j = 0; j < i; ++j) check(fields[j].name != f.name);
    }
    for (const WebForm::Rule& r : rules) check(!r.required || form.find(r.name) != nullptr);
  } else {
    check(form.refused() && form.refusalStatus() >= 400 && form.refusalStatus() < 500);
  }

  WebHost::Options options;
  options.masterServer = "10.0.0.1:23005";
  options.maxCrashReports = 2;
  WebHost host(options, kFolder, ":memory:");
  const WebHost::Reply reply = host.answerForm(path, form, "fuzz", 1700000000);
  if (!form.isComplete()) {
    check(reply.status == form.refusalStatus());
    return 0;
  }
  check(reply.status == 200 || reply.status == 400 || reply.status == 429);
  if (reply.status != 200) return 0;
  if (path == HTTPfile::PATH_NETTEST) {
    check(reply.body == options.masterServer);
  } else if (path == HTTPfile::PATH_HIGHSCORE_UPLOAD) {
    const int64_t kept = host.getScores().count();
    check(kept <= SavedSettings::HIGHSCORE_COUNT);
    check(host.answerForm(path, form, "fuzz", 1700000001).status == 200 && host.getScores().count() == kept);
  } else {
    const std::vector<CrashStore::Report> reports = host.getCrashes().list();
    check(reports.size() == 1 && reports[0].files.size() == form.getFields().size());
    for (size_t i = 0; i < reports[0].files.size(); ++i) {
      const CrashStore::StoredFile& stored = reports[0].files[i];
      const WebForm::Field& field = form.getFields()[i];
      std::vector<uint8_t> bytes;
      check(stored.field == field.name && stored.path == host.getCrashes().getFolder() + "/" +
                                                             std::to_string(reports[0].number) +
                                                             CrashStore::suffixOf(field.name));
      check(plat::fs::readWholeFile(stored.path, &bytes) &&
            std::string(bytes.begin(), bytes.end()) == field.data);
    }
    check(host.getCrashes().remove(reports[0].number));
  }
  return 0;
}
