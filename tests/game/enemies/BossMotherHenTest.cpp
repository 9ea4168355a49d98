// The mother hen's rings of purple bolts, as the server fires them and the client receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/enemies/BossMotherHen.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// Every 2 seconds a ring of stage + 1 bolts at 256 a second from where it is, evenly spaced and
// turned by an angle that the client draws alike; a cracked shell fires one bolt more per crack.
TEST(BossMotherHen, ItFiresRingsOfOneBoltMorePerCrack) {
  for (int32_t stage : {0, 3, BossMotherHen::LAST_STAGE}) {
    SCOPED_TRACE(stage);
    ClientWorld world;
    BossMotherHen* hen = world.spawn<BossMotherHen>([](BossMotherHen* h) { h->construct(); });
    {
      OnRole on(*world.session.server);
      hen->setBossStage(stage);
    }
    KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
    world.run(1.9);
    EXPECT_EQ(shots->firstChild(), nullptr);
    ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 0.3));
    // The ring after it arrived in the field, where none of its bolts leaves the view at once.
    world.run(2.5);
    int32_t before = 0;
    for (BulletPurpleBolt* b : childrenOf<BulletPurpleBolt>(shots)) before = std::max(before, b->UID);
    auto fresh = [&] {
      std::vector<BulletPurpleBolt*> found;
      for (BulletPurpleBolt* b : childrenOf<BulletPurpleBolt>(shots))
        if (b->UID > before) found.push_back(b);
      return found;
    };
    ASSERT_TRUE(world.session.runUntil([&] { return !fresh().empty(); }, 2.1));
    std::vector<BulletPurpleBolt*> ring = fresh();
    ASSERT_EQ(ring.size(), static_cast<size_t>(stage + 1));
    world.run(0.1);
    std::vector<float> headings;
    for (BulletPurpleBolt* bolt : ring) {
      EXPECT_EQ(bolt->speed, 256.0f);
      BulletPurpleBolt* seen = world.onClient(bolt);
      ASSERT_NE(seen, nullptr);
      EXPECT_EQ(seen->heading, bolt->heading) << "the same ring on the client";
      headings.push_back(wrapAngle(bolt->heading - ring[0]->heading + 0.01f));
    }
    std::sort(headings.begin(), headings.end());
    for (size_t i = 0; i < headings.size(); ++i)
      EXPECT_NEAR(headings[i], kTwoPi * static_cast<float>(i) / static_cast<float>(ring.size()) + 0.01f,
                  1e-4f);
  }
}
