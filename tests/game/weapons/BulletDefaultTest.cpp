#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/Weapon.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/ShootingRange.h"
#include "support/TestEnemy.h"

namespace {

constexpr float kUp = kPi / 2.0f;

}  // namespace

// It speeds up by 384 a second from 128: after t seconds 128 + 384 t, and it has flown about
// 128 t + 192 t^2 (each tick moves by the speed just reached). A joining client gets the speed it
// has reached, exactly; a speed that is not a number fails the read.
TEST(BulletDefault, ItSpeedsUpInFlightAndAJoiningClientGetsItsSpeedExactly) {
  ShootingRange r;
  auto* shot = r.launch<BulletDefault>({0, -250, 0}, kUp);
  for (double t : {0.25, 0.5, 1.0}) {
    while (r.world.gc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstChild() != nullptr &&
           shot->speed < 128.0f + 384.0f * static_cast<float>(t) - 1e-3f)
      r.frame(1.0 / 64.0);
    EXPECT_NEAR(shot->speed, 128.0f + 384.0f * t, 1e-3) << t;
    EXPECT_NEAR(shot->position.y + 250.0f, 128.0 * t + 192.0 * t * t, 4.0) << t;
  }
  Packet out(512);
  {
    OnRole on(r.world.server);
    shot->serialize(out);
  }
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  BulletDefault copy;
  {
    OnRole on(r.world.server);
    copy.serialize(*in);
  }
  EXPECT_FALSE(in->hasFailed());
  EXPECT_EQ(copy.speed, shot->speed) << "four raw bytes, not a 16-bit float";
  // The speed is the last four bytes.
  float bad = std::numeric_limits<float>::infinity();
  std::memcpy(out.getBuffer() + out.getLength() - 4, &bad, 4);
  in = Packet::forReading(out.getBuffer(), out.getLength());
  BulletDefault broken;
  OnRole on(r.world.server);
  broken.serialize(*in);
  EXPECT_TRUE(in->hasFailed());
}

// A hit shows three sparks on a client at detail 1 and up, none at detail 0 and none on the
// server; the damage is the same either way.
TEST(BulletDefault, AHitShowsSparksOnAClientOnlyFromDetailOne) {
  for (int32_t detail : {1, 0}) {
    SCOPED_TRACE(detail);
    Session s(9, LossyLink::Faults{0.0, 0.0, 0.02, 0.0});
    Client& c = s.addClient();
    SavedSettings::running->detailLevel = detail;
    ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && shipOf(c, c.hostUID) != nullptr; }, 10.0));
    TestEnemy* enemy = TestEnemy::spawn(*s.server, 0.0f, 60.0f, 10.0f);
    s.run(0.2);
    {
      OnRole on(*s.server);
      shipOf(*s.server, c.hostUID)->getWeapon()->fire({0.0f, 0.0f, 0.0f});
    }
    auto sparksOn = [](NetRole& role) {
      int n = 0;
      KivBase* effects = rootOf(role)->getGameController()->getLayer(GameController::EFFECT_LAYER);
      for (KivBase* e = effects->firstChild(); e != nullptr; e = e->nextSibling())
        n += dynamic_cast<EffectSparks*>(e) != nullptr ? 1 : 0;
      return n;
    };
    int seen = 0;
    ASSERT_TRUE(s.runUntil(
        [&] {
          seen = std::max(seen, sparksOn(c));
          EXPECT_EQ(sparksOn(*s.server), 0);
          OnRole on(c);
          return static_cast<TestEnemy*>(c.lookupObject(enemy->UID))->hits == 1;
        },
        3.0));
    seen = std::max(seen, sparksOn(c));
    EXPECT_EQ(seen, detail >= 1 ? 1 : 0);
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(enemy->lastAmount, 100);
    if (seen == 0) continue;
    KivBase* effects = rootOf(c)->getGameController()->getLayer(GameController::EFFECT_LAYER);
    for (KivBase* e = effects->firstChild(); e != nullptr; e = e->nextSibling()) {
      if (dynamic_cast<EffectSparks*>(e) == nullptr) continue;
      EXPECT_EQ(e->getCount(), 3) << "three sparks";
    }
  }
}
