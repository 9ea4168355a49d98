// The location map: a click on the map places the player as on an equirectangular picture, the
// crosshair stands in for the pointer over it, the country moves the pin too, and Finish, offered
// only once the place is no longer the default, completes the wizard.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Skin.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextLocationMap.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuCountry.h"
#include "game/frontend/MenuWorldMap.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kKeyJ = 36;

class ContextLocationMapTest : public testing::Test {
 protected:
  static SavedSettings& settings() { return *SavedSettings::running; }

  ContextLocationMap* open() { return screens.open(beneath, new ContextLocationMap()); }

  static void expectAngles(const plat::math::Vec3& v, float longitude, float latitude) {
    float lon = 0, lat = 0;
    MenuWorldMap::vectorToAngles(v, &lon, &lat);
    EXPECT_NEAR(lon, longitude, 1e-4f);
    EXPECT_NEAR(lat, latitude, 1e-4f);
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
};

}  // namespace

TEST_F(ContextLocationMapTest, FinishWaitsUntilThePlaceHasMoved) {
  ContextLocationMap* page = open();
  const Skin* map = page->worldMap->getSkin();
  ASSERT_EQ(map->width, 512);
  ASSERT_EQ(map->height, 256);
  EXPECT_TRUE(page->finishButton->bDisabled);
  EXPECT_FLOAT_EQ(page->worldMap->pushpin->position.x, 0);
  EXPECT_FLOAT_EQ(page->worldMap->pushpin->position.y, 0);

  // The map's centre is the default place: still no Finish, and a click on it is no Finish either.
  screens.clickAt(0, 0);
  EXPECT_TRUE(page->finishButton->bDisabled);
  screens.click(page->finishButton);
  EXPECT_EQ(screens.top(), page);
  EXPECT_FALSE(settings().bNetworkConfigured);

  // A quarter of the width right, a quarter of the height up: 90 degrees east, 45 north.
  screens.clickAt(128, 64);
  expectAngles(settings().location, kPi / 2, kPi / 4);
  EXPECT_NEAR(page->worldMap->pushpin->position.x, 128, 0.01f);
  EXPECT_NEAR(page->worldMap->pushpin->position.y, 64, 0.01f);
  EXPECT_FALSE(page->finishButton->bDisabled);
  screens.click(page->finishButton);
  EXPECT_TRUE(settings().bNetworkConfigured);
  EXPECT_EQ(screens.top(), &beneath);
}

// The right edge is 180 degrees east; the bottom edge the south pole.
TEST_F(ContextLocationMapTest, TheEdgesOfTheMap) {
  ContextLocationMap* page = open();
  screens.clickAt(255, 0);
  expectAngles(settings().location, kPi * 255 / 256, 0);
  screens.clickAt(-200, -127);
  float lon = 0, lat = 0;
  MenuWorldMap::vectorToAngles(settings().location, &lon, &lat);
  EXPECT_NEAR(lat, -kPi / 2 * 127 / 128, 1e-4f);
  EXPECT_NEAR(page->worldMap->pushpin->position.y, -127, 0.05f);
}

// Over the map the crosshair follows the pointer in its place; off the map the pointer is back.
TEST_F(ContextLocationMapTest, TheCrosshairStandsInForThePointerOverTheMap) {
  ContextLocationMap* page = open();
  pointAt(-100, 30);
  screens.frame();
  EXPECT_FALSE(page->bShowPointer);
  EXPECT_FALSE(page->crosshair->bNoRender);
  EXPECT_NEAR(page->crosshair->position.x, -100, 0.01f);
  EXPECT_NEAR(page->crosshair->position.y, 30, 0.01f);
  pointAt(330, 30);
  screens.frame();
  EXPECT_TRUE(page->bShowPointer);
  EXPECT_TRUE(page->crosshair->bNoRender);
  EXPECT_FALSE(settings().location.z > -0.9999f) << "pointing is no click";
}

// The country puts its own place in the settings, and the pin follows.
TEST_F(ContextLocationMapTest, TheCountryMovesThePin) {
  ContextLocationMap* page = open();
  EXPECT_EQ(page->countryItem->pValue, &settings().countryIndex);
  EXPECT_EQ(page->countryItem->position.y, 220);
  pointAt(0, 220);
  screens.frame();
  screens.press({kKeyJ});
  const MenuCountry::Country& country = MenuCountry::at(settings().countryIndex);
  ASSERT_EQ(country.code[0], 'J');
  const float lon = country.longitude / 180 * kPi, lat = country.latitude / 90 * (kPi / 2);
  expectAngles(settings().location, lon, lat);
  EXPECT_NEAR(page->worldMap->pushpin->position.x, -256 + 512 * (lon + kPi) / (2 * kPi), 0.05f);
  EXPECT_NEAR(page->worldMap->pushpin->position.y, -128 + 256 * (lat + kPi / 2) / kPi, 0.05f);
  EXPECT_FALSE(page->finishButton->bDisabled);
}
