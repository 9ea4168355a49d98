// The start after a crash as a player meets it in the real game: the crash log and screenshot in
// the data folder, the network configured; the error report stands over the studio logo, Next
// sends both files to the web host (the test's HTTP server on loopback) and Finish goes on to the
// logo, the files gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/HttpTestServer.h"
#include "support/MenuPictures.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

// The bottom row's buttons of 128: a frame lights most of its pixels.
bool bottomButtonAt(const Screenshot& s, float x) {
  const int left = pixelX(x) - 56, right = pixelX(x) + 56;
  const int top = pixelY(kBottomRowY) - 10, bottom = pixelY(kBottomRowY) + 10;
  return s.lit(left, top, right, bottom, 40) > (right - left) * (bottom - top) / 2;
}

// The title on the top line and the message lines about the centre, Cancel and Next below.
bool reportShown(const Screenshot& s) {
  return s.lit(250, pixelY(250) - 15, 550, pixelY(250) + 15, 150) > 300 &&
         s.lit(100, pixelY(120), 700, pixelY(0), 150) > 500 && bottomButtonAt(s, -300) &&
         bottomButtonAt(s, 300) && !bottomButtonAt(s, 0);
}

}  // namespace

TEST(ErrorReport, AfterACrashTheNextStartSendsTheFilesAndFinishGoesOnToTheLogo) {
  GameFolder folder("vq4crash", "VQ4YornCrashTest");
  const std::string& dir = folder.path;
  HttpTestServer server({200, "Thank you."});
  {
    std::FILE* cfg = std::fopen((dir + "/VQ4Yorn.cfg").c_str(), "wb");
    ASSERT_NE(cfg, nullptr);
    std::fprintf(cfg, "[HTTPfile]\r\nwebHost=%s\r\ntimeout=30\r\n", server.url().c_str());
    std::fclose(cfg);
  }
  writeSettingsFile(dir, [](SavedSettings& s) { s.bNetworkConfigured = true; });
  const std::string logText = "Fatal error: the last run ended here.\r\n";
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"crash.VQ4Yorn.log", logText},
                                   {"crash.VQ4Yorn.jpg", std::string("\xff\xd8\xff\xe0shot", 8)}}) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(dir);
  Screenshot report = window.waitForPicture(reportShown);
  ASSERT_TRUE(reportShown(report)) << report.name;

  window.clickAt(300, kBottomRowY);  // Next
  ASSERT_TRUE(server.waitForRequests(1, 60));
  ASSERT_TRUE(folder.logged("> Done.")) << folder.log();
  const HttpTestServer::Request sent = server.requests()[0];
  EXPECT_EQ(sent.path, "/vq4/crashreport.php");
  EXPECT_NE(sent.body.find("name=\"crashLog\"; filename=\"crash.VQ4Yorn.log\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" +
                           logText),
            std::string::npos);
  EXPECT_NE(sent.body.find("name=\"crashScreenshot\"; filename=\"crash.VQ4Yorn.jpg\""), std::string::npos);
  // The frame that says so removes them after it.
  for (const char* sent : {"/crash.VQ4Yorn.log", "/crash.VQ4Yorn.jpg"})
    EXPECT_TRUE(pollUntil([&] { return !std::filesystem::exists(dir + sent); })) << sent << " stays";

  window.clickAt(300, kBottomRowY);  // Finish
  // The logo comes in through the wipe, and the held opening keeps it lit until it is seen.
  Screenshot logo =
      window.waitForPicture([](const Screenshot& s) { return !bottomButtonAt(s, 300) && logoShown(s); });
  EXPECT_FALSE(bottomButtonAt(logo, 300)) << logo.name << ": the report has closed";
  EXPECT_TRUE(logoShown(logo)) << logo.name << ": the logo at the centre";

  game->wait(0.5);  // ended here: nothing more to see
}
