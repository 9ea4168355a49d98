// A newcomer's first minutes in the real game, driven by the X server's own events: typing faster
// than the frames (at the 20 frames a second that the console's fps command sets, presses and
// releases within one frame) loses no letter and no Shift, in the name entry and in the console.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Process.h"

namespace {

// The studio logo, then the intro, each ended by its key once it is seen.
bool pastTheOpening(GameWindow& window) {
  struct Step {
    bool (*shown)(const Screenshot&);
    const char* key;
  };
  for (const Step& step : {Step{logoShown, "space"}, Step{introShown, "Escape"}}) {
    const Screenshot seen = window.waitForPicture(step.shown);
    if (!step.shown(seen)) {
      ADD_FAILURE() << seen.name;
      return false;
    }
    window.press(step.key);
  }
  return true;
}

// Every character as fast as the X server takes them: a press and its release, Shift around a
// capital, a few milliseconds apart, so that several letters fall into one frame of 50 ms.
void typeQuickly(const std::string& text) {
  ASSERT_EQ(std::system(("xdotool type --delay 4 '" + text + "' && xdotool key Return").c_str()), 0);
}

}  // namespace

TEST(Newcomer, TypingFasterThanTheFramesAtTwentyASecondKeepsEveryLetterAndItsCase) {
  GameFolder folder("vq4typing", "VQ4YornTypingTest");
  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(folder.path);
  const Screenshot logo = window.waitForPicture(logoShown);
  ASSERT_TRUE(logoShown(logo)) << logo.name;
  // Twenty frames a second, set as a player sets it: Left Shift and the key left of 1 open the
  // console, "fps0.05" (the blank may go) and Enter, the same keys close it.
  window.type("~");
  window.type("fps0.05");
  window.press("Return");
  window.type("~");
  ASSERT_TRUE(pastTheOpening(window));

  // The first run asks for a name.
  const Screenshot entry = window.waitForPicture(nameEntryShown);
  ASSERT_TRUE(nameEntryShown(entry)) << entry.name;
  typeQuickly("NewbieXAbCd");
  EXPECT_TRUE(
      folder.logged("ProfileManager::onCurrentProfileChanged(): Changing profile to 'NewbieXAbCd'..."))
      << folder.log();

  window.type("~");
  typeQuickly("xAbCdEfGh");
  EXPECT_TRUE(folder.logged("> Unknown command: xAbCdEfGh")) << folder.log();
  window.type("~");

  EXPECT_EQ(kill(game->pid(), SIGTERM), 0);
  EXPECT_EQ(game->wait(kPatienceSeconds).exitCode, 0);
}
