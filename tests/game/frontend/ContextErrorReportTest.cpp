// The error report that the start after a crash offers, against the test HTTP server on loopback:
// what the server receives, the lines of each outcome and which crash files stay behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/DataPath.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextErrorReport.h"
#include "game/frontend/ContextLogo.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuScreens.h"
#include "platform/Fs.h"
#include "support/FrontEnd.h"
#include "support/HttpTestServer.h"
#include "support/NumberedLines.h"

namespace {

using Lines = std::vector<std::string>;

// Only the log decides whether a report is offered; the screenshot and the recording merely travel
// with it. These names are used for the files on disk and again as the file names expected in the
// upload.
const std::string kLog = "crash.VQ4Yorn.log", kShot = "crash.VQ4Yorn.jpg", kRecording = "crash.VQ4Yorn.net";
const std::string kLogBytes = "Fatal error: something\r\nExecuting here\r\n";
// The length is given because the bytes include a zero, at which a plain C string would end: 4
// marker bytes, CR LF, two dashes, 2 control bytes and "jpeg" make 14. The CR LF and dashes look
// like the start of a form boundary, so the body comparison also shows that such content goes
// through unchanged.
const std::string kShotBytes("\xff\xd8\xff\xe0\r\n--\x00\x01jpeg", 14);
const std::string kRecordingBytes("VQ4Yorn\x00\x10\x20recording", 19);

// Every later message is appended after these three lines, so tests compare against this list plus
// their own lines, or skip the first three.
const Lines kOpening = {"An error report has been found on your computer.",
                        "Please help us to improve the game", "by submitting your report automatically!"};

// The name is appended directly, so the data path has to end with its separator.
std::string path(const std::string& name) {
  return getDataPath() + name;
}

void writeFile(const std::string& name, const std::string& bytes) {
  writeBytes(path(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool present(const std::string& name) {
  return plat::fs::exists(path(name));
}

// The form the server should get, written out from the form's layout.
std::string filePart(const std::string& field, const std::string& file, const std::string& bytes) {
  // Every part, the first included, starts with CR LF and the boundary, and its content has no
  // line end of its own. The parts can therefore simply be joined in order and followed by
  // kClosing.
  return "\r\n-----------------------------7d33992b80330\r\nContent-Disposition: form-data; name=\"" + field +
         "\"; filename=\"" + file + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes;
}
// The same boundary as in filePart, with two more dashes that end the form; the two strings have
// to be changed together.
const std::string kClosing = "\r\n-----------------------------7d33992b80330--\r\n";

// The start after a crash: the files of the last run, the network configured or not.
struct AfterCrash {
  // The files and the setting are written in the callback handed to FrontEnd, because they must be
  // in place before the first screen is chosen. After the one frame run here the top screen is
  // either the report or the logo.
  explicit AfterCrash(bool configured,
                      const std::vector<std::pair<std::string, std::string>>& files =
                          {{kLog, kLogBytes}, {kShot, kShotBytes}, {kRecording, kRecordingBytes}})
      : front([&] {
          for (const auto& [name, bytes] : files) writeFile(name, bytes);
          SavedSettings::running->bNetworkConfigured = configured;
        }) {
    front.frame();
  }
  // Both are static state that would outlive the test. One test swaps the wizard maker for a local
  // one, and a cancelled upload leaves a request behind whose worker has to end before the next
  // test counts abandoned requests.
  ~AfterCrash() {
    MenuScreens::netWizardMaker = &MenuScreens::makeNetWizard;
    HTTPfile::joinAbandoned();
  }

  // Null when another screen is on top. lines() uses the result unchecked, so it may be called
  // only while the report is showing.
  ContextErrorReport* report() { return dynamic_cast<ContextErrorReport*>(front.top()); }
  Lines lines() {
    const auto& l = report()->messages->getLines();
    return Lines(l.begin(), l.end());
  }
  void click(const MenuButton* button) { front.clickAt(button->position.x, button->position.y); }
  // Frames until the post has ended: its last line says how.
  bool untilEnded() {
    // Both outcomes count as an end, so a true result doesn't mean success; the callers compare
    // the lines to tell which it was.
    return front.framesUntil([&] {
      Lines l = lines();
      return !l.empty() && (l.back() == "Done." || l.back() == "Failed.");
    });
  }
  // Call this before clicking the send button. The report screen is already open by then, and the
  // upload still goes to the host written here.
  void useHost(const std::string& host) {
    Config::writeText("HTTPfile", "webHost", host);
    Config::writeReal("HTTPfile", "timeout", 30);
  }

  FrontEnd front;
};

TEST(ContextErrorReport, OnlyACrashLogBringsTheReportAboveTheLogo) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    bool offered;
  };
  // No files, the two companions without a log, and a log alone. The file counts 0, 2 and 1
  // differ, so the count is enough to name the case in a failure message.
  const Case cases[] = {
      {{}, false},
      {{{kShot, kShotBytes}, {kRecording, kRecordingBytes}}, false},
      {{{kLog, kLogBytes}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.size());
    AfterCrash start(true, c.files);
    EXPECT_EQ(crashReportExists(), c.offered);
    if (!c.offered) {
      EXPECT_NE(dynamic_cast<ContextLogo*>(start.front.top()), nullptr);
      continue;
    }
    ContextErrorReport* report = start.report();
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->bEscapeAllowed);
    EXPECT_EQ(report->pBefore, static_cast<Context*>(global->pStarfield));
    EXPECT_EQ(start.lines(), kOpening);
    EXPECT_EQ(report->wizardButton, nullptr) << "the network is configured";
    EXPECT_FALSE(report->sendButton->bDisabled);
    // Closes the screen without either button, so that only the order of the screens is checked
    // here: the logo was waiting behind the report.
    report->bFinished = true;
    start.front.frame();
    EXPECT_NE(dynamic_cast<ContextLogo*>(start.front.top()), nullptr) << "the logo follows";
  }
}

TEST(ContextErrorReport, WithoutANetworkNextWaitsForTheWizard) {
  {
    AfterCrash start(false);
    ContextErrorReport* report = start.report();
    ASSERT_NE(report, nullptr);
    Lines expected = kOpening;
    expected.insert(expected.end(), {"", "Before your error can be reported,",
                                     "you'll need to run the network wizard first."});
    EXPECT_EQ(start.lines(), expected);
    ASSERT_NE(report->wizardButton, nullptr);
    EXPECT_EQ(report->wizardButton->caption, "Network Wizard...");
    EXPECT_TRUE(report->sendButton->bDisabled);
    EXPECT_FALSE(report->wizardButton->bDisabled) << "the wizard configures the network";
    start.click(report->wizardButton);
    EXPECT_NE(dynamic_cast<ContextNetWizard*>(start.front.top()), nullptr);
  }
  AfterCrash start(false);
  // A wizard that configures the network and closes at its first frame.
  struct Wizard : Context {
    // Nothing here keeps a pointer to the wizard made with new, so it has to be deleted when it
    // leaves the stack.
    Wizard() { bDeleteWhenPopped = true; }
    void tickContents(double, double) override {
      SavedSettings::running->bNetworkConfigured = true;
      bFinished = true;
    }
  };
  MenuScreens::netWizardMaker = [] { return static_cast<Context*>(new Wizard()); };
  // The maker was replaced while the report was already on top, so its entry is run again by hand
  // before its buttons are checked and clicked.
  start.front.top()->onEnter(0);
  ContextErrorReport* report = start.report();
  ASSERT_FALSE(report->wizardButton->bDisabled);
  start.click(report->wizardButton);
  // The click brings the wizard up; this further frame leaves time for it to set the flag, finish
  // and uncover the report, whose two buttons then have swapped their states.
  start.front.frame();
  EXPECT_EQ(start.front.top(), static_cast<Context*>(report)) << "the wizard came and went";
  EXPECT_FALSE(report->sendButton->bDisabled);
  EXPECT_TRUE(report->wizardButton->bDisabled);
  // The network is set up now: Cancel declines the report, which is not offered again.
  start.front.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());
  EXPECT_NE(start.front.top(), static_cast<Context*>(report));
  EXPECT_FALSE(present(kLog) || present(kShot) || present(kRecording));
  EXPECT_FALSE(crashReportExists());
}

// Cancel before anything was sent: without a network the report waits for the next start; with
// one the player has declined it, and it goes.
TEST(ContextErrorReport, CancelKeepsTheFilesOnlyWithoutANetwork) {
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured ? "configured" : "not configured");
    AfterCrash start(configured);
    ContextErrorReport* report = start.report();
    ASSERT_NE(report, nullptr);
    start.front.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());
    EXPECT_NE(dynamic_cast<ContextLogo*>(start.front.top()), nullptr);
    // Presence is the opposite of configured: with false all three files must still exist, with
    // true all three must be gone.
    for (const std::string& name : {kLog, kShot, kRecording}) EXPECT_EQ(present(name), !configured) << name;
    EXPECT_EQ(crashReportExists(), !configured);
  }
}

TEST(ContextErrorReport, TheServerGetsTheFilesByTheirBareNamesAndOnlyThenAreTheyRemoved) {
  // The reply is held back until release(), which gives the test a moment in which the upload is
  // certainly unanswered and the send button can be seen disabled.
  HttpTestServer server({200, "Thank you.\r\nReport 17 filed.\r\n", false, true});
  AfterCrash start(true);
  start.useHost(server.url());
  ContextErrorReport* report = start.report();
  ASSERT_NE(report, nullptr);
  start.click(report->sendButton);
  // The announced size counts the contents of the files only, here 40 + 14 + 19 = 73 bytes, and
  // not the form's headers and boundaries around them.
  const size_t total = kLogBytes.size() + kShotBytes.size() + kRecordingBytes.size();
  Lines sending = kOpening;
  sending.insert(sending.end(),
                 {"Uploading error data (" + std::to_string(total) + " bytes).", "Please wait..."});
  EXPECT_TRUE(report->sendButton->bDisabled) << "while the server has not answered";
  server.release();
  ASSERT_TRUE(start.untilEnded());
  Lines done = sending;
  // The reply's two lines appear between the connection message and the outcome; its final CR LF
  // adds no empty line.
  done.insert(done.end(), {"Connected.", "Thank you.", "Report 17 filed.", "Done."});
  EXPECT_EQ(start.lines(), done);

  std::vector<HttpTestServer::Request> got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].path, "/vq4/crashreport.php");
  // The whole body is compared, which fixes the order log, screenshot, recording as well as the
  // field names. The file names carry no data path, so nothing about the player's folders is sent.
  EXPECT_EQ(got[0].body, filePart("crashLog", kLog, kLogBytes) +
                             filePart("crashScreenshot", kShot, kShotBytes) +
                             filePart("crashNetTraffic", kRecording, kRecordingBytes) + kClosing);
  EXPECT_FALSE(present(kLog) || present(kShot) || present(kRecording)) << "the server has them";

  // After a success the same button changes its caption and closes the screen instead of sending
  // again.
  EXPECT_EQ(report->sendButton->caption, Language::current().get(12));
  EXPECT_FALSE(report->sendButton->bDisabled);
  start.click(report->sendButton);  // Finish
  EXPECT_NE(dynamic_cast<ContextLogo*>(start.front.top()), nullptr);
}

TEST(ContextErrorReport, AFailedOrRefusedUploadKeepsTheFilesForTheNextTry) {
  // Both live outside the loop because the cases hold only their addresses as text, and each must
  // still answer, or refuse, when its turn comes.
  RefusingPort refusing;
  HttpTestServer failing({500, "broken"});
  struct Case {
    std::string host;
    std::string errorText;  // empty: the connection library's reason
  };
  const Case cases[] = {
      {failing.url(), "Failed with status code: 500"},
      {"http://127.0.0.1:" + std::to_string(refusing.port()), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    AfterCrash start(true);
    start.useHost(c.host);
    ContextErrorReport* report = start.report();
    start.click(report->sendButton);
    ASSERT_TRUE(start.untilEnded());
    Lines l = start.lines();
    ASSERT_GE(l.size(), 3u);
    // A failure ends with three lines: the reason, the advice and "Failed.", so the reason is
    // third from the end. The size check above keeps this index in range.
    const std::string& error = l[l.size() - 3];
    // The wording for a refused connection belongs to the library, so the test asks only that
    // there is some reason and that it isn't the status code message.
    if (c.errorText.empty())
      EXPECT_TRUE(!error.empty() && error.find("Failed with status code") == std::string::npos) << error;
    else
      EXPECT_EQ(error, c.errorText);
    EXPECT_EQ(Lines(l.end() - 2, l.end()),
              (Lines{"Please check your internet connection and try again.", "Failed."}));
    EXPECT_TRUE(report->sendButton->bDisabled) << "no retry on this screen";
    start.front.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());  // Cancel
    EXPECT_NE(start.front.top(), static_cast<Context*>(report));
    EXPECT_TRUE(present(kLog) && present(kShot) && present(kRecording));
    EXPECT_EQ(HTTPfile::getAbandonedCount(), 0) << "an ended request is deleted with the screen";
  }
}

TEST(ContextErrorReport, CancelWhileSendingLeavesTheRequestToItsWorkerAndKeepsTheFiles) {
  HttpTestServer silent({200, "", true});
  AfterCrash start(true);
  start.useHost(silent.url());
  ContextErrorReport* report = start.report();
  start.click(report->sendButton);
  // Cancelling before the request has reached the server would test something else, so the test
  // waits until the post is really under way.
  ASSERT_TRUE(silent.waitForRequests(1, 60));
  start.front.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());
  EXPECT_NE(dynamic_cast<ContextLogo*>(start.front.top()), nullptr) << "the screen is gone at once";
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 1);
  // Unlike a Cancel before sending, this one keeps the files although the network is configured,
  // since no answer has confirmed that the server has them.
  EXPECT_TRUE(present(kLog) && present(kShot) && present(kRecording));
  HTTPfile::joinAbandoned();
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 0);
}

TEST(ContextErrorReport, ARecordingBeyondTheBoundIsLeftOutSaidAndRemovedWithTheReport) {
  HttpTestServer server({200, "ok"});
  // One byte over the limit, the smallest size that is left out: 8,388,608 + 1 gives the 8,388,609
  // in the expected message.
  const std::string big(ContextErrorReport::MAX_FILE_SIZE + 1, 'r');
  AfterCrash start(true, {{kLog, kLogBytes}, {kRecording, big}});
  start.useHost(server.url());
  start.click(start.report()->sendButton);
  ASSERT_TRUE(start.untilEnded());
  Lines l = start.lines();
  // Skips the three opening lines. The size announced after them is 40 bytes, the log alone,
  // because the recording was dropped before the total was made.
  Lines tail(l.begin() + 3, l.end());
  EXPECT_EQ(tail, (Lines{"Left out crash.VQ4Yorn.net (8,388,609 bytes, too large).",
                         "Uploading error data (" + std::to_string(kLogBytes.size()) + " bytes).",
                         "Please wait...", "Connected.", "ok", "Done."}));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, filePart("crashLog", kLog, kLogBytes) + kClosing);
  EXPECT_FALSE(present(kLog));
  EXPECT_FALSE(present(kRecording)) << "of no use without its log";
}

// A reply of many lines: the first are shown and logged, one more line counts the rest.
TEST(ContextErrorReport, ALongReplyIsShownAndLoggedUpToItsBound) {
  HttpTestServer server({200, numberedReply(12, "\r\n")});
  AfterCrash start(true);
  start.useHost(server.url());
  start.click(start.report()->sendButton);
  ASSERT_TRUE(start.untilEnded());
  const Lines l = start.lines();
  EXPECT_EQ(Lines(l.end() - 4, l.end()), (Lines{"line 9", "line 10", "(2 more lines not shown)", "Done."}));
  // This is the game's running log, not the crash log; reply lines stand in it behind "> " and
  // stop at the same tenth line as on the screen.
  const std::string log = start.front.engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("> line 10"), std::string::npos);
  EXPECT_EQ(log.find("> line 11"), std::string::npos) << "beyond the bound";
}

}  // namespace
