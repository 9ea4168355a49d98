// The clothed giant's rings of eggs, as the server lays them and the client receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/enemies/BossClothesA.h"
#include "game/enemies/Egg.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// An attack makes exactly ten eggs at its position in the dark skin, flying out in all directions
// at its variant's speeds (100 to 200 for this one), and the client makes the same ten.
TEST(BossClothes, EachAttackIsARingOfTenEggsFlyingOutEveryWay) {
  ClientWorld world;
  BossClothesA* boss = world.spawn<BossClothesA>([](BossClothesA* b) { b->construct(); });
  world.run(0.2);
  const Vec3 at{20.0f, 100.0f, 0.0f};
  {
    OnRole on(*world.session.server);
    boss->attack(at, 0);
  }
  std::vector<Egg*> ring = childrenOf<Egg>(world.serverLayer(GameController::ENEMY_SHOT_LAYER));
  ASSERT_EQ(ring.size(), 10u);
  int up = 0, left = 0;
  for (Egg* egg : ring) {
    EXPECT_EQ(egg->position, at);
    EXPECT_EQ(egg->skin, kiv->pResourceManager->get<Skin>("egg:3"));
    float speed = std::hypot(egg->velocity.x, egg->velocity.y);
    EXPECT_GE(speed, 100.0f - 1e-3f);
    EXPECT_LT(speed, 200.0f + 1e-3f);
    up += egg->velocity.y > 0.0f;
    left += egg->velocity.x < 0.0f;
  }
  EXPECT_GT(up, 0);
  EXPECT_LT(up, 10);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 10);
  world.run(0.1);
  for (Egg* egg : ring) {
    Egg* seen = world.onClient(egg);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->velocity, egg->velocity);
  }
}
