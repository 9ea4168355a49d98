// The saucer boss's arms firing their kinds' shots, as the server tells them and the client
// receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/enemies/Egg.h"
#include "game/enemies/TentacleA.h"
#include "game/enemies/TentacleB.h"
#include "game/enemies/TentacleC.h"
#include "game/enemies/TentacleE.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/BulletThickLaser.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

namespace {

template <class T>
UfoTentacle* spawnArm(ClientWorld& world) {
  return world.spawn<T>([](T* t) { t->construct(Vec3{-40.0f, 120.0f, 0.0f}, 0.0f, false); });
}

}  // namespace

// Each kind's shot leaves its gun's muzzle, its own length along the angle from the position the
// saucer gives: the thick laser 75 out with no owner; the red beam 84 out with the arm as its source, opening
// to pi/16 over a second; the egg 20 out at 200 in the dark skin; the purple bolt 60 out at 384. The client
// fires the same shot at the same place.
TEST(UfoTentacle, EachKindFiresItsShotFromItsMuzzle) {
  const struct {
    const char* name;
    UfoTentacle* (*spawn)(ClientWorld&);
    float length;
    std::function<void(Bullet*, UfoTentacle*)> check;
  } kinds[] = {
      {"thick laser", spawnArm<TentacleA>, 75.0f,
       [](Bullet* b, UfoTentacle*) {
         auto* ray = dynamic_cast<BulletThickLaser*>(b);
         ASSERT_NE(ray, nullptr);
         EXPECT_EQ(ray->findOwner(), nullptr);
       }},
      {"red beam", spawnArm<TentacleB>, 84.0f,
       [](Bullet* b, UfoTentacle* arm) {
         auto* beam = dynamic_cast<BulletTaperRed*>(b);
         ASSERT_NE(beam, nullptr);
         EXPECT_EQ(beam->source.get(), arm);
         EXPECT_EQ(beam->spread, kPi / 16.0f);
         EXPECT_EQ(beam->progressRate, 1.0);
       }},
      {"egg", spawnArm<TentacleC>, 20.0f,
       [](Bullet* b, UfoTentacle*) {
         auto* egg = dynamic_cast<Egg*>(b);
         ASSERT_NE(egg, nullptr);
         EXPECT_NEAR(std::hypot(egg->velocity.x, egg->velocity.y), 200.0f, 1e-3f);
         EXPECT_EQ(egg->skin, kiv->pResourceManager->get<Skin>("egg:3"));
       }},
      {"purple bolt", spawnArm<TentacleE>, 60.0f,
       [](Bullet* b, UfoTentacle*) {
         auto* bolt = dynamic_cast<BulletPurpleBolt*>(b);
         ASSERT_NE(bolt, nullptr);
         EXPECT_EQ(bolt->speed, 384.0f);
       }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    ClientWorld world;
    UfoTentacle* arm = k.spawn(world);
    world.run(0.2);
    const Vec3 at{-40.0f, 120.0f, 0.0f};
    const float angle = -2.0f;  // down and to the left, as the wire carries it
    {
      OnRole on(*world.session.server);
      arm->fire(at, angle);
    }
    auto* shot = dynamic_cast<Bullet*>(world.serverLayer(GameController::ENEMY_SHOT_LAYER)->firstChild());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->nextSibling(), nullptr) << "one shot";
    EXPECT_NEAR(shot->position.x, at.x + k.length * std::cos(angle), 0.05f);
    EXPECT_NEAR(shot->position.y, at.y + k.length * std::sin(angle), 0.05f);
    EXPECT_NEAR(shot->heading, angle, 1e-3f);
    k.check(shot, arm);
    const Vec3 fired = shot->position;
    world.run(0.1);
    auto* seen = dynamic_cast<Bullet*>(world.onClient(shot->UID));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->getRuntimeClass(), shot->getRuntimeClass());
    EXPECT_EQ(seen->heading, shot->heading) << "the same heading on both";
    if (auto* beam = dynamic_cast<BulletTaper*>(seen)) {
      EXPECT_EQ(beam->source.get(), world.onClient(arm));
      EXPECT_EQ(beam->position, fired) << "a beam stays where it was fired";
    }
  }
}
