#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/weapons/Collectible.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/Weapon.h"
#include "support/ServerWorld.h"

namespace {

using Vec3 = plat::math::Vec3;

// A ship in play, its shield gone, and a player who has none; pickups go where the server makes
// them.
struct Field {
  Field() {
    ann = w.join("Ann");
    w.run(2.5);
    ship(ann)->getAddons()->clear();
    bob = new PlayerInfo();
    w.server.registerObject(bob, 0);
    w.root->addLast(bob);
  }
  static PlayerObject* ship(PlayerInfo* p) { return static_cast<PlayerObject*>(p->ship.get()); }
  template <class T>
  T* drop(const Vec3& at, const std::function<void(T*)>& construct) {
    auto* pickup = new T();
    w.server.registerObject(pickup, 0);
    construct(pickup);
    pickup->callNetPostReplicate();
    pickup->velocity = Vec3{0.0f, 0.0f, 0.0f};
    pickup->gravity = Vec3{0.0f, 0.0f, 0.0f};
    pickup->setPosition(at.x, at.y, at.z);
    w.gc->getLayer(GameController::PICKUP_LAYER)->add(pickup);
    ids[pickup] = pickup->UID;
    return pickup;
  }
  // By the id it had: a collected pickup's memory is gone.
  bool gone(KivBase* pickup) const {
    return w.server.lookupObject(static_cast<uint32_t>(ids.at(pickup))) == nullptr;
  }
  std::map<KivBase*, int32_t> ids;
  ServerWorld w;
  PlayerInfo* ann;
  PlayerInfo* bob;
};

}  // namespace

TEST(Collectible, TheShipItIsMeantForCollectsItAndGetsWhatItGives) {
  Field f;
  PlayerObject* annShip = Field::ship(f.ann);
  ASSERT_EQ(annShip->state, PlayerObject::IN_PLAY);
  annShip->installWeapon(2, 4);
  Vec3 at = annShip->position;

  auto* reserved = f.drop<CollectiblePowerup>(at, [](CollectiblePowerup* p) { p->construct(Vec3{}); });
  reserved->setMeantFor(f.bob);
  f.w.run(0.05);
  EXPECT_FALSE(f.gone(reserved)) << "only Bob's ship would take it";
  reserved->setMeantFor(f.ann);
  f.w.run(0.05);
  EXPECT_TRUE(f.gone(reserved));
  EXPECT_EQ(annShip->getWeapon()->type, 2);
  EXPECT_EQ(annShip->getWeapon()->powerLevel, 5) << "one level up";
  EXPECT_EQ(f.w.gc->waveStats.powerupsCollected, 1);

  auto* gift = f.drop<CollectibleGift>(at, [](CollectibleGift* g) { g->construct(2, Vec3{}); });
  f.w.run(0.05);
  EXPECT_TRUE(f.gone(gift));
  EXPECT_EQ(annShip->getWeapon()->powerLevel, 6) << "the weapon it has already: one level more";
  auto* other = f.drop<CollectibleGift>(at, [](CollectibleGift* g) { g->construct(5, Vec3{}); });
  f.w.run(0.05);
  EXPECT_TRUE(f.gone(other));
  EXPECT_EQ(annShip->getWeapon()->type, 5);
  EXPECT_EQ(annShip->getWeapon()->powerLevel, 6) << "another weapon at the same level";

  int32_t score = f.ann->score;
  auto* coin = f.drop<CollectibleCoin>(at, [](CollectibleCoin* c) { c->construct(1, Vec3{}); });
  f.w.run(0.05);
  EXPECT_TRUE(f.gone(coin));
  EXPECT_EQ(f.ann->score - score, 1000);
  int32_t food = f.ann->food;
  auto* meal = f.drop<CollectibleFood>(at, [](CollectibleFood* c) { c->construct(6, Vec3{}); });
  f.w.run(0.05);
  EXPECT_TRUE(f.gone(meal));
  EXPECT_EQ(f.ann->food - food, 3);
  EXPECT_EQ(f.w.gc->waveStats.coinsSpawned, 1);
  EXPECT_EQ(f.w.gc->waveStats.foodCollected, 1);
}

TEST(Collectible, OneThatFallsPastTheBottomIsRemoved) {
  Field f;
  auto* coin = f.drop<CollectibleCoin>(Vec3{300.0f, -320.0f, 0.0f},
                                       [](CollectibleCoin* c) { c->construct(0, Vec3{}); });
  coin->velocity = Vec3{0.0f, -100.0f, 0.0f};
  f.w.run(0.3);
  EXPECT_FALSE(f.gone(coin)) << "still near the edge";
  f.w.run(0.5);
  EXPECT_TRUE(f.gone(coin));
}
