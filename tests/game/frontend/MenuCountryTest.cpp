// The country item: its table and index, the letter jump, and the code and location it leaves in
// the saved settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"
#include "game/frontend/MenuCountry.h"
#include "game/frontend/MenuWorldMap.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

constexpr int kKeyG = 34, kKeyX = 45, kKeyZ = 44, kLeftShift = 42;
constexpr float kDegree = 3.14159265f / 180;

class MenuCountryTest : public testing::Test {
 protected:
  // One frame with the pointer on the item (or away from it) and the key newly pressed.
  void type(MenuCountry& item, int key, bool over = true) {
    pressKeys({key});
    ui.tick(item, 0, over ? 0.0f : 200.0f);
    holdInput();
  }
  static std::string code(int32_t position) { return MenuCountry::at(position).code; }
  static int32_t positionOf(const std::string& c) {
    int32_t p = 0;
    while (p < MenuCountry::COUNT && code(p) != c) ++p;
    return p;
  }

  TestEngine engine;
  WidgetScreen ui;
};

}  // namespace

TEST_F(MenuCountryTest, PositionsFollowTheCodesWithNotSpecifiedFirst) {
  EXPECT_EQ(code(0), "--");
  EXPECT_EQ(std::string(MenuCountry::at(0).name), "not specified");
  EXPECT_EQ(code(1), "AD");
  EXPECT_EQ(code(239), "ZW");
  for (int32_t p = 2; p < MenuCountry::COUNT; ++p) EXPECT_LT(code(p - 1), code(p)) << p;
  EXPECT_EQ(code(-3), "--") << "a stored position outside is brought in";
  EXPECT_EQ(code(1000), "ZW");
}

// From position 0, g goes through every code beginning with G and round again; x (no code
// begins with it) and G with Shift leave the position but still count as a change.
TEST_F(MenuCountryTest, TypingALetterJumpsToTheNextCountryOfThatLetter) {
  int32_t position = 0;
  MenuCountry item(0, 0, 0, "Your country", "", &position);
  const std::vector<std::string> gs = {"GA", "GB", "GD", "GE", "GF", "GH", "GI", "GL", "GM", "GN",
                                       "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY", "GA"};
  for (const std::string& expected : gs) {
    type(item, kKeyG);
    EXPECT_EQ(code(position), expected);
    EXPECT_TRUE(item.takeClicked());
  }
  const int32_t ga = position;
  type(item, kKeyX);
  EXPECT_EQ(position, ga);
  EXPECT_TRUE(item.takeClicked());
  holdAndPress(kLeftShift, kKeyG);
  ui.tick(item, 0, 0);
  EXPECT_EQ(position, ga) << "an upper-case G matches no code";
  EXPECT_TRUE(item.takeClicked());
  type(item, kKeyZ, false);
  EXPECT_EQ(position, ga) << "typing counts only over the item";
  EXPECT_FALSE(item.takeClicked());
  type(item, kKeyZ);
  EXPECT_EQ(code(position), "ZA");
  EXPECT_EQ(MenuCountry::nextStartingWith(MenuCountry::COUNT - 1, 'z'), position) << "round from the end";
}

// The settings take the code and the location vector, which turned back into angles gives the
// country's longitude and latitude.
TEST_F(MenuCountryTest, AChangeStoresTheCodeAndTheLocationInTheSettings) {
  int32_t position = 0;
  MenuCountry item(0, 0, 0, "Your country", "", &position);
  SavedSettings* settings = SavedSettings::running;
  type(item, kKeyG);
  type(item, kKeyG);
  ASSERT_EQ(code(position), "GB");
  EXPECT_EQ(std::string(settings->countryCode, 2), "GB");
  for (const char* c : {"GB", "JP", "NZ", "US", "AQ"}) {
    const int32_t p = positionOf(c);
    ASSERT_LT(p, MenuCountry::COUNT) << c;
    const MenuCountry::Country& country = MenuCountry::at(p);
    const plat::math::Vec3 v = MenuCountry::locationOf(country);
    EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f) << c;
    float longitude = 0, latitude = 0;
    MenuWorldMap::vectorToAngles(v, &longitude, &latitude);
    EXPECT_NEAR(latitude, country.latitude * kDegree, 1e-4f) << c;
    if (std::fabs(country.latitude) < 89) {  // at a pole the longitude says nothing
      EXPECT_NEAR(longitude, country.longitude * kDegree, 1e-4f) << c;
    }
  }
  const MenuCountry::Country& greece = MenuCountry::at(positionOf("GR"));
  EXPECT_FLOAT_EQ(greece.latitude, 37.96f);
  EXPECT_FLOAT_EQ(greece.longitude, 23.76f);
}
