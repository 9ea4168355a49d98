// What a player sees of the saucer boss: the hull and the dome over its arms, bent strips each with
// its gun at the tip: two hanging below it, one mounted upwards. Runs on the
// windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/enemies/BossUfoA.h"
#include "game/enemies/UfoTentacle.h"
#include "support/ClientWorld.h"

namespace {

using Vec3 = plat::math::Vec3;

// The pixels of about the colour whose offset from the point, y up, the region takes.
int countOf(const Picture& p, const Vec3& at, uint32_t colour,
            const std::function<bool(float dx, float dy)>& region) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      float dx = static_cast<float>(x - 400) - at.x, dy = static_cast<float>(300 - y) - at.y;
      if (region(dx, dy) && sameColour(p.at(x, y), colour, 24)) ++n;
    }
  return n;
}

}  // namespace

TEST(BossUfoPicture, TheSaucerShowsItsHullAndItsArmsWithTheirGuns) {
  ClientWorld world;
  BossUfoA* boss = world.spawn<BossUfoA>([](BossUfoA* b) { b->construct(); });
  world.run(5.5);  // its first flight done, it aims
  BossUfoA* seen = world.onClient(boss);
  ASSERT_NE(seen, nullptr);
  ASSERT_EQ(seen->state, BossUfo::AIM);
  const Vec3 at = seen->position;
  Picture p = world.drawClientLayer(GameController::ENEMY_LAYER);
  const uint32_t hull = 0xFFB8C0D0, armStrip = 0xFF8CD2A4, barrel = 0xFFC4CAD6, laserTip = 0xFF60E0FF;
  EXPECT_GT(
      countOf(p, at, hull, [](float dx, float dy) { return std::fabs(dx) < 90.0f && std::fabs(dy) < 25.0f; }),
      3000);
  // The two laser arms hang down to either side, bent, the guns' cyan tips beyond their ends.
  EXPECT_GT(countOf(p, at, armStrip, [](float dx, float dy) { return dx < -10.0f && dy < -20.0f; }), 300);
  EXPECT_GT(countOf(p, at, armStrip, [](float dx, float dy) { return dx > 10.0f && dy < -20.0f; }), 300);
  EXPECT_GT(countOf(p, at, laserTip, [](float dx, float dy) { return dx < -40.0f && dy < -120.0f; }), 10);
  EXPECT_GT(countOf(p, at, laserTip, [](float dx, float dy) { return dx > 20.0f && dy < -120.0f; }), 10);
  EXPECT_EQ(countOf(p, at, laserTip, [](float, float dy) { return dy > -100.0f; }), 0) << "no gun at a root";
  // The beam's arm is mounted upwards: its gun stands above the dome, its barrel turned down.
  EXPECT_GT(countOf(p, at, barrel, [](float dx, float dy) { return std::fabs(dx) < 60.0f && dy > 45.0f; }),
            300);
}
