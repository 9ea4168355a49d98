// The two shields that circle a ship, each case run for both: their orbit on a client under loss
// and the server's correction of its angle, the crash that ends them on every machine, and the
// enemy shot that their sphere takes for the ship.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/MathHelpers.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/AddonPanShield.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/SpinShield.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/ShootingRange.h"
#include "support/TestEnemy.h"

using plat::math::Vec3;

namespace {

// Made, constructed and put into the ship's add-ons on the server, as the classes expect.
using MakeShield = std::function<GameObject*(PlayerInfo*, float radius, float angularSpeed, float phase)>;

template <class T>
MakeShield maker() {
  return [](PlayerInfo* owner, float radius, float angularSpeed, float phase) -> GameObject* {
    auto* shield = new T();
    currentNetRole->registerObject(shield, 0);
    shield->construct(owner, radius, angularSpeed, phase);
    shield->callNetPostReplicate();
    static_cast<PlayerObject*>(owner->ship.get())->getAddons()->add(shield);
    return shield;
  };
}

struct Kind {
  const char* name;
  MakeShield make;
  std::function<ShieldOrbit&(KivBase*)> orbit;
  float turn;  // of the shield from the way out of its orbit
};

const Kind kKinds[] = {
    {"spin shield", maker<SpinShield>(),
     [](KivBase* s) -> ShieldOrbit& { return static_cast<SpinShield*>(s)->orbit; }, kPi / 2.0f},
    {"frying pan", maker<AddonPanShield>(),
     [](KivBase* s) -> ShieldOrbit& { return static_cast<AddonPanShield*>(s)->orbit; }, -kPi / 2.0f},
};

TargetArea* sphereOf(const GameObject* shield) {
  return static_cast<TargetArea*>(shield->targetAreas.firstChild());
}

}  // namespace

// A client advances the angle on its own clock; the server's angle, sent every 100 network steps,
// puts right a client that has drifted, however the link loses and reorders.
TEST(SpinShield, BothShieldsCircleTheirShipAndTheServerCorrectsAClientsAngleEveryHundredSteps) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Session s(13, LossyLink::Faults{0.1, 0.05, 0.02, 0.02});
    Client& c = s.addClient();
    ASSERT_TRUE(s.runUntilInPlay(c));
    int32_t ids[2] = {};
    const float speeds[2] = {1.5f, -2.0f};
    {
      OnRole on(*s.server);
      PlayerInfo* player = playerOf(*s.server, c.hostUID);
      for (int i = 0; i < 2; ++i) ids[i] = kind.make(player, 80.0f, speeds[i], 0.3f)->UID;
    }
    auto on = [&](NetRole& role, int i) { return dynamic_cast<GameObject*>(role.lookupObject(ids[i])); };
    ASSERT_TRUE(s.runUntil([&] { return on(c, 0) != nullptr && on(c, 1) != nullptr; }, 5.0));
    s.run(0.5);

    for (int i = 0; i < 2; ++i) {
      GameObject* shield = on(c, i);
      ShieldOrbit& orbit = kind.orbit(shield);
      EXPECT_EQ(orbit.angularSpeed, speeds[i]);
      EXPECT_GE(orbit.angle, 0.0f);
      EXPECT_LT(orbit.angle, kTwoPi);
      const Vec3 ship = shipOf(c, c.hostUID)->position;
      const float a = 0.3f + orbit.angle;
      // Placed before the frame's correction, if one came.
      EXPECT_NEAR(shield->position.x, ship.x + 80.0f * std::cos(a), 0.05);
      EXPECT_NEAR(shield->position.y, ship.y + 80.0f * std::sin(a), 0.05);
      EXPECT_NEAR(shield->rotation.z, a + kind.turn, 1e-3);
      EXPECT_TRUE(static_cast<GameObject*>(on(*s.server, i))->bNoRender) << "the server draws no add-on";
      // The client drifts a whole radian off.
      orbit.angle = wrapAngle(orbit.angle + 1.0f);
    }
    s.run(6.0);  // 120 network steps
    for (int i = 0; i < 2; ++i) {
      float client = kind.orbit(on(c, i)).angle;
      float server = kind.orbit(on(*s.server, i)).angle;
      EXPECT_GE(client, 0.0f);
      EXPECT_LT(client, kTwoPi);
      // What remains is the link's delay of the last correction.
      EXPECT_LT(std::fabs(angleDifference(server, client)), 0.25f) << speeds[i];
    }
  }
}

// The shield goes on every machine when it crashes into an enemy; the enemy takes no hit, and the
// ship, which stays clear of it, flies on.
TEST(SpinShield, AShieldThatCrashesIntoAnEnemyGoesOnEveryMachineAndTheEnemyIsUnharmed) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Session s(29, LossyLink::Faults{0.05, 0.02, 0.01, 0.01});
    Client& c = s.addClient();
    ASSERT_TRUE(s.runUntilInPlay(c));
    s.run(3.0);  // the spawn shield is gone
    int32_t id = 0;
    {
      OnRole on(*s.server);
      id = kind.make(playerOf(*s.server, c.hostUID), 110.0f, 0.0f, 0.0f)->UID;
    }
    ASSERT_TRUE(s.runUntil([&] { return c.lookupObject(id) != nullptr; }, 5.0));
    s.run(0.5);
    auto* shield = static_cast<GameObject*>(s.server->lookupObject(id));
    ASSERT_NE(shield, nullptr) << "alone, it lives on";
    TestEnemy* enemy = nullptr;
    {
      OnRole on(*s.server);
      const Vec3 at = sphereOf(shield)->centre;
      enemy = TestEnemy::spawn(*s.server, at.x + 30.0f, at.y, 20.0f);
    }
    ASSERT_TRUE(s.runUntil([&] { return c.lookupObject(id) == nullptr; }, 5.0)) << "gone on the client";
    EXPECT_EQ(s.server->lookupObject(id), nullptr);
    EXPECT_EQ(enemy->hits, 0);
    EXPECT_EQ(shipOf(*s.server, c.hostUID)->state, PlayerObject::IN_PLAY);
    EXPECT_EQ(shipOf(*s.server, c.hostUID)->getAddons()->firstChild(), nullptr);
  }
}

// An enemy ray fired up at the ship meets the shield below it first: the shield takes the shot
// and stays, the ship lives.
TEST(SpinShield, AShieldsSphereTakesAnEnemyShotForTheShipAndStays) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ShootingRange r;
    r.run(2.0, ServerWorld::FRAME);  // the spawn shield is gone
    PlayerObject* ship = r.ship();
    ASSERT_FALSE(ship->isProtected());
    GameObject* shield = nullptr;
    {
      OnRole on(r.world.server);
      shield = kind.make(r.player, 60.0f, 0.0f, -kPi / 2.0f);
    }
    r.frame(ServerWorld::FRAME);
    const TargetArea& sphere = *sphereOf(shield);
    ASSERT_LT(sphere.centre.y, ship->position.y - 20.0f) << "below the ship";
    const Vec3 from{sphere.centre.x, ship->position.y - 150.0f, 0.0f};
    auto* ray = r.launchFor<BulletThickLaser>(nullptr, from, kPi / 2.0f, 200.0f);
    for (int i = 0; i < 100 && !ray->bHasHit; ++i) r.frame(ServerWorld::FRAME);
    ASSERT_TRUE(ray->bHasHit);
    EXPECT_NEAR(from.y + ray->impactDistance, sphere.centre.y - sphere.radius, 1.0f)
        << "it stops at the shield";
    r.run(1.0, ServerWorld::FRAME);
    EXPECT_EQ(ship->state, PlayerObject::IN_PLAY);
    EXPECT_EQ(ship->getAddons()->firstChild(), shield) << "the shield absorbs the shot and stays";
  }
}
