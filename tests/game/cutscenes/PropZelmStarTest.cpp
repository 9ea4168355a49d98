/*
 * Checks the frame each stage of the star shows, then moves and tints its loose part by setting
 * targets and ticking until they are reached. Stages 0 to 3 are valid, and the next one must end
 * in a fatal error.
 */
#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropZelmStar.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropZelmStar, ItShowsItsStageAndSlidesAndTintsItsLoosePart) {
  TestEngine engine;
  loadGameData();
  Texture* frames = kiv->pResourceManager->get<Texture>("introZelmStar");
  // The stages start at the third frame of the texture, so stages 0 to 3 take frames 2 to 5.
  for (int stage = 0; stage < 4; ++stage)
    EXPECT_EQ(PropZelmStar(stage).stage.skin, frames->getSkin(stage + 2));

  PropZelmStar star(1);
  star.setPosition(200.0f, 0.0f, 0.0f);
  star.setScale(-1.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(star.part.position.x, 46.0f);
  star.partOffset.setTarget({-30.0f, 55.0f, 0.0f});
  star.tint.setTarget(1.0f, 0.0f);
  for (int i = 0; i < 50; ++i) star.tick(0.0, 0.01);  // half a second
  EXPECT_FLOAT_EQ(star.part.position.x, -30.0f);
  EXPECT_FLOAT_EQ(star.part.position.y, 55.0f);
  // The part's position stays in the star's own units, and the star's mirroring and place reach it
  // through this matrix.
  EXPECT_FLOAT_EQ(star.part.postXform.m[0][0], -1.0f) << "in the star's mirrored space";
  EXPECT_FLOAT_EQ(star.part.postXform.m[3][0], 200.0f);
  // With the 50 ticks before, this makes the full 2 s.
  for (int i = 0; i < 150; ++i) star.tick(0.0, 0.01);
  EXPECT_EQ(star.part.colour, 0xFFFF00FFu) << "white to magenta over 2 s";
  EXPECT_NE(fatalMessage([] { PropZelmStar tooFar(4); }), "");
}
