// The creature and its kamikaze kind on a server without a network.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Skin.h"
#include "game/core/GameController.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/TargetArea.h"
#include "game/enemies/Vorplet.h"
#include "game/enemies/VorpletKamikaze.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/EffectFeather.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "support/ClientWorld.h"
#include "support/FatalError.h"
#include "support/NavigationWorld.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

template <class T>
T* spawn(ServerWorld& world) {
  SharedBody body(world.server);
  auto* v = new T();
  world.server.registerObject(v, 0);
  v->construct();
  v->callNetPostReplicate();
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(v);
  return v;
}

TEST(Vorplet, EachStarSystemHasItsSkinHealthAndPoints) {
  const struct {
    int chapter;
    int skin, health, points;
  } systems[] = {{0, 0, 100, 1000},  {1, 0, 100, 1000},   {2, 3, 200, 1100},    {5, 12, 500, 1400},
                 {9, 21, 900, 1800}, {10, 0, 1000, 1900}, {12, 24, 1200, 2100}, {13, 24, 1300, 2200}};
  for (const auto& s : systems) {
    ServerWorld world;
    world.gc->chapter = s.chapter;
    EXPECT_EQ(Vorplet::getSkinForSystem(), s.skin) << s.chapter;
    Vorplet* v = spawn<Vorplet>(world);
    if (v->dropCount[Enemy::DROP_GOLD] == 0) {
      EXPECT_EQ(v->skinEnum, s.skin) << s.chapter;
    }
    EXPECT_EQ(v->health, s.health) << s.chapter;
    EXPECT_EQ(v->basePoints, s.points) << s.chapter;
    TargetArea* sphere = v->firstTargetArea();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius, 16.0f);
    EXPECT_EQ(sphere->offset, (Vec3{0.0f, -8.0f, 0.0f}));
    EXPECT_EQ(v->attackMinPause, 3.0);
    EXPECT_EQ(v->attackMaxPause, 30.0);
  }
}

TEST(Vorplet, TheSpecialCreatureKeepsItsSkinAndCarriesGold) {
  ServerWorld world;
  world.gc->chapter = 3;
  int special = 0;
  for (int i = 0; i < 1000; ++i) {
    Vorplet* v = spawn<Vorplet>(world);
    bool gold = v->dropCount[Enemy::DROP_GOLD] == 3 && v->dropProbability[Enemy::DROP_GOLD] == 1.0f;
    EXPECT_EQ(gold, v->skinEnum == Vorplet::SPECIAL_SKIN);
    SharedBody body(world.server);
    v->setSkinEnum(2);
    EXPECT_EQ(v->skinEnum, gold ? Vorplet::SPECIAL_SKIN : 2)
        << "a builder's skin leaves the special one alone";
    special += gold ? 1 : 0;
    world.gc->getLayer(GameController::ENEMY_LAYER)->clear();
  }
  EXPECT_GT(special, 0) << "one in two hundred";
  EXPECT_LT(special, 20);
  EXPECT_NE(fatalMessage([&] {
              Vorplet* v = spawn<Vorplet>(world);
              SharedBody body(world.server);
              v->setSkinEnum(25);
            }).find("Unknown skin."),
            std::string::npos);
}

// The server's own values stay checked by the assertion above; the wire's fail the read.
TEST(Vorplet, ASkinFromTheWireOutsideTheBodySkinsIsARefusedRead) {
  ServerWorld world;
  Vorplet* v = spawn<Vorplet>(world);
  OnRole on(world.server);
  auto skinned = [&](int32_t skin) {
    return received("RPC_Vorplet_setSkinEnum", [&](Packet& out) {
      KivBase* target = v;
      out.doPointer2(target);
      out.doInt(skin);
    });
  };
  EXPECT_TRUE(skinned(0));
  EXPECT_TRUE(skinned(Vorplet::SPECIAL_SKIN));
  EXPECT_FALSE(skinned(Vorplet::SKINS));
  EXPECT_FALSE(skinned(-1));
}

TEST(Vorplet, AKamikazeWithoutATargetDivesAtAPointInsideTheField) {
  ServerWorld world;
  world.join("Ann");
  VorpletKamikaze* k = spawn<VorpletKamikaze>(world);
  world.run(0.05);
  auto* dive = dynamic_cast<NavGotoBezier*>(k->getNavigator()->firstChild());
  ASSERT_NE(dive, nullptr) << "a dive as soon as it has no path";
  EXPECT_EQ(dive->speed, 100.0f);
  Vec3 target = dive->path.evaluate(dive->path.length);
  EXPECT_LE(std::fabs(target.x), 400.0f) << "at the ship, or within 0.9 of the half field";
  EXPECT_LE(std::fabs(target.y), 300.0f);
}

// The dive is made of what the clients receive of it, from a place and a heading that the halves
// do not carry, so that the server's copy dives exactly as the clients' do.
TEST(Vorplet, AKamikazeDivesOnTheServerExactlyAsOnItsClient) {
  Session s(24);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  VorpletKamikaze* k;
  {
    OnRole on(*s.server);
    k = new VorpletKamikaze();
    s.server->registerObject(k, 0);
    k->construct();
    k->callNetPostReplicate();
    k->getNavigator()->jumpTo(Vec3{123.4567f, -45.678f, 0.0f}, 0.3333f, 0.0f);
    GameController::current()->getLayer(GameController::ENEMY_LAYER)->add(k);
  }
  NavGotoBezier* dive = nullptr;
  NavGotoBezier* copy = nullptr;
  ASSERT_TRUE(s.runUntil(
      [&] {
        dive = dynamic_cast<NavGotoBezier*>(k->getNavigator()->getCurrentCommand());
        copy = dive != nullptr
                   ? dynamic_cast<NavGotoBezier*>(ann.lookupObject(static_cast<uint32_t>(dive->UID)))
                   : nullptr;
        return copy != nullptr && copy->path.segments.firstChild() != nullptr;
      },
      5.0));
  EXPECT_EQ(flightDifference(*dive, *copy), "");
}

// Killed on the server, it dies on the client in four puffs of white smoke round where it was and,
// above the lowest detail level, a feather; the server makes no effect.
TEST(Vorplet, OnAClientItDiesInSmokeAndAFeatherWhereItWas) {
  for (int detail : {1, 0}) {
    ClientWorld world;
    SavedOptions::setDetailLevel(detail);
    Vorplet* v = world.spawn<Vorplet>([](Vorplet* v) { v->construct(); });
    {
      OnRole on(*world.session.server);
      v->getNavigator()->jumpTo(Vec3{200.0f, 100.0f, 0.0f}, 0.0f, 0.0f);
    }
    world.run(0.2);
    Vorplet* seen = world.onClient(v);
    ASSERT_NE(seen, nullptr);
    Vec3 at = seen->position;
    EXPECT_NEAR(at.x, 200.0f, 0.01f);
    EXPECT_NEAR(at.y, 100.0f, 4.01f) << "bobbing";
    int32_t id = v->UID;
    world.kill(v);
    world.run(0.1);
    EXPECT_EQ(world.onClient(id), nullptr) << "gone";
    auto smoke = childrenOf<EffectSmoke>(world.clientLayer(GameController::EFFECT_LAYER));
    ASSERT_EQ(smoke.size(), 1u) << detail;
    auto puffs = childrenOf<EffectPuff>(smoke[0]);
    ASSERT_EQ(puffs.size(), 4u);
    for (const EffectPuff* puff : puffs) {
      EXPECT_NEAR(puff->start.x, at.x, 4.0f) << "where it was when it died";
      EXPECT_NEAR(puff->start.y, at.y, 6.0f);
      EXPECT_EQ(puff->colour, 0xFFFFFFFFu);
      EXPECT_LE(std::hypot(puff->end.x - puff->start.x, puff->end.y - puff->start.y), 50.0f);
      EXPECT_GT(puff->rate, 0.5 - 1e-9) << "lives 1 to 2 s";
      EXPECT_LE(puff->rate, 1.0);
    }
    auto feathers = childrenOf<EffectFeather>(world.clientLayer(GameController::EFFECT_LAYER));
    EXPECT_EQ(feathers.size(), detail >= 1 ? 1u : 0u) << detail;
    for (const EffectFeather* f : feathers) {
      float reach = std::hypot(f->end.x - f->start.x, f->end.y - f->start.y);
      EXPECT_GE(reach, 25.0f);
      EXPECT_LT(reach, 50.0f);
    }
    EXPECT_EQ(world.serverLayer(GameController::EFFECT_LAYER)->getCount(), 0);
  }
}

double lastHeard(const std::string& sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

double lastPluck() {
  double last = 0.0;
  for (int i = 1; i <= 6; ++i) last = std::max(last, lastHeard("vorpPluck" + std::to_string(i)));
  return last;
}

std::vector<Egg*> eggsOf(KivBase* layer) {
  return childrenOf<Egg>(layer);
}

// By its own timer it lays an egg 10 below itself within 30 s, falling straight down at 50 to 100
// units a second at the start of a game, with the sound of the laying; the client lays the same
// egg under the same id. At the end of a game its eggs fall at 50 to 300.
TEST(Vorplet, ItLaysEggsThatFallFasterAsTheGameGoesOn) {
  ClientWorld world;
  Vorplet* v = world.spawn<Vorplet>([](Vorplet* v) { v->construct(); });
  {
    OnRole on(*world.session.server);
    v->getNavigator()->jumpTo(Vec3{200.0f, 100.0f, 0.0f}, 0.0f, 0.0f);
  }
  double heard = lastHeard("eggDrop");
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 31.0));
  Egg* egg = eggsOf(shots).at(0);
  // From its place as the clients receive it.
  EXPECT_EQ(egg->position.x, Navigator::asSent(v->position).x);
  EXPECT_EQ(egg->position.y, Navigator::asSent(v->position).y - 10.0f);
  EXPECT_NEAR(egg->heading, -kPi / 2.0f, 1e-6f);
  EXPECT_EQ(egg->skin, kiv->pResourceManager->get<Skin>("egg:0"));
  EXPECT_GE(-egg->velocity.y, 50.0f);
  EXPECT_LT(-egg->velocity.y, 100.0f);
  world.run(0.2);
  Egg* seen = world.onClient(egg);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->velocity, egg->velocity);
  EXPECT_GT(lastHeard("eggDrop"), heard);

  for (GameController* gc : {world.serverGc(), world.clientGc()}) gc->gameProgress = 1.0f;
  {
    OnRole on(*world.session.server);
    for (int i = 0; i < 40; ++i) v->attack(v->position, 0);
  }
  world.run(0.1);
  float fastest = 0.0f;
  for (Egg* e : eggsOf(shots)) {
    if (e == egg) continue;
    float speed = -e->velocity.y;
    EXPECT_GE(speed, 50.0f);
    EXPECT_LT(speed, 300.0f);
    fastest = std::max(fastest, speed);
    Egg* copy = world.onClient(e);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->velocity, e->velocity);
  }
  EXPECT_GT(fastest, 100.0f);
}

// A hit that leaves it alive jolts it up 8 and lets it settle within a quarter of a second, and
// plucks it; a second hit within half a second plucks no more, one after it again. A fatal hit
// plucks nothing: it dies.
TEST(Vorplet, AHitJoltsAndPlucksItAtMostTwiceASecond) {
  ClientWorld world;
  Vorplet* v = world.spawn<Vorplet>([](Vorplet* v) { v->construct(); });
  world.run(1.0);  // past the first half second of the game, which plucks nothing
  Vorplet* seen = world.onClient(v);
  ASSERT_NE(seen, nullptr);
  auto hit = [&](int amount) {
    OnRole on(*world.session.server);
    v->takeDamage(nullptr, amount, 0, v->position, v->firstTargetArea());
  };
  double before = lastPluck();
  hit(10);
  ASSERT_TRUE(world.session.runUntil([&] { return seen->hitBounce.value > 0.0f; }, 0.3));
  EXPECT_GT(seen->hitBounce.value, 6.0f) << "jolted up 8";
  EXPECT_LE(seen->hitBounce.value, 8.0f);
  double first = lastPluck();
  EXPECT_GT(first, before);
  hit(10);
  world.run(0.2);
  EXPECT_EQ(lastPluck(), first) << "within half a second";
  world.run(0.4);
  EXPECT_EQ(seen->hitBounce.value, 0.0f) << "settled";
  hit(10);
  world.run(0.1);
  double third = lastPluck();
  EXPECT_GT(third, first);
  world.run(0.6);
  double died = lastHeard("vorpDie1");
  for (int i = 2; i <= 6; ++i) died = std::max(died, lastHeard("vorpDie" + std::to_string(i)));
  world.kill(v);
  world.run(0.1);
  EXPECT_EQ(lastPluck(), third) << "a fatal hit plucks nothing";
  double after = lastHeard("vorpDie1");
  for (int i = 2; i <= 6; ++i) after = std::max(after, lastHeard("vorpDie" + std::to_string(i)));
  EXPECT_GT(after, died);
}

// The one creature in two hundred that wears the special skin drops its three gold coins.
TEST(Vorplet, TheSpecialCreatureDropsThreeGoldCoins) {
  ServerWorld world;
  Vorplet* special = nullptr;
  for (int i = 0; i < 2000 && special == nullptr; ++i) {
    Vorplet* v = spawn<Vorplet>(world);
    if (v->skinEnum == Vorplet::SPECIAL_SKIN)
      special = v;
    else
      world.gc->getLayer(GameController::ENEMY_LAYER)->clear();
  }
  ASSERT_NE(special, nullptr);
  {
    OnRole on(world.server);
    special->takeDamage(nullptr, 1 << 24, 0, special->position, special->firstTargetArea());
  }
  auto coins = childrenOf<CollectibleCoin>(world.gc->getLayer(GameController::PICKUP_LAYER));
  ASSERT_EQ(coins.size(), 3u);
  for (const CollectibleCoin* c : coins) EXPECT_EQ(c->coinType, 2);
}

}  // namespace
