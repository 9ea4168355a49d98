/*
 * Checks that the burger shows one of its two pictures at a time, swapped by the clock, and that
 * both take on the prop's position, scale and angle.
 */
#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/cutscenes/PropSpaceBurger.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropSpaceBurger, ItsPicturesTakeTurnsEveryTwoSecondsAndFollowTheProp) {
  TestEngine engine;
  loadGameData();
  PropSpaceBurger burger;
  ASSERT_EQ(burger.bunAlt.skin, kiv->pResourceManager->get<Skin>("spaceBurger:1"));
  struct Case {
    double time;
    bool altShown;
  };
  // The alternate shows while the count of whole two-second spans is even: 1.99 gives 0 and shows
  // it, 7.5 gives 3 and hides it.
  for (const Case& c : {Case{0.0, true}, Case{1.99, true}, Case{2.0, false}, Case{3.9, false},
                        Case{4.0, true}, Case{7.5, false}}) {
    burger.tick(c.time, 0.01);
    EXPECT_EQ(burger.bunAlt.bNoRender, !c.altShown) << c.time;
    EXPECT_EQ(burger.bun.bNoRender, c.altShown) << c.time;
  }
  burger.setPosition(30.0f, -40.0f, 0.0f);
  burger.setScaleXY(2.0f);
  burger.setAngle(0.5f);
  // No tick comes between the setters and this check, so the setters alone must move both
  // pictures, including the one now hidden.
  for (const Renderable* bun : {&burger.bun, &burger.bunAlt}) {
    // Where a sprite of its own with the prop's place would stand.
    Renderable alone;
    const Renderable::Vec3 at{30.0f, -40.0f, 0.0f}, turn{0.0f, 0.0f, 0.5f}, size{2.0f, 2.0f, 1.0f};
    alone.set(bun->skin, &at, &turn, &size);
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col) EXPECT_NEAR(bun->world.m[r][col], alone.world.m[r][col], 1e-4f);
  }
}
