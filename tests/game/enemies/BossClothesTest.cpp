// The clothed giant: its garments and stages, and its rings of eggs, as the server runs them and
// the client receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/QuadArc.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "game/core/RootObject.h"
#include "game/enemies/BossClothesA.h"
#include "game/enemies/BossClothesB.h"
#include "game/enemies/BossClothesC.h"
#include "game/enemies/Egg.h"
#include "game/weapons/EffectDebris.h"
#include "game/weapons/EffectSmoke.h"
#include "support/ClientWorld.h"
#include "support/ReceivedCall.h"

using plat::math::Vec3;

// An attack makes exactly ten eggs at its position in the dark skin, flying out in all directions
// at its variant's speeds (100 to 200 for this one), and the client makes the same ten.
TEST(BossClothes, EachAttackIsARingOfTenEggsFlyingOutEveryWay) {
  ClientWorld world;
  BossClothesA* boss = world.spawn<BossClothesA>([](BossClothesA* b) { b->construct(); });
  world.run(0.2);
  const Vec3 at{20.0f, 100.0f, 0.0f};
  {
    OnRole on(*world.session.server);
    boss->attack(at, 0);
  }
  std::vector<Egg*> ring = childrenOf<Egg>(world.serverLayer(GameController::ENEMY_SHOT_LAYER));
  ASSERT_EQ(ring.size(), 10u);
  int up = 0, left = 0;
  for (Egg* egg : ring) {
    EXPECT_EQ(egg->position, at);
    EXPECT_EQ(egg->skin, kiv->pResourceManager->get<Skin>("egg:3"));
    float speed = std::hypot(egg->velocity.x, egg->velocity.y);
    EXPECT_GE(speed, 100.0f - 1e-3f);
    EXPECT_LT(speed, 200.0f + 1e-3f);
    up += egg->velocity.y > 0.0f;
    left += egg->velocity.x < 0.0f;
  }
  EXPECT_GT(up, 0);
  EXPECT_LT(up, 10);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 10);
  world.run(0.1);
  for (Egg* egg : ring) {
    Egg* seen = world.onClient(egg);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->velocity, egg->velocity);
  }
}

namespace {

Skin* skinNamed(const char* name) {
  return kiv->pResourceManager->get<Skin>(name);
}

Texture* textureOf(const char* skin) {
  return kiv->pResourceManager->get<Quad>(skin)->texture;
}

// What it wears: the wings' and feet's pictures, then whether each garment shows.
struct Dress {
  bool gloves[2], boots[2];
  bool scarf, cap, pants, coat, shirt, underwear, undershirt;
  bool operator==(const Dress&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Dress& d) {
  return os << "gloves " << d.gloves[0] << d.gloves[1] << " boots " << d.boots[0] << d.boots[1] << " scarf "
            << d.scarf << " cap " << d.cap << " pants " << d.pants << " coat " << d.coat << " shirt "
            << d.shirt << " underwear " << d.underwear << " undershirt " << d.undershirt;
}

Dress dressOf(const BossClothes* b) {
  Texture* glove = textureOf("bossClothesGloves:0");
  Skin* boot = skinNamed("bossClothesBoots:0");
  return {{b->wingArc(0)->texture == glove, b->wingArc(1)->texture == glove},
          {b->pairSprites[0].skin == boot, b->pairSprites[1].skin == boot},
          !b->scarf.bNoRender,
          !b->cap.bNoRender,
          !b->pants.bNoRender,
          !b->coat.bNoRender,
          !b->shirt.bNoRender,
          !b->underwear.bNoRender,
          !b->undershirt.bNoRender};
}

// The dress for every count of garments lost, 0 to 11.
const Dress kDress[12] = {
    {{1, 1}, {1, 1}, 1, 1, 1, 1, 0, 0, 0}, {{1, 0}, {1, 1}, 1, 1, 1, 1, 0, 0, 0},
    {{0, 0}, {1, 1}, 1, 1, 1, 1, 0, 0, 0}, {{0, 0}, {1, 1}, 0, 1, 1, 1, 0, 0, 0},
    {{0, 0}, {1, 0}, 0, 1, 1, 1, 0, 0, 0}, {{0, 0}, {0, 0}, 0, 1, 1, 1, 0, 0, 0},
    {{0, 0}, {0, 0}, 0, 0, 1, 1, 0, 0, 0}, {{0, 0}, {0, 0}, 0, 0, 0, 1, 0, 1, 0},
    {{0, 0}, {0, 0}, 0, 0, 0, 0, 1, 1, 0}, {{0, 0}, {0, 0}, 0, 0, 0, 0, 0, 1, 1},
    {{0, 0}, {0, 0}, 0, 0, 0, 0, 0, 0, 1}, {{0, 0}, {0, 0}, 0, 0, 0, 0, 0, 0, 0},
};

// The sprite that falls at each loss, 1 to 11.
const char* const kDebris[11] = {
    "bossClothesGloves_0:1", "bossClothesGloves_0:1",    "bossClothesScarf_0:0",     "bossClothesBoots_0:0",
    "bossClothesBoots_0:0",  "bossClothesCap_0:0",       "bossClothesPants_0:0",     "bossClothesCoat_0:0",
    "bossClothesShirt_0:0",  "bossClothesUnderwear_0:0", "bossClothesUndershirt_0:0"};

}  // namespace

// Each variant's garments, steps and tuning; each kill below its garment count is a stage with
// stage x step + 1000 health, the lost garment falling from where it was worn in smoke and with
// its sound on the client (none of it on the server), and every machine dressed for the count; the
// kill at the count ends it, the only one that counts as a kill. The wave's health total holds
// every stage's health.
TEST(BossClothes, EachKillBelowTheCountTakesOffAGarmentAndTheLastEndsIt) {
  struct Row {
    const char* name;
    int32_t points, garments, step;
    float speed, eggMax;
    double pauseMin, pauseMax;
  };
  const Row rows[] = {{"A", 75000, 7, 2000, 100.0f, 200.0f, 4.0, 5.0},
                      {"B", 300000, 9, 2500, 150.0f, 250.0f, 3.0, 4.0},
                      {"C", 600000, 11, 3000, 200.0f, 300.0f, 2.0, 3.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClientWorld world;
    world.run(1.0);
    int32_t totalBefore = world.serverGc()->waveStats.enemyHealthSpawned;
    int32_t killedBefore = world.serverGc()->waveStats.enemiesKilled;
    BossClothes* boss = nullptr;
    auto dress = [](BossClothes* b) { b->construct(); };
    if (r.name[0] == 'A') boss = world.spawn<BossClothesA>(dress);
    if (r.name[0] == 'B') boss = world.spawn<BossClothesB>(dress);
    if (r.name[0] == 'C') boss = world.spawn<BossClothesC>(dress);
    EXPECT_EQ(boss->basePoints, r.points);
    EXPECT_EQ(boss->garmentCount, r.garments);
    EXPECT_EQ(boss->stageHealthStep, r.step);
    EXPECT_EQ(boss->pathSpeed, r.speed);
    EXPECT_EQ(boss->eggSpeedMin, 100.0f);
    EXPECT_EQ(boss->eggSpeedMax, r.eggMax);
    EXPECT_EQ(boss->attackMinPause, r.pauseMin);
    EXPECT_EQ(boss->attackMaxPause, r.pauseMax);
    EXPECT_EQ(boss->firstAttackDelay, 3.0);
    EXPECT_EQ(boss->resistantKinds, 2u);
    EXPECT_EQ(boss->weakKinds, 4u | 16u);
    EXPECT_EQ(boss->skin, skinNamed("bossClothesNaked:0"));
    EXPECT_EQ(boss->head.skin, kiv->pResourceManager->get<Texture>("vorpletBossHead")->getSkin(0));
    world.run(0.5);
    BossClothes* seen = world.onClient(boss);
    const int32_t id = boss->UID;
    ASSERT_NE(seen, nullptr);
    KivBase* effects = world.clientLayer(GameController::EFFECT_LAYER);
    int32_t total = 0;
    for (int32_t lost = 0; lost <= r.garments; ++lost) {
      SCOPED_TRACE(lost);
      total += lost * r.step + 1000;
      EXPECT_EQ(boss->garmentsLost, lost);
      EXPECT_EQ(seen->garmentsLost, lost);
      EXPECT_EQ(boss->health, lost * r.step + 1000);
      EXPECT_EQ(dressOf(boss), kDress[lost]);
      EXPECT_EQ(dressOf(seen), kDress[lost]);
      std::vector<EffectDebris*> debris = childrenOf<EffectDebris>(effects);
      std::vector<EffectSmoke*> smoke = childrenOf<EffectSmoke>(effects);
      if (lost == 0) {
        EXPECT_TRUE(debris.empty());
      } else {
        ASSERT_EQ(debris.size(), 1u);
        EXPECT_EQ(debris[0]->skin, skinNamed(kDebris[lost - 1]));
        EXPECT_EQ(smoke.size(), 1u);
      }
      EXPECT_TRUE(childrenOf<EffectDebris>(world.serverLayer(GameController::EFFECT_LAYER)).empty());
      EXPECT_EQ(world.serverGc()->waveStats.enemiesKilled, killedBefore);
      {
        OnRole on(world.client);
        effects->deleteChildren();
      }
      double sound = kiv->pResourceManager->get<Sound>("loseClothing")->lastPlayTime;
      world.kill(boss);
      world.run(0.3);
      if (lost < r.garments) {
        EXPECT_GT(kiv->pResourceManager->get<Sound>("loseClothing")->lastPlayTime, sound);
      }
    }
    EXPECT_EQ(world.onClient(id), nullptr) << "the kill at the count ends it";
    EXPECT_EQ(world.serverGc()->waveStats.enemiesKilled, killedBefore + 1);
    EXPECT_EQ(world.serverGc()->waveStats.enemyHealthSpawned - totalBefore, total);
    EXPECT_EQ(childrenOf<EffectSmoke>(effects).size(), 1u) << "the big death's";
  }
}

// The dress is the count lost's alone, on the server too; a client that joins after five losses
// dresses the boss from the count it receives, without debris; a count from the wire outside the
// variant's garments fails the read.
TEST(BossClothes, TheDressFollowsTheCountLostOnEveryMachineAndALateClientSeesIt) {
  ClientWorld world;
  BossClothesC* boss = world.spawn<BossClothesC>([](BossClothesC* b) { b->construct(); });
  world.run(0.3);
  for (int32_t lost = 0; lost <= BossClothes::GARMENTS; ++lost) {
    boss->garmentsLost = lost;
    boss->redress();
    EXPECT_EQ(dressOf(boss), kDress[lost]) << lost;
  }
  boss->garmentsLost = 0;
  boss->redress();
  for (int i = 0; i < 5; ++i) {
    world.kill(boss);
    world.run(0.2);
  }
  Client& late = world.session.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(world.session.runUntil(
      [&] { return late.lookupObject(static_cast<uint32_t>(boss->UID)) != nullptr; }, 10.0));
  world.run(0.1);
  auto* there = dynamic_cast<BossClothesC*>(late.lookupObject(static_cast<uint32_t>(boss->UID)));
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->garmentsLost, 5);
  EXPECT_EQ(dressOf(there), kDress[5]);
  RootObject* root = rootOf(late);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(
      childrenOf<EffectDebris>(root->getGameController()->getLayer(GameController::EFFECT_LAYER)).empty())
      << "dressed without debris";

  OnRole on(late);
  auto stageCall = [&](int32_t stage) {
    return received("RPC_BossClothes_setBossStage", [&](Packet& p) {
      KivBase* target = there;
      p.doPointer2(target);
      p.doInt(stage);
    });
  };
  EXPECT_TRUE(stageCall(11));
  for (int32_t bad : {-1, 12, 1 << 30}) EXPECT_FALSE(stageCall(bad)) << bad;
}
