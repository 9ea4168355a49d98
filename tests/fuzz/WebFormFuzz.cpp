// The web host's form reader and answers on any sequence of parts, as the HTTP library hands a
// post over: a byte picks the path, then each record is a part's header (its name and file name),
// a chunk of its bytes, a run of zero bytes, or a refusal from outside. A form it takes holds only
// fields of the path, once each, of their kind and within their bounds, with every byte sent; a
// refused one is answered with its refusal. What is answered 200 is what the path promises: the
// master server's address; an upload whose second sending adds nothing; a report whose files hold
// the bytes sent, under the store's own names.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/net/HTTPfile.h"
#include "fuzz/FuzzEngine.h"
#include "game/core/SavedSettings.h"
#include "platform/Fs.h"
#include "support/HighScores.h"
#include "tools/webhost/WebForm.h"
#include "tools/webhost/WebHost.h"

namespace {

const char* const kPaths[] = {HTTPfile::PATH_NETTEST, HTTPfile::PATH_HIGHSCORE_UPLOAD,
                              HTTPfile::PATH_CRASH_REPORT};
enum Tag : uint8_t { PART = 0, CHUNK = 1, ZEROS = 2, REFUSE = 3 };

// The engine's temporary folder, which goes when the run ends.
const std::string kFolder = ".";

struct Writer {
  std::vector<uint8_t> bytes;
  void part(const std::string& name, const std::string& fileName) {
    bytes.push_back(PART);
    bytes.push_back(static_cast<uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(static_cast<uint8_t>(fileName.size()));
    bytes.insert(bytes.end(), fileName.begin(), fileName.end());
  }
  void chunk(const std::string& data) {
    bytes.push_back(CHUNK);
    bytes.push_back(static_cast<uint8_t>(data.size()));
    bytes.push_back(static_cast<uint8_t>(data.size() >> 8));
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
};

void writeSeeds(const std::string& folder) {
  Writer test{{0}};
  test.part("gameName", "");
  test.chunk("VQ4Yorn");
  test.part("gameVersion", "");
  test.chunk("3.20");
  writeSeed(folder, "nettest", test.bytes);

  SavedSettings record(nullptr, 0);
  setHighScore(record, 0, "Ann", 250000, 121, 2, 1700000000);
  setHighScore(record, 1, "<b>Bob", 120000, 40, 1, 1700000100);
  setHighScore(record, 2, "Cy", 90000, 30, 0, 1700000200, true);
  const auto image = record.toBytes();
  Writer scores{{1}};
  scores.part("HSTfile", "VQ4Yorn.hst");
  scores.chunk(std::string(image.begin(), image.begin() + 500));
  scores.chunk(std::string(image.begin() + 500, image.end()));
  writeSeed(folder, "highscoreupload", scores.bytes);

  Writer crash{{2}};
  crash.part("crashLog", "crash.VQ4Yorn.log");
  crash.chunk("Error: the last run ended here.\r\n");
  crash.part("crashScreenshot", "../../crash.VQ4Yorn.jpg");
  crash.chunk(std::string("\xff\xd8\xff\xe0", 4));
  writeSeed(folder, "crashreport", crash.bytes);

  Writer twice{{0}};
  twice.part("gameName", "");
  twice.chunk("VQ4Yorn");
  twice.part("gameName", "");
  writeSeed(folder, "twice", twice.bytes);
}

// The fields a taken form must hold: every part in order, each with all its chunks.
struct Sent {
  std::string name, fileName, data;
};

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
  std::vector<Sent> sent;
  size_t at = 1;
  auto take = [&](size_t n) {
    std::string s(reinterpret_cast<const char*>(data + at), std::min(n, size - at));
    at += s.size();
    return s;
  };
  while (at < size) {
    const uint8_t tag = data[at++] % 4;
    if (tag == PART) {
      const size_t n = at < size ? data[at++] : 0;
      Sent part;
      part.name = take(n);
      const size_t m = at < size ? data[at++] : 0;
      part.fileName = take(m);
      form.beginPart(part.name, part.fileName);
      sent.push_back(part);
    } else if (tag == CHUNK || tag == ZEROS) {
      size_t n = at < size ? data[at++] : 0;
      if (at < size) n |= static_cast<size_t>(data[at++]) << 8;
      const std::string chunk = tag == CHUNK ? take(n) : std::string(n, '\0');
      form.addData(chunk.data(), chunk.size());
      if (!sent.empty()) sent.back().data += chunk;
    } else {
      form.refuse(400, "Refused from outside.");
    }
  }
  form.finish();

  if (form.isComplete()) {
    check(!form.refused() && form.getFields().size() == sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      const WebForm::Field& f = form.getFields()[i];
      check(f.name == sent[i].name && f.data == sent[i].data && f.file == !sent[i].fileName.empty());
      const WebForm::Rule* rule = nullptr;
      for (const WebForm::Rule& r : rules)
        if (f.name == r.name) rule = &r;
      check(rule != nullptr && rule->file == f.file && f.data.size() <= rule->maxBytes);
      for (size_t j = 0; j < i; ++j) check(form.getFields()[j].name != f.name);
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
  check(reply.status == 200 || reply.status == 400);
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
