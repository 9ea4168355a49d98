// A career medal: how many copies show for its count, the darkening of an unawarded one, and the
// growth while the pointer is on it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/frontend/MenuMedals.h"
#include "support/WidgetScreen.h"

namespace {

class MenuMedalsTest : public testing::Test {
 protected:
  TestEngine engine;
  WidgetScreen ui;
};

Renderable* copy(MenuMedals& m, int i) {
  return static_cast<Renderable*>(m.getAt(i));
}

}  // namespace

// Awarded once: one copy; five times: three, the largest drawn last (on top), each smaller one
// darker and moved a quarter radius down right or up left.
TEST_F(MenuMedalsTest, TheCountGivesOneToThreeCopies) {
  MenuMedals once(4, 0, 0, 0, 1);
  EXPECT_EQ(once.getCount(), 1);
  EXPECT_EQ(once.name, "Vorplet Hunter Medal of Excellence");
  EXPECT_EQ(once.awardText, "Awarded for 90% kill ratio in a single star system");
  MenuMedals five(12, 100, 50, 0, 5);
  ASSERT_EQ(five.getCount(), 3);
  EXPECT_EQ(copy(five, 2)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(copy(five, 1)->colour, 0xFFB2B2B2u);
  EXPECT_EQ(copy(five, 0)->colour, 0xFF666666u);
  EXPECT_FLOAT_EQ(copy(five, 2)->scale.x, 1.0f);
  EXPECT_FLOAT_EQ(copy(five, 0)->scale.x, 0.5f);
  const float r = five.boundsRadius;
  EXPECT_NEAR(copy(five, 1)->world.m[3][0], 100 + r / 4, 1e-3f);
  EXPECT_NEAR(copy(five, 1)->world.m[3][1], 50 - r / 4, 1e-3f);
  EXPECT_EQ(copy(five, 2)->skin, kiv->pResourceManager->get<Texture>("medals")->getSkin(12));
  EXPECT_EQ(std::string(MenuMedals::medal(7).name),
            "Honourable \"Either Brave or Stupid\" Achievement Award");
}

// Never awarded: the single copy darkens to half-transparent black within half a second.
TEST_F(MenuMedalsTest, AnUnawardedMedalDarkensInItsFirstHalfSecond) {
  MenuMedals none(0, 0, 0, 0, 0);
  ASSERT_EQ(none.getCount(), 1);
  ui.tick(none, 500, 500, 0.25);
  EXPECT_EQ(copy(none, 0)->colour, 0xBF7F7F7Fu);
  ui.tick(none, 500, 500, 0.5);
  EXPECT_EQ(copy(none, 0)->colour, 0x80000000u);
}

// Away from the pointer the medal shrinks to 0.75 at 4 per second of highlight; over it, it grows
// back, the copies with it.
TEST_F(MenuMedalsTest, TheMedalGrowsWhileThePointerIsOnIt) {
  MenuMedals medal(2, 0, 0, 0, 2);
  ui.tick(medal, 500, 500, 0.125);
  EXPECT_DOUBLE_EQ(medal.highlight, 0.5);
  EXPECT_FLOAT_EQ(medal.scale.x, 0.75f + 0.25f * 0.75f);
  ui.tick(medal, 500, 500, 1.0);
  EXPECT_FLOAT_EQ(medal.scale.x, 0.75f);
  EXPECT_NEAR(copy(medal, 1)->world.m[0][0], 0.75f, 1e-6f) << "the copies follow";
  ui.tick(medal, 0, 0, 1.0);
  EXPECT_DOUBLE_EQ(medal.highlight, 1.0);
  EXPECT_FLOAT_EQ(medal.scale.x, 1.0f);
}
