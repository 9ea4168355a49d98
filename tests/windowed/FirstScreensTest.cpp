// The first screens as a player meets them in the real window, driven by the X server's own key
// and pointer events and checked on the game's own screenshots where each thing stands: the studio
// logo, the intro skipped, the main menu, an option changed on its page, the quit confirmation,
// and the change still there after a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/core/SavedSettings.h"
#include "support/GameWindow.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

constexpr const char* kSelfTestDone = "ContextAutoConfigure::onExit(): bTFACTORSupport: ";

// The widgets' places on the field of 800 by 600 (origin at the centre, y up).
constexpr float kMenuButtonsY[] = {-50, -100, -150,
                                   -200};  // Save the World, Hall of Fame, Options..., Credits
constexpr float kBottomRowY = -260;
constexpr float kOptionsButtonsY[] = {100, 50, 0, -50};  // Gameplay, Controls, Graphics, Sound
constexpr float kMusicSliderY = 0, kSliderX = 64;

// A frame of the button texture lights most of its pixels; an empty place lights few.
bool buttonAt(const Screenshot& s, float x, float y, int width = 256) {
  const int left = pixelX(x) - width / 2 + 8, right = pixelX(x) + width / 2 - 8;
  const int top = pixelY(y) - 10, bottom = pixelY(y) + 10;
  return s.lit(left, top, right, bottom, 40) > (right - left) * (bottom - top) / 2;
}

// Bar i of a slider of 0 to 24 stands at 7 i - 84 from its centre; a bar is bright, a gap dark.
int sliderBars(const Screenshot& s, float x, float y) {
  int bars = 0;
  for (int i = 0; i < 24; ++i) {
    const int column = pixelX(x - 84 + 7.0f * static_cast<float>(i));
    bars += s.lit(column - 1, pixelY(y) - 4, column + 2, pixelY(y) + 4, 150) > 4;
  }
  return bars;
}

// Stars all over: many small lights in each quarter of the screen.
bool starsEverywhere(const Screenshot& s) {
  for (int q = 0; q < 4; ++q) {
    const int left = (q % 2) * 400, top = (q / 2) * 300;
    if (s.lit(left, top, left + 400, top + 300, 90) < 100) return false;
  }
  return true;
}

bool mainMenuShown(const Screenshot& s) {
  for (float y : kMenuButtonsY)
    if (!buttonAt(s, 0, y)) return false;
  return buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 300, kBottomRowY, 128);
}

bool optionsMenuShown(const Screenshot& s) {
  for (float y : kOptionsButtonsY)
    if (!buttonAt(s, 0, y)) return false;
  return !buttonAt(s, 0, -200) && buttonAt(s, -300, kBottomRowY, 128) && !buttonAt(s, 300, kBottomRowY, 128);
}

bool soundPageShown(const Screenshot& s) {
  // The options menu's last button stands where the page has only the small music toggle.
  return !buttonAt(s, 0, -50) && sliderBars(s, kSliderX, 50) > 0 && buttonAt(s, -300, kBottomRowY, 128);
}

class FirstScreens : public testing::Test {
 protected:
  FirstScreens() {
    char tmpl[] = "/tmp/vq4first.XXXXXX";
    dir = mkdtemp(tmpl);
    exe = copyExecutable(dir, "VQ4YornFirstTest");
    // In a window, so the field shows one to one; each pixel one texel.
    writeSettingsFile(dir, [](SavedSettings& s) {
      s.bFullScreen = false;
      s.bBilinearFilter = false;
    });
    writeProfilesFile(dir, {"Ann"});
  }
  ~FirstScreens() override {
    // A failed run leaves its folder, with the screenshots and the log, to look at.
    if (HasFailure()) {
      std::printf("The game's folder stays: %s\n", dir.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string dir, exe;
};

}  // namespace

TEST_F(FirstScreens, TheLogoTheIntroAndTheMainMenuThenAnOptionKeptAcrossARestart) {
  const int musicVolume = 15;  // the default
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the first run" : "after the restart");
    std::filesystem::remove(dir + "/VQ4Yorn.log");  // the last run's says the self-test is done
    Process game(exe, {}, dir, {"PLAT_MSGBOX=log"});
    ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", kSelfTestDone, 30)) << game.wait(0.1).err;
    GameWindow window(dir);

    // The studio's logo on black, the pointer hidden.
    Screenshot logo = window.screenshot();
    ASSERT_FALSE(logo.empty());
    EXPECT_GT(logo.lit(150, 175, 650, 425, 60), 2000) << logo.name << ": the logo at the centre";
    EXPECT_EQ(logo.lit(0, 0, 800, 120, 20), 0) << logo.name << ": black above it";
    EXPECT_EQ(logo.lit(0, 480, 800, 600, 20), 0) << logo.name << ": and below";
    window.press("space");  // Fire skips it

    // The intro: the menus' stars all over the screen once the wipe has opened.
    Screenshot intro = window.waitForPicture(starsEverywhere);
    EXPECT_TRUE(starsEverywhere(intro)) << intro.name;
    EXPECT_FALSE(mainMenuShown(intro)) << intro.name;
    window.press("Escape");

    Screenshot menu = window.waitForPicture(mainMenuShown);
    ASSERT_TRUE(mainMenuShown(menu)) << menu.name;

    window.clickAt(0, -150);  // Options...
    Screenshot options = window.waitForPicture(optionsMenuShown);
    ASSERT_TRUE(optionsMenuShown(options)) << options.name;
    window.clickAt(0, -50);  // Sound
    Screenshot sound = window.waitForPicture(soundPageShown);
    ASSERT_TRUE(soundPageShown(sound)) << sound.name;
    EXPECT_EQ(sliderBars(sound, kSliderX, 50), 24) << sound.name << ": the sound volume";
    EXPECT_EQ(sliderBars(sound, kSliderX, kMusicSliderY), musicVolume - run) << sound.name;

    if (run == 0) {
      window.clickAt(kSliderX + 24 - 128, kMusicSliderY);  // the left arrow takes one off
      Screenshot changed = window.waitForPicture(
          [&](const Screenshot& s) { return sliderBars(s, kSliderX, kMusicSliderY) == musicVolume - 1; });
      EXPECT_EQ(sliderBars(changed, kSliderX, kMusicSliderY), musicVolume - 1) << changed.name;
    }
    window.clickAt(-300, kBottomRowY);  // Back to the options
    ASSERT_TRUE(optionsMenuShown(window.waitForPicture(optionsMenuShown)));
    window.clickAt(-300, kBottomRowY);  // and to the main menu
    ASSERT_TRUE(mainMenuShown(window.waitForPicture(mainMenuShown)));

    // Escape asks first; n goes back, y ends the game.
    window.press("Escape");
    window.type("y");
    ProcessResult r = game.wait(15);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int saved = -1;
    readSettingsFile(dir, [&](const SavedSettings& s) { saved = s.musicVolume; });
    EXPECT_EQ(saved, musicVolume - 1);
  }
}
