/*
 * Flies a lava rock for two ticks and checks that its place follows its velocity while its frames
 * follow a separate phase, advanced by its rate.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropLavaAsteroid.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropLavaAsteroid, ItFliesAtItsVelocityAndTurnsThroughItsFramesAtItsOwnRate) {
  TestEngine engine;
  loadGameData();
  PropLavaAsteroid rock(10.0f, 20.0f, 0.0f, -100.0f, 50.0f, 0.0f);
  const int n = rock.frames->getSkinCount();
  ASSERT_GT(n, 2);
  EXPECT_GE(rock.rate, 0.5f);
  EXPECT_LT(rock.rate, 1.0f);
  rock.phase = 0.0f;
  // The starting rate is only known to a range, so it is pinned here to make the phases exact.
  rock.rate = 0.5f;
  rock.tick(0.0, 0.5);
  EXPECT_FLOAT_EQ(rock.position.x, -40.0f);
  EXPECT_FLOAT_EQ(rock.position.y, 45.0f);
  EXPECT_FLOAT_EQ(rock.phase, 0.25f);
  EXPECT_EQ(rock.skin, rock.frames->getSkin(static_cast<int>(0.25f * static_cast<float>(n - 1))));
  // The phase goes from 0.25 by 1.5 x 0.5 to 1.0, which wraps to 0.
  rock.tick(0.0, 1.5);
  EXPECT_FLOAT_EQ(rock.phase, 0.0f) << "once round in 2 s";
  EXPECT_EQ(rock.skin, rock.frames->getSkin(0));
}
