/*
 * Ticks a Logo by hand and compares its four parts with tables and formulas: first the second
 * line's height and skins over eight seconds, then the alpha, colour and place of every part. Each
 * test starts the engine and loads the game data before it makes the Logo, and the expected skins
 * come from that engine's resource manager.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/Logo.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

namespace {

Skin* logo(int frame) {
  return kiv->pResourceManager->get<Skin>(Kiv::format("logo:%d", frame));
}

}  // namespace

// Ticked a quarter second at a time: the second line unfolds between 2 and 3 s, folds away
// between 5 and 5.5 s and comes back as the other line, which unfolds by 6 s.
TEST(Logo, TheSecondLineUnfoldsFoldsAwayAndComesBackAsTheOtherLine) {
  TestEngine engine;
  loadGameData();
  Logo l(true);
  struct Step {
    double age;
    float height;
    int line, glow;
  };
  // The height does not change evenly: half way through unfolding, at 2.5 s, it is already 0.75,
  // and half way through folding, at 5.25 s, it is still 0.75. At 5.5 s the flat line still has
  // its old skins.
  const Step steps[] = {{0.25, 0.0f, 3, 2},  {1.75, 0.0f, 3, 2}, {2.0, 0.0f, 3, 2},   {2.5, 0.75f, 3, 2},
                        {3.0, 1.0f, 3, 2},   {4.0, 1.0f, 3, 2},  {4.75, 1.0f, 3, 2},  {5.0, 1.0f, 3, 2},
                        {5.25, 0.75f, 3, 2}, {5.5, 0.0f, 3, 2},  {5.75, 0.75f, 5, 4}, {6.0, 1.0f, 5, 4},
                        {8.0, 1.0f, 5, 4}};
  double age = 0.0;
  for (const Step& s : steps) {
    // A quarter is exact in binary, so age lands on each step without drift: from 0.25 to 1.75
    // takes six ticks.
    while (age < s.age) {
      age += 0.25;
      l.tick(age, 0.25);
    }
    ASSERT_DOUBLE_EQ(l.timeInState, s.age);
    EXPECT_FLOAT_EQ(l.secondLine.scale.y, s.height) << s.age;
    EXPECT_EQ(l.secondLineGlow.scale, l.secondLine.scale) << s.age;
    EXPECT_EQ(l.secondLine.scale.x, 1.0f);
    EXPECT_EQ(l.secondLine.skin, logo(s.line)) << s.age;
    EXPECT_EQ(l.secondLineGlow.skin, logo(s.glow)) << s.age;
  }
  EXPECT_EQ(l.title.skin, logo(1));
  EXPECT_EQ(l.titleGlow.skin, logo(0));
  EXPECT_FALSE(l.bDead) << "a logo lasts 999999 s unless told otherwise";
}

TEST(Logo, TheGlowsPulseWithTheClockAndThePartsFollowTheLogo) {
  TestEngine engine;
  loadGameData();
  Logo l(true);
  l.colour = 0x00102030;
  l.fadeIn = 2.0;
  for (double time : {0.4, 0.8, 1.2, 1.6}) {
    l.tick(time, 0.4);
    const uint32_t faded = l.colour >> 24;
    EXPECT_NEAR(faded, 255.0 * time / 2.0, 1.0) << "fading in";
    // The factor swings between 0.5 and 1. At 0.4 s a faded alpha of 51 times about 0.929 gives
    // 47.4, cut to 47.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(faded) *
                                             (0.75f + 0.25f * static_cast<float>(std::sin(2.0 * time))));
    EXPECT_EQ(l.titleGlow.colour, alpha << 24 | 0x102030u) << time;
    EXPECT_EQ(l.secondLineGlow.colour, l.titleGlow.colour);
    EXPECT_EQ(l.title.colour, l.colour);
    EXPECT_EQ(l.secondLine.colour, l.colour);
  }
  l.setScale(0.75f, 0.75f, 1.0f);
  l.setPosition(0.0f, 200.0f, 0.0f);
  // No tick follows the two setters, so they alone must have brought the parts' matrices up to
  // date.
  EXPECT_FLOAT_EQ(l.title.world.m[3][1], 200.0f);
  EXPECT_FLOAT_EQ(l.secondLine.world.m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(l.secondLine.world.m[3][1], 200.0f - 130.0f * 0.75f)
      << "130 under the title in the logo's scale";
  EXPECT_FLOAT_EQ(l.secondLineGlow.world.m[3][1], l.secondLine.world.m[3][1]);
}
