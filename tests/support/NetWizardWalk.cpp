#include "support/NetWizardWalk.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"

namespace {

// Seconds to wait for a picture or a line: a screenshot may take seconds on a busy machine.
constexpr double kPatience = 60;
constexpr int kAttempts = 5;

// The last average that a speed test logged.
double lastAverage(const std::string& folder) {
  const std::string text = logIn(folder), line = "> Average frames per second: ";
  const size_t at = text.rfind(line);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + line.size());
}

}  // namespace

void throughTheNetWizard(GameWindow& window, const std::string& folder, const std::string& testEnd,
                         const std::function<void(int attempt)>& afterTest) {
  bool passed = false;
  for (int attempt = 1; attempt <= kAttempts && !passed; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    window.clickAt(300, kBottomRowY);  // Next on the game mode page
    ASSERT_TRUE(loggedTimesIn(folder, "> please allow access to the internet.", attempt, kPatience))
        << logIn(folder);
    window.clickAt(300, kBottomRowY);  // the connection test
    ASSERT_TRUE(loggedTimesIn(folder, testEnd, attempt, kPatience)) << logIn(folder);
    if (afterTest) afterTest(attempt);
    if (testing::Test::HasFatalFailure()) return;

    // Next: three seconds of the speed test, whose verdict must match its average.
    window.clickAt(300, kBottomRowY);
    ASSERT_TRUE(loggedTimesIn(folder, "> Your computer speed is now being measured.", attempt, kPatience))
        << logIn(folder);
    ASSERT_TRUE(loggedTimesIn(folder, "> Average frames per second: ", attempt, kPatience)) << logIn(folder);
    const double average = lastAverage(folder);
    if (average >= 20) {
      ASSERT_TRUE(loggedTimesIn(folder, "> Success.", 1, kPatience)) << logIn(folder);
      passed = true;
    } else {
      ASSERT_TRUE(loggedTimesIn(folder, "> Test failed.", attempt, kPatience)) << average << "\n"
                                                                               << logIn(folder);
      window.clickAt(-300, kBottomRowY);  // Cancel: back to the game mode page
      ASSERT_TRUE(gameModePageShown(window.waitForPicture(gameModePageShown, kPatience)));
    }
  }
  ASSERT_TRUE(passed) << "no speed test passed in " << kAttempts << " attempts";

  // Next: the configuration as it stands; Next: the map.
  window.clickAt(300, kBottomRowY);
  ASSERT_TRUE(networkConfigurationShown(window.waitForPicture(networkConfigurationShown, kPatience)));
  window.clickAt(300, kBottomRowY);
  const Screenshot map = window.waitForPicture(locationMapShown, kPatience);
  ASSERT_TRUE(locationMapShown(map)) << map.name;

  // Finish waits for a place; a click a quarter right and up of the centre gives one.
  window.clickAt(300, kBottomRowY);
  EXPECT_TRUE(locationMapShown(window.screenshot())) << "Finish is off at the default place";
  window.clickAt(128, 64);
  window.clickAt(300, kBottomRowY);
  const Screenshot back = window.waitForPicture(gameModePageShown, kPatience);
  ASSERT_TRUE(gameModePageShown(back)) << back.name;
}
