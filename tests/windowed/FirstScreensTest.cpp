// The front door as a player meets it in the real game, from an empty data folder, driven by the X
// server's own key and pointer events and checked on the game's own screenshots where each thing
// stands: the studio logo, the intro skipped, the first-run name entry typed, the main menu
// greeting the name, an option changed on its page, the quit confirmation, the change still there
// after a restart, the profiles, Fly solo, the solo menu, Next and the game running.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/SavedSettings.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

// The widgets' places on the field of 800 by 600 (origin at the centre, y up).
constexpr float kOptionsButtonsY[] = {100, 50, 0, -50};  // Gameplay, Controls, Graphics, Sound
constexpr float kMusicSliderY = 0, kSliderX = 64;
constexpr uint32_t kGreetingColour = 0x80C0FF;

// Bar i of a slider of 0 to 24 stands at 7 i - 84 from its centre; a bar is bright, a gap dark.
int sliderBars(const Screenshot& s, float x, float y) {
  int bars = 0;
  for (int i = 0; i < 24; ++i) {
    const int column = pixelX(x - 84 + 7.0f * static_cast<float>(i));
    bars += s.lit(column - 1, pixelY(y) - 4, column + 2, pixelY(y) + 4, 150) > 4;
  }
  return bars;
}

bool mainMenuShown(const Screenshot& s) {
  return mainMenuButtonsShown(s) && buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 300, kBottomRowY, 128);
}

bool optionsMenuShown(const Screenshot& s) {
  for (float y : kOptionsButtonsY)
    if (!buttonAt(s, 0, y)) return false;
  return !buttonAt(s, 0, -200) && buttonAt(s, -300, kBottomRowY, 128) && !buttonAt(s, 300, kBottomRowY, 128);
}

// The columns of a line of text of the colour at y (the text's middle), if it is centred on the
// field's x = 0 and its width is in the range; else (-1, -1).
std::pair<int, int> centredText(const Screenshot& s, uint32_t rgb, float y, int minimum, int maximum) {
  const std::pair<int, int> c = s.columnsOf(rgb, 150, pixelY(y) - 6, 650, pixelY(y) + 6);
  const int width = c.second - c.first;
  if (c.first < 0 || width < minimum || width > maximum || std::abs(c.first + c.second - 800) > 12)
    return {-1, -1};
  return c;
}

// The profile list: its window of 512 by 384 with Add, Delete and Done beneath the rows.
bool profilesShown(const Screenshot& s) {
  return dialogShown(s, 512, 384) && s.lit(pixelX(-200), pixelY(-120), pixelX(200), pixelY(-136), 40) > 1000;
}

bool soundPageShown(const Screenshot& s) {
  // The options menu's last button stands where the page has only the small music toggle.
  return !buttonAt(s, 0, -50) && sliderBars(s, kSliderX, 50) > 0 && buttonAt(s, -300, kBottomRowY, 128);
}

class FirstScreens : public testing::Test {
 protected:
  // The game started, its self-test done; then the studio logo on black, skipped with Fire, and
  // the intro over the stars, skipped with Escape.
  void startToTheIntroSkipped(std::unique_ptr<Process>& game, GameWindow& window) {
    std::filesystem::remove(dir + "/VQ4Yorn.log");  // the last run's says the self-test is done
    game = folder.startGame();
    ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
    window = GameWindow(dir);
    // The opening is held, so the logo stands lit until Fire however late the pictures come.
    Screenshot logo = window.waitForPicture(logoShown);
    EXPECT_GT(logo.lit(150, 175, 650, 425, 60), 2000) << logo.name << ": the logo at the centre";
    EXPECT_EQ(logo.lit(0, 0, 800, 120, 20), 0) << logo.name << ": black above it";
    EXPECT_EQ(logo.lit(0, 480, 800, 600, 20), 0) << logo.name << ": and below";
    ASSERT_TRUE(logoShown(logo)) << logo.name;
    window.press("space");
    Screenshot intro = window.waitForPicture(introShown);
    EXPECT_TRUE(starsEverywhere(intro)) << intro.name;
    EXPECT_FALSE(mainMenuShown(intro)) << intro.name;
    ASSERT_TRUE(introShown(intro)) << intro.name;
    window.press("Escape");
  }

  // Options..., Sound, the music volume's bars (one less with the left arrow), Back and Back.
  void soundPage(GameWindow& window, int musicVolume, bool turnDown) {
    window.clickAt(0, -150);
    Screenshot options = window.waitForPicture(optionsMenuShown);
    ASSERT_TRUE(optionsMenuShown(options)) << options.name;
    window.clickAt(0, -50);
    // The page opens through the wipe: its sliders are judged once they stand whole.
    Screenshot sound = window.waitForPicture([&](const Screenshot& s) {
      return soundPageShown(s) && sliderBars(s, kSliderX, 50) == 24 &&
             sliderBars(s, kSliderX, kMusicSliderY) == musicVolume;
    });
    ASSERT_TRUE(soundPageShown(sound)) << sound.name;
    EXPECT_EQ(sliderBars(sound, kSliderX, 50), 24) << sound.name << ": the sound volume";
    EXPECT_EQ(sliderBars(sound, kSliderX, kMusicSliderY), musicVolume) << sound.name;
    if (turnDown) {
      window.clickAt(kSliderX + 24 - 128, kMusicSliderY);  // the left arrow takes one off
      Screenshot changed = window.waitForPicture(
          [&](const Screenshot& s) { return sliderBars(s, kSliderX, kMusicSliderY) == musicVolume - 1; });
      EXPECT_EQ(sliderBars(changed, kSliderX, kMusicSliderY), musicVolume - 1) << changed.name;
    }
    window.clickAt(-300, kBottomRowY);  // Back to the options
    ASSERT_TRUE(optionsMenuShown(window.waitForPicture(optionsMenuShown)));
    window.clickAt(-300, kBottomRowY);  // and to the main menu
    ASSERT_TRUE(mainMenuShown(window.waitForPicture(mainMenuShown)));
  }

  GameFolder folder{"vq4first", "VQ4YornFirstTest"};  // with the data archive and nothing more
  const std::string& dir = folder.path;
};

}  // namespace

TEST_F(FirstScreens, FromAnEmptyFolderToTheGameByThePlayersHands) {
  const int musicVolume = 15;  // the default
  std::pair<int, int> greeting;
  {
    SCOPED_TRACE("the first run");
    std::unique_ptr<Process> game;
    GameWindow window(dir);
    startToTheIntroSkipped(game, window);
    if (HasFatalFailure()) return;

    // No player yet: the name entry comes over the menu; Enter does nothing until a name is typed.
    Screenshot entry = window.waitForPicture(nameEntryShown);
    ASSERT_TRUE(nameEntryShown(entry)) << entry.name;
    window.press("Return");
    window.type("Ann");
    // "Ann" in white, the line centred with its cursor (which blinks, so the name stands still).
    auto nameTyped = [](const Screenshot& s) {
      const auto [first, last] = s.columnsOf(0xFFFFFF, 300, pixelY(35) - 6, 500, pixelY(35) + 6);
      return first >= 340 && first <= 380 && last - first >= 45 && last - first <= 100;
    };
    Screenshot typed =
        window.waitForPicture([&](const Screenshot& s) { return nameEntryShown(s) && nameTyped(s); });
    EXPECT_TRUE(nameTyped(typed)) << typed.name << ": the name typed, in white";
    window.press("Return");

    // The main menu greets the player under the title; the pointer stays off the greeting, which
    // turns white under it. The snow falls in front of it: on one look a flake can hide an end of
    // the line or add a pixel of nearly its colour beside it, so the columns that the restart must
    // show again are those that two looks running agree on.
    window.pointAt(-350, 250);
    std::pair<int, int> lookBefore{-1, -1};
    bool settled = false;
    Screenshot menu = window.waitForPicture([&](const Screenshot& s) {
      const std::pair<int, int> look = mainMenuShown(s) && !nameEntryShown(s)
                                           ? centredText(s, kGreetingColour, 50, 70, 200)
                                           : std::pair<int, int>{-1, -1};
      settled = look.first >= 0 && look == lookBefore;
      lookBefore = look;
      return settled;
    });
    ASSERT_TRUE(mainMenuShown(menu)) << menu.name;
    greeting = centredText(menu, kGreetingColour, 50, 70, 200);
    EXPECT_GE(greeting.first, 0) << menu.name << ": \"Hello, Ann!\"";
    ASSERT_TRUE(settled) << menu.name << ": the greeting stands the same on two looks running";

    soundPage(window, musicVolume, true);

    // Escape asks first; y ends the game, which saves the settings.
    window.press("Escape");
    const Screenshot asked = window.waitForPicture(quitConfirmShown);
    ASSERT_TRUE(quitConfirmShown(asked)) << asked.name;
    window.type("y");
    ProcessResult r = game->wait(15);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int saved = -1;
    readSettingsFile(dir, [&](const SavedSettings& s) { saved = s.musicVolume; });
    EXPECT_EQ(saved, musicVolume - 1);
  }
  if (HasFatalFailure()) return;

  SCOPED_TRACE("after the restart");
  std::unique_ptr<Process> game;
  GameWindow window(dir);
  startToTheIntroSkipped(game, window);
  if (HasFatalFailure()) return;
  window.pointAt(-350, 250);
  Screenshot menu = window.waitForPicture([&](const Screenshot& s) {
    return mainMenuShown(s) && centredText(s, kGreetingColour, 50, 70, 200) == greeting;
  });
  ASSERT_TRUE(mainMenuShown(menu)) << menu.name;
  EXPECT_FALSE(nameEntryShown(menu)) << menu.name << ": the player is known";
  EXPECT_EQ(centredText(menu, kGreetingColour, 50, 70, 200), greeting) << menu.name << ": the same greeting";
  soundPage(window, musicVolume - 1, false);

  // The greeting opens the profiles; Done closes them.
  window.clickAt(0, 40);
  auto annFirst = [](const Screenshot& s) {
    return s.lit(pixelX(-150), pixelY(145), pixelX(0), pixelY(125), 200) > 40;
  };
  auto noOneElse = [](const Screenshot& s) {
    return s.lit(pixelX(-150), pixelY(115), pixelX(0), pixelY(95), 200) == 0;
  };
  Screenshot profiles = window.waitForPicture(
      [&](const Screenshot& s) { return profilesShown(s) && annFirst(s) && noOneElse(s); });
  ASSERT_TRUE(profilesShown(profiles)) << profiles.name;
  EXPECT_TRUE(annFirst(profiles)) << profiles.name << ": Ann";
  EXPECT_TRUE(noOneElse(profiles)) << profiles.name << ": no one else";
  window.clickAt(136, -128);
  ASSERT_TRUE(mainMenuShown(
      window.waitForPicture([](const Screenshot& s) { return mainMenuShown(s) && !profilesShown(s); })));

  // Save the World, Fly solo, Next; the solo menu, Next: the game runs.
  window.clickAt(0, -50);
  Screenshot mode = window.waitForPicture(gameModeShown);
  ASSERT_TRUE(gameModeShown(mode)) << mode.name;
  window.clickAt(-200, 150);
  window.clickAt(300, kBottomRowY);
  Screenshot solo = window.waitForPicture(soloMenuShown);
  ASSERT_TRUE(soloMenuShown(solo)) << solo.name;
  window.clickAt(300, kBottomRowY);
  ASSERT_TRUE(folder.logged("> Play!")) << folder.log();
  const Screenshot play = pastTheStory(window);
  EXPECT_TRUE(hudShown(play)) << play.name;
  EXPECT_FALSE(soloMenuShown(play)) << play.name;
}
