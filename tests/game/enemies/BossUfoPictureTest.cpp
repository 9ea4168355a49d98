// What a player sees of the saucer boss: the hull and the dome over its arms, bent strips each with
// its gun at the tip: two hanging below it, one mounted upwards. Runs on the
// windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemies/BossUfoA.h"
#include "game/enemies/UfoTentacle.h"
#include "support/ClientWorld.h"
#include "support/PixelCount.h"

using Vec3 = plat::math::Vec3;

TEST(BossUfoPicture, TheSaucerShowsItsHullAndItsArmsWithTheirGuns) {
  ClientWorld world;
  BossUfoA* boss = world.spawn<BossUfoA>([](BossUfoA* b) { b->construct(); });
  world.run(4.9);  // near the end of its first flight, its arms swung down
  BossUfoA* seen = world.onClient(boss);
  ASSERT_NE(seen, nullptr);
  ASSERT_EQ(seen->state, BossUfo::ROAM);
  const Vec3 at = seen->position;
  Picture p = world.drawClientLayer(GameController::ENEMY_LAYER);
  const uint32_t hull = 0xFFB8C0D0, armStrip = 0xFF8CD2A4, beamTip = 0xFFFF6060, laserTip = 0xFF60E0FF;
  EXPECT_GT(
      countOf(p, at, hull, [](float dx, float dy) { return std::fabs(dx) < 90.0f && std::fabs(dy) < 25.0f; }),
      3000);
  // The two laser arms hang down to either side, bent, the guns' cyan tips beyond their ends.
  EXPECT_GT(countOf(p, at, armStrip, [](float dx, float dy) { return dx < -10.0f && dy < -20.0f; }), 300);
  EXPECT_GT(countOf(p, at, armStrip, [](float dx, float dy) { return dx > 10.0f && dy < -20.0f; }), 300);
  EXPECT_GT(countOf(p, at, laserTip, [](float dx, float dy) { return dx < -20.0f && dy < -100.0f; }), 10);
  EXPECT_GT(countOf(p, at, laserTip, [](float dx, float dy) { return dx > 20.0f && dy < -100.0f; }), 10);
  EXPECT_EQ(countOf(p, at, laserTip, [](float, float dy) { return dy > -90.0f; }), 0) << "no gun at a root";
  // The beam's arm, mounted upwards, bends over to the side it swings to: the gun's red tip shows
  // beside the hull, beyond the hull's own red lights.
  EXPECT_GT(countOf(p, at, beamTip,
                    [](float dx, float dy) { return std::fabs(dx) > 95.0f || std::fabs(dy) > 25.0f; }),
            20);
}
