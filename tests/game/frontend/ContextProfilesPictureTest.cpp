// What a player sees of the profile dialogs: the names at their rows of the list, the current one
// white and marked, each drawn as the text it is; and both dialogs over the screen beneath them
// (not over what the last frame left), the list that closed itself for the name entry gone. Runs
// on the windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/ContextProfiles.h"
#include "game/frontend/MenuButton.h"
#include "support/GraphicsFixture.h"
#include "support/ScreenStack.h"

namespace {

constexpr uint32_t kBeneath = 0xFF204060;

int brightest(uint32_t argb) {
  return static_cast<int>(std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}));
}

// The text's pixels in a band of the picture: the window behind is far darker than any letter.
struct Ink {
  int left = 10000, right = -1;
  int maxRed = 0, maxBlue = 0;
  bool any() const { return right >= 0; }
};
Ink inkIn(const Picture& p, int x1, int x2, int y1, int y2) {
  Ink ink;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const uint32_t c = p.at(x, y);
      if (brightest(c) < 0x90) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.maxRed = std::max(ink.maxRed, static_cast<int>((c >> 16) & 0xFF));
      ink.maxBlue = std::max(ink.maxBlue, static_cast<int>(c & 0xFF));
    }
  return ink;
}

class ContextProfilesPicture : public testing::Test {
 protected:
  ContextProfilesPicture() : engine(kWindowedConfig) {
    beneath.clearColour = kBeneath;  // the screen beneath fills the whole frame
    screens.stack.push(&beneath);
    pointAt(-390, -290);  // on no widget
  }
  Picture draw(Context& top) {
    screens.frames(5);
    drawFrame(top, 0xFF000000);
    return readBackBuffer();
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
};

}  // namespace

TEST_F(ContextProfilesPicture, TheNamesStandAtTheirRowsOverTheScreenBeneath) {
  ProfileManager& profiles = *ProfileManager::running;
  const std::string names[] = {"Ann", "%s|%d", "Cyd"};
  for (const std::string& name : names) profiles.add(name);
  profiles.setCurrent(1);
  auto* list = new ContextProfiles();
  screens.stack.push(list);
  const Picture p = draw(*list);

  EXPECT_PIXEL(p, 20, 20, kBeneath);
  EXPECT_PIXEL(p, 780, 580, kBeneath);
  auto* font = kiv->pResourceManager->get<FontQuad>("fontMedium");
  for (int i = 0; i < 3; ++i) {
    const int y = row(static_cast<float>(135 - 30 * i));
    const Ink name = inkIn(p, column(-150) - 2, column(120), y - 10, y + 10);
    ASSERT_TRUE(name.any()) << names[i];
    EXPECT_NEAR(name.left, column(-150), 3) << names[i];
    // A name taken as a format would not be as wide as its own letters.
    EXPECT_NEAR(name.right, column(-150) + font->measure(names[i], false).width, 4) << names[i];
    const bool current = i == 1;
    EXPECT_EQ(name.maxRed > 0xE0, current) << names[i] << ": white only for the current profile";
    EXPECT_GT(name.maxBlue, 0xE0) << names[i];
    EXPECT_EQ(inkIn(p, column(-170), column(-152), y - 10, y + 10).any(), current)
        << names[i] << ": the marker";
  }
  EXPECT_FALSE(inkIn(p, column(-170), column(150), row(45) - 10, row(45) + 10).any()) << "no fourth row";
}

// The list closes itself when Add opens the name entry: the entry shows the screen under both.
TEST_F(ContextProfilesPicture, TheNameEntryShowsTheScreenBeneathTheClosedList) {
  ProfileManager::running->add("Ann");
  auto* list = new ContextProfiles();
  screens.stack.push(list);
  screens.frames(2);
  screens.click(list->addButton);
  auto* entry = dynamic_cast<ContextProfileName*>(screens.top());
  ASSERT_NE(entry, nullptr);
  const Picture p = draw(*entry);
  EXPECT_PIXEL(p, 20, 20, kBeneath);
  EXPECT_PIXEL(p, 400, 130, kBeneath) << "inside the list's window, outside the entry's";
  EXPECT_FALSE(sameColour(p.at(400, 300), kBeneath, 16)) << "the entry's window";
}
