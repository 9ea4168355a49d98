// What a player sees of the giant creatures: the body with both wings spread to either side, its
// feet and its head, and the clothed one in its gloves, boots and garments, then as it is after
// eight losses. Runs on the windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/enemies/BossClothesB.h"
#include "game/enemies/BossVorpletA.h"
#include "support/ClientWorld.h"
#include "support/PixelCount.h"

namespace {

using Vec3 = plat::math::Vec3;

bool anywhere(float, float) {
  return true;
}
bool farLeft(float dx, float) {
  return dx < -90.0f;
}
bool farRight(float dx, float) {
  return dx > 90.0f;
}
// Below the head, where the torso's garments are.
bool torso(float, float dy) {
  return dy < -45.0f;
}
bool legs(float, float dy) {
  return dy < -60.0f;
}

// Where its entry ends, in the upper half of the view: its later legs crawl.
template <class T>
T* arrived(ClientWorld& world, T* boss) {
  boss->pathSpeed = 0.01f;
  world.run(8.0);
  return world.onClient(boss);
}

}  // namespace

TEST(BossVorpletPicture, TheBodyHasBothWingsItsFeetAndItsHead) {
  ClientWorld world;
  BossVorpletA* boss = world.spawn<BossVorpletA>([](BossVorpletA* b) { b->construct(0.0f); });
  BossVorpletA* seen = arrived(world, boss);
  ASSERT_NE(seen, nullptr);
  const Vec3 at = seen->position;
  Picture p = world.drawClientLayer(GameController::ENEMY_LAYER);
  const uint32_t wing = 0xFFFFF2DC, body = 0xFFFF9A30, foot = 0xFFFFA020, eyes = 0xFFFFFFFF;
  EXPECT_GT(countOf(p, at, wing, farLeft), 200) << "the mirrored wing, beyond the body";
  EXPECT_GT(countOf(p, at, wing, farRight), 200) << "the first wing";
  EXPECT_GT(countOf(p, at, body, anywhere), 2000);
  EXPECT_GT(countOf(p, at, foot, [](float dx, float dy) { return dx < -20.0f && dy < -60.0f; }), 20);
  EXPECT_GT(countOf(p, at, foot, [](float dx, float dy) { return dx > 20.0f && dy < -60.0f; }), 20);
  EXPECT_GT(countOf(p, at, eyes, [](float dx, float dy) { return std::fabs(dx) < 40.0f && dy > -20.0f; }),
            300)
      << "the head's eyes, over the body";
}

TEST(BossVorpletPicture, TheClothedOneWearsItsGarmentsUntilItLosesThem) {
  ClientWorld world;
  BossClothesB* boss = world.spawn<BossClothesB>([](BossClothesB* b) { b->construct(); });
  BossClothesB* seen = arrived(world, boss);
  ASSERT_NE(seen, nullptr);
  const uint32_t glove = 0xFFFF3050, scarf = 0xFF30B050, coat = 0xFF8A3030, boot = 0xFF303848,
                 shirt = 0xFFA0D0FF, pants = 0xFF3050A0;
  Picture dressed = world.drawClientLayer(GameController::ENEMY_LAYER);
  Vec3 at = seen->position;
  EXPECT_GT(countOf(dressed, at, glove, farLeft), 100);
  EXPECT_GT(countOf(dressed, at, glove, farRight), 100);
  EXPECT_GT(countOf(dressed, at, scarf, anywhere), 300);
  EXPECT_GT(countOf(dressed, at, coat, anywhere), 1000);
  EXPECT_GT(countOf(dressed, at, boot, [](float, float dy) { return dy < -40.0f; }), 100);
  EXPECT_GT(countOf(dressed, at, pants, legs), 300);
  EXPECT_EQ(countOf(dressed, at, shirt, torso), 0) << "under the coat";

  for (int i = 0; i < 8; ++i) {
    world.kill(boss);
    world.run(0.2);
  }
  ASSERT_EQ(seen->garmentsLost, 8);
  world.run(3.0);  // the fallen garments out of sight
  Picture undressed = world.drawClientLayer(GameController::ENEMY_LAYER);
  at = seen->position;
  EXPECT_EQ(countOf(undressed, at, glove, anywhere), 0);
  EXPECT_EQ(countOf(undressed, at, scarf, anywhere), 0);
  EXPECT_EQ(countOf(undressed, at, coat, anywhere), 0);
  EXPECT_EQ(countOf(undressed, at, pants, legs), 0);
  EXPECT_GT(countOf(undressed, at, shirt, torso), 1000) << "the shirt, once the coat is gone";
}
