// The egg: it flies straight, hits the first ship sphere it passes, breaks at the bottom of the
// field on the clients, and is gone once out of view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/Egg.h"
#include "game/weapons/EffectEggBreak.h"
#include "support/ClientWorld.h"
#include "support/ShootingRange.h"
#include "support/TestShooter.h"

using plat::math::Vec3;

namespace {

constexpr double kFrame = 1.0 / 64.0;
constexpr float kDown = -kPi / 2.0f;

// On the server alone, as an attack body lays it there.
Egg* lay(ShootingRange& r, Vec3 at, float angle, float speed) {
  OnRole on(r.world.server);
  SharedBody body(r.world.server);
  return Egg::lay(at, angle, speed, true, false);
}

bool inFlight(ShootingRange& r, const Egg* egg) {
  for (KivBase* c = r.layer(GameController::ENEMY_SHOT_LAYER)->firstChild(); c != nullptr;
       c = c->nextSibling())
    if (c == egg) return true;
  return false;
}

// Two players whose ships are in play, out of their spawn shields, at one place: Ann's sphere is
// linked first.
struct TwoShips {
  TwoShips() : bob(r.world.join("Bob")) {
    r.run(4.0, kFrame);
    shipOf(bob)->truePosition = ann()->truePosition;
    r.run(0.1, kFrame);
  }
  PlayerObject* ann() const { return r.ship(); }
  static PlayerObject* shipOf(PlayerInfo* p) { return static_cast<PlayerObject*>(p->ship.get()); }

  ShootingRange r;
  PlayerInfo* bob;
};

}  // namespace

// At 64 frames a second an egg falling at 300 a second is within reach of the ships in some tick;
// in one frame of 0.4 s it jumps from 60 above them to 60 below: its step is searched, so it hits
// all the same. Ann's sphere, linked first, takes the hit and her ship is destroyed at the cost of
// a life; the next egg passes her sphere, which is switched off now, and takes Bob's; the third
// passes both and falls on.
TEST(Egg, ItHitsTheFirstShipSphereItPassesEvenInOneLongStep) {
  for (double dt : {kFrame, 0.4}) {
    SCOPED_TRACE(dt);
    TwoShips s;
    ShootingRange& r = s.r;
    PlayerObject* bobShip = TwoShips::shipOf(s.bob);
    ASSERT_EQ(s.ann()->state, PlayerObject::IN_PLAY);
    ASSERT_EQ(bobShip->state, PlayerObject::IN_PLAY);
    ASSERT_FALSE(s.ann()->isProtected());
    ASSERT_FALSE(bobShip->isProtected());
    const Vec3 at = s.ann()->position;
    ASSERT_EQ(bobShip->position, at);
    const int32_t annLives = r.player->lives, bobLives = s.bob->lives;

    Egg* first = lay(r, {at.x, at.y + 60.0f, 0.0f}, kDown, 300.0f);
    r.run(0.4, dt);
    EXPECT_FALSE(inFlight(r, first)) << "it ends on the hit";
    EXPECT_EQ(s.ann()->state, PlayerObject::DESTROYED);
    EXPECT_EQ(r.player->lives, annLives - 1);
    EXPECT_EQ(bobShip->state, PlayerObject::IN_PLAY);

    Egg* second = lay(r, {at.x, at.y + 60.0f, 0.0f}, kDown, 300.0f);
    r.run(0.4, dt);
    EXPECT_FALSE(inFlight(r, second));
    EXPECT_EQ(bobShip->state, PlayerObject::DESTROYED);
    EXPECT_EQ(s.bob->lives, bobLives - 1);

    Egg* third = lay(r, {at.x, at.y + 60.0f, 0.0f}, kDown, 300.0f);
    r.run(0.4, dt);
    ASSERT_TRUE(inFlight(r, third)) << "switched-off spheres are passed";
    EXPECT_LT(third->position.y, at.y - 50.0f);
  }
}

// An egg that hardly moves, and a ship that jumps across it in one tick: the ship's sphere is
// searched along its way, so the egg hits it. Beside the jump it does not.
TEST(Egg, AShipThatCrossesAnEggBetweenTwoTicksIsHit) {
  for (float beside : {0.0f, 40.0f}) {
    SCOPED_TRACE(beside);
    ShootingRange r;
    r.run(2.0, kFrame);
    PlayerObject* ship = r.ship();
    ASSERT_FALSE(ship->isProtected());
    Vec3 at = ship->position;
    Egg* egg = lay(r, {at.x + 60.0f, at.y + beside, 0.0f}, kDown, 1.0f);
    r.frame(kFrame);
    ASSERT_TRUE(inFlight(r, egg));
    ship->truePosition.x += 120.0f;
    r.frame(kFrame);
    r.frame(kFrame);
    EXPECT_EQ(inFlight(r, egg), beside != 0.0f);
    EXPECT_EQ(ship->state, beside != 0.0f ? PlayerObject::IN_PLAY : PlayerObject::DESTROYED);
  }
}

// Eggs laid over the field, away from the ship, fall straight down on the server: each is removed in
// the tick in which it first falls below its own splat level, which lies 250 below a level in
// [-16, 0), so they break between -266 and -250, 34 or more above the bottom of the field.
TEST(Egg, ItBreaksAtItsOwnLevelInASixteenUnitBandAboveTheBottom) {
  ShootingRange r;
  r.ship()->truePosition = Vec3{-380.0f, 240.0f, 0.0f};
  r.run(0.1, kFrame);
  float lowest = 0.0f, highest = -1000.0f;
  for (int i = 0; i < 40; ++i) {
    Egg* egg = lay(r, {-300.0f + 15.0f * static_cast<float>(i), 200.0f, 0.0f}, kDown, 300.0f);
    EXPECT_GE(egg->splatLevel, -16.0f);
    EXPECT_LT(egg->splatLevel, 0.0f);
    EXPECT_NEAR(egg->velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(egg->velocity.y, -300.0f, 1e-4f);
    float level = egg->splatLevel - Egg::SPLAT_DEPTH;
    float last = egg->position.y;
    while (inFlight(r, egg)) {
      last = egg->position.y;
      r.frame(kFrame);
    }
    float broke = last - 300.0f * static_cast<float>(kFrame);
    EXPECT_LT(broke, level) << i;
    EXPECT_GE(last, level) << i;
    lowest = std::min(lowest, broke);
    highest = std::max(highest, broke);
  }
  EXPECT_GE(lowest, -266.0f - 5.0f);
  EXPECT_LT(highest, -250.0f);
  EXPECT_GT(highest - lowest, 4.0f) << "a band, not a line";
}

namespace {

// A server and a client, an attacker that lays eggs of the heading given, and the client's ship
// kept out of the way unless a test moves it.
struct EggsOnAClient {
  explicit EggsOnAClient(float heading, float speed = 300.0f) {
    world.run(4.0);  // the client's ship is in play, its spawn shield gone
    layer = TestShooter::spawn(*world.session.server, TestShooter::EGG, heading, speed);
    moveShip(Vec3{-300.0f, -200.0f, 0.0f});
  }
  PlayerObject* serverShip() { return shipOf(*world.session.server, world.client.hostUID); }
  void moveShip(const Vec3& to) {
    serverShip()->truePosition = to;
    world.run(0.2);
  }
  // The server's egg, arrived on the client.
  Egg* layAt(const Vec3& at, int32_t kind = 0) {
    layer->fireAt(*world.session.server, at, kind);
    auto* egg = dynamic_cast<Egg*>(world.serverLayer(GameController::ENEMY_SHOT_LAYER)->pLast);
    world.run(0.1);
    return egg;
  }
  std::vector<EffectEggBreak*> breaks(KivBase* layerNode) { return childrenOf<EffectEggBreak>(layerNode); }

  ClientWorld world;
  TestShooter* layer;
};

double lastHeard(const char* sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

}  // namespace

// Laid on the server, the egg falls on the client too under the same id; it breaks where the
// client's copy is when the server decides it, on the client alone, with its sound, and the
// broken egg plays its frames once and goes.
TEST(Egg, ItBreaksOnTheClientsOnlyWhereTheClientSeesIt) {
  EggsOnAClient s(kDown);
  Egg* egg = s.layAt({200.0f, 0.0f, 0.0f});
  ASSERT_NE(egg, nullptr);
  int32_t id = egg->UID;
  // Where the server breaks it: within a frame's fall below its own level.
  const float level = egg->splatLevel - Egg::SPLAT_DEPTH;
  Egg* seen = s.world.onClient(egg);
  ASSERT_NE(seen, nullptr);
  EXPECT_NEAR(seen->position.x, 200.0f, 0.25f);
  EXPECT_LT(seen->position.y, 0.0f);
  EXPECT_NEAR(seen->velocity.y, -300.0f, 1e-3f);
  double heard = lastHeard("eggBreakSound");
  Vec3 last;
  for (int i = 0; i < 300 && s.world.onClient(id) != nullptr; ++i) {
    last = static_cast<Egg*>(s.world.onClient(id))->position;
    s.world.run(Session::FRAME);
  }
  ASSERT_EQ(s.world.onClient(id), nullptr) << "gone on the client";
  auto broken = s.breaks(s.world.clientLayer(GameController::LOW_EFFECT_LAYER));
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_NEAR(broken[0]->position.x, 200.0f, 0.25f);
  // The client's copy trails the server's by the time the server's word takes to arrive: within
  // a step and a frame, a tenth of a second of fall at most.
  EXPECT_GE(broken[0]->position.y, level - 300.0f * static_cast<float>(Session::FRAME));
  EXPECT_LT(broken[0]->position.y, level + 300.0f * 0.1f);
  EXPECT_EQ(broken[0]->position.y, last.y) << "where the client's copy was";
  EXPECT_GT(lastHeard("eggBreakSound"), heard);
  EXPECT_TRUE(s.breaks(s.world.serverLayer(GameController::LOW_EFFECT_LAYER)).empty());
  s.world.run(1.5);
  EXPECT_TRUE(s.breaks(s.world.clientLayer(GameController::LOW_EFFECT_LAYER)).empty()) << "played out";
}

// Eggs that fly sideways out of the field are removed on both machines and never break.
TEST(Egg, AnEggThatLeavesTheFieldSidewaysIsGoneWithoutBreaking) {
  for (float heading : {0.0f, kPi}) {
    EggsOnAClient s(heading);
    Egg* egg = s.layAt({0.0f, -240.0f, 0.0f});
    ASSERT_NE(egg, nullptr);
    int32_t id = egg->UID;
    s.world.run(2.0);
    EXPECT_EQ(s.world.session.server->lookupObject(static_cast<uint32_t>(id)), nullptr);
    EXPECT_EQ(s.world.onClient(id), nullptr);
    EXPECT_TRUE(s.breaks(s.world.clientLayer(GameController::LOW_EFFECT_LAYER)).empty()) << heading;
  }
}

// In one long frame an egg passes the ship and falls below its splat level: the ship is hit and the
// egg breaks on the client, both in that tick.
TEST(Egg, AHitAndABreakInOneTickBothHappen) {
  EggsOnAClient s(kDown, 400.0f);
  s.moveShip(Vec3{100.0f, -210.0f, 0.0f});
  PlayerObject* ship = s.serverShip();
  ASSERT_EQ(ship->state, PlayerObject::IN_PLAY);
  Vec3 at = ship->position;
  s.world.session.setFrameLength(0.3);
  Egg* egg = s.layAt({at.x, at.y + 30.0f, 0.0f});
  ASSERT_NE(egg, nullptr);
  s.world.run(0.6);
  EXPECT_EQ(ship->state, PlayerObject::DESTROYED);
  EXPECT_EQ(s.breaks(s.world.clientLayer(GameController::LOW_EFFECT_LAYER)).size(), 1u);
}

// An attacker whose aim is not a number lays an egg that falls straight down on every machine.
TEST(Egg, AHeadingThatIsNotANumberFallsStraightDownEverywhere) {
  EggsOnAClient s(0.0f, 100.0f);
  Egg* egg = s.layAt({150.0f, 100.0f, 0.0f}, 1);
  ASSERT_NE(egg, nullptr);
  Egg* seen = s.world.onClient(egg);
  ASSERT_NE(seen, nullptr);
  for (const Egg* e : {egg, seen}) {
    EXPECT_NEAR(e->heading, kDown, 1e-3f);
    EXPECT_NEAR(e->velocity.x, 0.0f, 0.1f);
    EXPECT_NEAR(e->velocity.y, -100.0f, 0.01f);
    EXPECT_NEAR(e->position.x, 150.0f, 0.25f);
  }
}
