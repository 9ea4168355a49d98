// The score upload against the test HTTP server on loopback: the record the server receives, the
// lines of each outcome, Next and Finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextScoreUpload.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuLayout.h"
#include "support/FrontEnd.h"
#include "support/HttpTestServer.h"
#include "support/NumberedLines.h"

namespace {

using Lines = std::vector<std::string>;

// What the page shows before Next is pressed. These are indexes 0 to 2, so the tests append later
// lines to this list or count from its size.
const Lines kOpening = {"Your scores will now be uploaded", "to the Ostrand Studios website.",
                        "Please connect to the internet before proceeding."};

// The upload opened from the Hall of Fame with the network configured, posting to the host.
struct Upload {
  // The member front is built before this body runs, so the front end exists by the time the
  // profile, settings and web host are set. These are set before any screen opens. The table is
  // dereferenced right after its cast, so the first click has to land on the Hall of Fame entry.
  explicit Upload(const std::string& host) {
    ProfileManager::running->add("Ann");
    SavedSettings::running->bNetworkConfigured = true;
    Config::writeText("HTTPfile", "webHost", host);
    Config::writeReal("HTTPfile", "timeout", 30);
    front.skipToMainMenu();
    front.clickAt(0, -100);
    table = dynamic_cast<ContextHighScores*>(front.top());
    front.clickAt(table->pUploadButton->position.x, table->pUploadButton->position.y);
    screen = dynamic_cast<ContextScoreUpload*>(front.top());
  }
  // The body runs before front is destroyed, and the tests declare their server before the Upload,
  // so workers are joined while both still exist.
  ~Upload() { HTTPfile::joinAbandoned(); }

  // Returns a copy, so a list taken earlier stays as it was while later frames add lines.
  Lines lines() const {
    const auto& l = screen->messages->getLines();
    return Lines(l.begin(), l.end());
  }
  void next() { front.clickAt(screen->nextButton->position.x, screen->nextButton->position.y); }
  // Only the last line is looked at, which is enough because both outcomes end with a fixed word.
  // The opening lines keep back() valid from the first frame.
  bool untilEnded() {
    return front.framesUntil([&] {
      Lines l = lines();
      return l.back() == "Done." || l.back() == "Failed.";
    });
  }

  // Declared first, so it is destroyed last. The two pointers below refer to screens on its stack,
  // and no test reads screen after leaving the page.
  FrontEnd front;
  ContextHighScores* table = nullptr;
  ContextScoreUpload* screen = nullptr;
};

TEST(ContextScoreUpload, TheServerGetsTheSavedRecordAsTheFileAndASecondNextCloses) {
  HttpTestServer server({200, "Scores received.\r\nRank 3 world-wide.\r\n", false, true});
  Upload u(server.url());
  ASSERT_NE(u.screen, nullptr);
  EXPECT_EQ(u.lines(), kOpening);
  // Written after the page has opened but before Next, so the body comparison below also shows
  // that the record is taken when the upload starts.
  std::strcpy(SavedSettings::running->highScores[0].name, "Ann");
  SavedSettings::running->highScores[0].score = 424242;
  u.next();
  Lines starting = kOpening;
  starting.push_back("Starting...");
  EXPECT_EQ(u.lines(), starting);
  EXPECT_TRUE(u.screen->nextButton->bDisabled) << "during the upload";
  // The reply is let go only now, so the checks above see the page in mid-upload without racing
  // the worker.
  server.release();
  ASSERT_TRUE(u.untilEnded());
  Lines done = starting;
  // The reply's two CRLF-ended lines become two messages, and the final line break adds no empty
  // one.
  done.insert(done.end(), {"Connected.", "Scores received.", "Rank 3 world-wide.", "Done."});
  EXPECT_EQ(u.lines(), done);

  // What the file "VQ4Yorn.hst" holds.
  SavedSettings::running->saveSavedSettings();
  std::vector<uint8_t> saved = readBytes(SavedSettings::fileName());
  ASSERT_EQ(saved.size(), 908u);
  // Built from iterators because the record contains zero bytes, at which a C string would stop.
  const std::string record(saved.begin(), saved.end());
  // rfind at position 0 tests for a prefix. The explicit length 8 takes in the seven letters and
  // the zero after them.
  ASSERT_EQ(record.rfind(std::string("VQ4Yorn\0", 8), 0), 0u);
  ASSERT_NE(record.find(std::string("Ann\0", 4)), std::string::npos);
  std::vector<HttpTestServer::Request> got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].path, "/vq4/highscoreupload.php");
  EXPECT_EQ(got[0].body,
            "\r\n-----------------------------7d33992b80330\r\n"
            "Content-Disposition: form-data; name=\"HSTfile\"; filename=\"VQ4Yorn.hst\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
                record + "\r\n-----------------------------7d33992b80330--\r\n");

  // The same button now has another caption and another effect: the next click returns to the
  // table.
  EXPECT_EQ(u.screen->nextButton->caption, Language::current().get(12));
  EXPECT_FALSE(u.screen->nextButton->bDisabled);
  u.next();
  EXPECT_EQ(u.front.top(), static_cast<Context*>(u.table));
}

// A reply of many lines: the first are shown and logged, one more line counts the rest.
TEST(ContextScoreUpload, ALongReplyIsShownAndLoggedUpToItsBound) {
  // Eleven lines are one more than the page shows, so the last becomes the count of 1 and never
  // reaches the log.
  HttpTestServer server({200, numberedReply(11, "\n")});
  Upload u(server.url());
  u.next();
  ASSERT_TRUE(u.untilEnded());
  const Lines l = u.lines();
  EXPECT_EQ(Lines(l.end() - 4, l.end()), (Lines{"line 9", "line 10", "(1 more line not shown)", "Done."}));
  const std::string log = u.front.engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("> line 10"), std::string::npos);
  EXPECT_EQ(log.find("> line 11"), std::string::npos) << "beyond the bound";
}

// Both failures leave seven lines: three opening ones, "Starting..." at index 3, the reason at
// index 4, the advice and "Failed."
TEST(ContextScoreUpload, AFailedOrRefusedUploadSaysSoAndLeavesOnlyCancel) {
  RefusingPort refusing;
  HttpTestServer failing({404, "gone"});
  for (const std::string& host : {failing.url(), "http://127.0.0.1:" + std::to_string(refusing.port())}) {
    SCOPED_TRACE(host);
    Upload u(host);
    u.next();
    ASSERT_TRUE(u.untilEnded());
    Lines l = u.lines();
    ASSERT_EQ(l.size(), kOpening.size() + 4);
    // Only the HTTP answer has a fixed text. For the refused connection it is enough that some
    // reason is given and that it mentions no status code.
    if (host == failing.url())
      EXPECT_EQ(l[4], "Failed with status code: 404");
    else
      EXPECT_TRUE(!l[4].empty() && l[4].find("status code") == std::string::npos) << l[4];
    EXPECT_EQ(Lines(l.end() - 2, l.end()),
              (Lines{"Please check your internet connection and try again.", "Failed."}));
    EXPECT_TRUE(u.screen->nextButton->bDisabled);
    u.front.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());
    EXPECT_EQ(u.front.top(), static_cast<Context*>(u.table));
  }
}

TEST(ContextScoreUpload, CancelWhileSendingLeavesTheRequestToItsWorker) {
  HttpTestServer silent({200, "", true});
  Upload u(silent.url());
  u.next();
  // Cancel has to come after the request has reached the server, otherwise there might be nothing
  // in flight to abandon.
  ASSERT_TRUE(silent.waitForRequests(1, 60));
  u.front.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());
  EXPECT_EQ(u.front.top(), static_cast<Context*>(u.table));
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 1);
}

}  // namespace
