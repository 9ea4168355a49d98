// The enemy rocket's flight, sound and explosion, as the server decides them and a client shows
// them: at the end of its course it explodes for nothing, shot down it pays its points and a coin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/CameraSequence.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/RocketGuided.h"
#include "game/frontend/ContextBlender.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

namespace {

double lastHeard(const std::string& sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

struct Strike {
  explicit Strike(int difficulty = 0) {
    for (GameController* gc : {world.serverGc(), world.clientGc()}) gc->difficulty = difficulty;
    ann = playerOf(*world.session.server, world.client.hostUID);
    // Off the field above, falling on a ship that stands aside of its course from then on.
    rocket = world.spawn<RocketGuided>([](RocketGuided* r) {
      r->construct(400.0f);
      r->getNavigator()->jumpTo(Vec3{0.0f, 450.0f, 0.0f}, -1.5707964f, 0.0f);
    });
    id = rocket->UID;
  }

  bool goneEverywhere() {
    return world.session.server->lookupObject(static_cast<uint32_t>(id)) == nullptr &&
           world.onClient(id) == nullptr;
  }

  // The smoke of the explosion on the client: its two clouds' colours, five puffs each.
  std::vector<uint32_t> smokeColours() {
    std::vector<uint32_t> colours;
    for (EffectSmoke* smoke : childrenOf<EffectSmoke>(world.clientLayer(GameController::EFFECT_LAYER))) {
      auto puffs = childrenOf<EffectPuff>(smoke);
      EXPECT_EQ(puffs.size(), 5u);
      if (!puffs.empty()) colours.push_back(puffs[0]->colour);
    }
    return colours;
  }

  double clientShake() { return world.clientGc()->getWorld()->getCamera()->shakeAmplitude; }

  ClientWorld world;
  PlayerInfo* ann;
  RocketGuided* rocket;
  int32_t id;
};

const std::vector<uint32_t> kExplosion = {0xFF606060u, 0xFFA0A0A0u};

}  // namespace

// Its course run out, it explodes on the client in two clouds of smoke with its sound and a shake
// of the camera, and is gone on every machine without points or a coin.
TEST(Rocket, AtTheEndOfItsCourseItExplodesForNothing) {
  Strike s;
  double heard = lastHeard("explosionMedium");
  ASSERT_TRUE(s.world.session.runUntil([&] { return s.world.onClient(s.rocket) != nullptr; }, 1.0));
  ASSERT_EQ(s.clientShake(), 0.0);
  ASSERT_TRUE(s.world.session.runUntil([&] { return s.goneEverywhere(); }, 10.0));
  s.world.run(0.05);
  EXPECT_EQ(s.smokeColours(), kExplosion);
  EXPECT_GT(lastHeard("explosionMedium"), heard);
  EXPECT_GT(s.clientShake(), 0.0);
  EXPECT_EQ(s.ann->score, 0);
  EXPECT_EQ(playerOf(s.world.client, s.world.client.hostUID)->score, 0);
  EXPECT_EQ(s.world.serverLayer(GameController::PICKUP_LAYER)->getCount(), 0);
  EXPECT_EQ(s.world.clientLayer(GameController::PICKUP_LAYER)->getCount(), 0);
  EXPECT_EQ(s.world.serverLayer(GameController::EFFECT_LAYER)->getCount(), 0) << "the server shows nothing";
}

// Shot down by a player, it explodes the same way, pays its 2500 by the difficulty's factor (not
// by the star system) and drops one coin, on every machine.
TEST(Rocket, ShotDownItExplodesAndPaysItsPointsAndACoin) {
  const struct { int difficulty, chapter, points; } cases[] = {{0, 0, 2500}, {1, 6, 7500}, {2, 11, 22500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    Strike s(c.difficulty);
    for (GameController* gc : {s.world.serverGc(), s.world.clientGc()}) gc->chapter = c.chapter;
    s.world.serverGc()->waveStats.enemiesKilled = 1;  // not the wave's first kill, which earns a bonus
    ASSERT_TRUE(s.world.session.runUntil([&] { return s.world.onClient(s.rocket) != nullptr; }, 1.0));
    auto* ship = static_cast<PlayerObject*>(s.ann->ship.get());
    ASSERT_EQ(ship->findOwner(), s.ann);
    {
      OnRole on(*s.world.session.server);
      s.rocket->takeDamage(ship, 1 << 30, 0, s.rocket->position, s.rocket->firstTargetArea());
    }
    ASSERT_TRUE(s.world.session.runUntil([&] { return s.goneEverywhere(); }, 1.0));
    s.world.run(0.1);
    EXPECT_EQ(s.smokeColours(), kExplosion);
    EXPECT_GT(s.clientShake(), 0.0);
    EXPECT_EQ(s.ann->score, c.points);
    EXPECT_EQ(playerOf(s.world.client, s.world.client.hostUID)->score, c.points);
    std::vector<CollectibleCoin*> coins =
        childrenOf<CollectibleCoin>(s.world.serverLayer(GameController::PICKUP_LAYER));
    ASSERT_EQ(coins.size(), 1u);
    CollectibleCoin* seen = s.world.onClient(coins[0]);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->coinType, coins[0]->coinType);
  }
}

// The flight sound plays once, when the rocket first shows on the client.
TEST(Rocket, ItsFlightSoundPlaysOnceWhenItFirstShows) {
  Strike s;
  double heard = lastHeard("rocketSound");
  int plays = 0, framesBefore = 0;
  float yAtPlay = 0.0f, reach = 0.0f;
  s.world.session.runUntil(
      [&] {
        auto* seen = dynamic_cast<RocketGuided*>(s.world.onClient(s.id));  // by id: the server's goes
        if (lastHeard("rocketSound") != heard) {
          heard = lastHeard("rocketSound");
          if (plays++ == 0 && seen != nullptr) {
            yAtPlay = seen->position.y;
            reach = seen->boundsRadius;
          }
        } else if (plays == 0 && seen != nullptr) {
          ++framesBefore;
        }
        return s.goneEverywhere();
      },
      10.0);
  EXPECT_EQ(plays, 1);
  EXPECT_GT(framesBefore, 0) << "silent while above the field";
  EXPECT_LE(yAtPlay, 300.0f + reach + 4.0f) << "heard as its edge enters the view";
  EXPECT_GT(yAtPlay, 250.0f);
}
