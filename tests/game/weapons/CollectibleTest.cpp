// The pickups on the server: what each type gives and counts, which spheres collect, the flight,
// the bounces and the removal; what the wire may name; and on the clients, the corrections, a
// joining machine's copy and the weapon pickups' bonuses as the player sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/TargetArea.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/BonusBanner.h"
#include "game/weapons/Collectible.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/Weapon.h"
#include "support/FatalError.h"
#include "support/GameWorld.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/Session.h"
#include "support/TestEnemy.h"

namespace {

using Vec3 = plat::math::Vec3;

// Two ships in play, their shields gone; pickups go where the server makes them.
struct Field {
  // A constructor cannot use gtest's ASSERT macros, which return from a void function, so a ship
  // that is not in play after 2.5 seconds ends the whole run with abort.
  Field() {
    ann = w.join("Ann");
    bob = w.join("Bob");
    w.run(2.5);
    for (PlayerInfo* p : {ann, bob}) {
      if (ship(p)->state != PlayerObject::IN_PLAY) std::abort();
      ship(p)->getAddons()->clear();
    }
    // Both come in at the same place: Bob's is moved over, as his mouse would move it.
    ship(bob)->truePosition.x += 200.0f;
    // The tests read position, while the line above moves truePosition, so a step has to pass
    // before the two ships really stand apart.
    w.run(0.02);
  }
  static PlayerObject* ship(PlayerInfo* p) { return static_cast<PlayerObject*>(p->ship.get()); }
  // Made as the creators make it, then held still at the place.
  template <class T>
  T* drop(const Vec3& at, const std::function<void(T*)>& construct) {
    OnRole on(w.server);
    auto* pickup = new T();
    w.server.registerObject(pickup, 0);
    construct(pickup);
    // The type's own set-up has to be over before the next lines: construct and this call may give
    // the pickup a throw and a fall of its own, and the zeros and the place written afterwards
    // replace them. A test that wants motion sets it again on the returned pickup.
    pickup->callNetPostReplicate();
    pickup->velocity = Vec3{0.0f, 0.0f, 0.0f};
    pickup->gravity = Vec3{0.0f, 0.0f, 0.0f};
    pickup->setPosition(at.x, at.y, at.z);
    w.gc->getLayer(GameController::PICKUP_LAYER)->add(pickup);
    // The id is noted while the pickup lives. Should a later pickup land at a freed address, its
    // entry replaces the old one, so gone() asks about the newer.
    ids[pickup] = pickup->UID;
    return pickup;
  }
  CollectibleGift* gift(const Vec3& at, int32_t type) {
    return drop<CollectibleGift>(at, [type](CollectibleGift* g) { g->construct(type, Vec3{}); });
  }
  // By the id it had: a collected pickup's memory is gone.
  bool gone(KivBase* pickup) const {
    // Works for pickups made through drop(), which fills ids; at() throws for any other pointer.
    // The pointer serves as a key here and is not followed.
    return w.server.lookupObject(static_cast<uint32_t>(ids.at(pickup))) == nullptr;
  }
  std::map<KivBase*, int32_t> ids;
  ServerWorld w;
  PlayerInfo* ann;
  PlayerInfo* bob;
};

}  // namespace

// Each type is dropped right on Ann's ship and taken within one short run, so the difference in
// score or food before and after belongs to that type alone. Looks are compared before the run,
// while the pickup still exists.
TEST(Collectible, EachCoinAndFoodTypeGivesItsPointsAndFoodAndIsCounted) {
  Field f;
  const Vec3 at = Field::ship(f.ann)->position;
  const struct {
    int32_t type, points;
    uint32_t colour;
    float scale;
  } coins[] = {{0, 100, 0xFFCE6504, 0.6f}, {1, 1000, 0xFFC0C0C0, 0.8f}, {2, 10000, 0xFFFAD156, 1.0f}};
  for (const auto& c : coins) {
    int32_t score = f.ann->score;
    auto* coin = f.drop<CollectibleCoin>(at, [&](CollectibleCoin* p) { p->construct(c.type, Vec3{}); });
    EXPECT_EQ(coin->colour, c.colour) << c.type;
    EXPECT_FLOAT_EQ(coin->scale.x, c.scale) << c.type;
    EXPECT_FLOAT_EQ(coin->scale.y, c.scale) << c.type;
    f.w.run(0.02);
    EXPECT_TRUE(f.gone(coin)) << c.type;
    EXPECT_EQ(f.ann->score - score, c.points) << c.type;
  }
  // One of each of the three coin types was made and taken. Coins count by the piece, whatever
  // their points, unlike the food below.
  EXPECT_EQ(f.w.gc->waveStats.coinsSpawned, 3);
  EXPECT_EQ(f.w.gc->waveStats.coinsCollected, 3);

  const struct {
    int32_t type, food, points;
  } meals[] = {{0, 1, 100},  {1, 10, 1000}, {2, 1, 200},  {3, 1, 400},  {4, 1, 800},
               {5, 2, 1600}, {6, 3, 3200},  {7, 4, 6400}, {8, 5, 12800}};
  // Running sum of the food made so far: 1 after type 0, 11 after type 1 with its ten, 28 after
  // type 8.
  int spawned = 0;
  for (const auto& m : meals) {
    int32_t score = f.ann->score, food = f.ann->food;
    auto* meal = f.drop<CollectibleFood>(at, [&](CollectibleFood* p) { p->construct(m.type, Vec3{}); });
    spawned += m.food;
    EXPECT_EQ(meal->skin, kiv->pResourceManager->get<Skin>("food:" + std::to_string(m.type))) << m.type;
    // No step has run since the meal was made, so this shows that making it is what raises the
    // spawned count; the collected count is compared once at the end.
    EXPECT_EQ(f.w.gc->waveStats.foodSpawned, spawned) << "counted by its food: " << m.type;
    f.w.run(0.02);
    EXPECT_TRUE(f.gone(meal)) << m.type;
    EXPECT_EQ(f.ann->food - food, m.food) << m.type;
    EXPECT_EQ(f.ann->score - score, m.points) << m.type << ": the feast's bonus has no points";
  }
  EXPECT_EQ(f.w.gc->waveStats.foodCollected, spawned);
  // Bob's ship stands 200 to the side and takes part in none of this, so points given to every
  // player would show here.
  EXPECT_EQ(f.bob->score, 0);
}

// Each condition is tried on a gift that lies at a ship: blocked, it must survive a run, and with
// the block lifted the same gift must be taken. That second half shows that the condition, and not
// distance or timing, held it back.
TEST(Collectible, OnlyAnActivePrimarySphereOfAShipInPlayCollectsAndOnlyTheOneItIsMeantFor) {
  Field f;
  PlayerObject* annShip = Field::ship(f.ann);
  PlayerObject* bobShip = Field::ship(f.bob);
  TargetArea* sphere = annShip->firstTargetArea();
  // The test needs the ships well apart: a gift laid at one must not touch the other, or the wrong
  // ship could take it.
  ASSERT_GT(std::fabs(annShip->position.x - bobShip->position.x), 100.0f);

  // Meant for Ann: it passes through Bob's ship and goes to Ann's.
  CollectibleGift* gift = f.gift(bobShip->position, 4);
  {
    // Type 4 differs from the weapon 0 that Bob still holds, so a gift taken by the wrong ship
    // would show in his weapon as well as in the lookup.
    OnRole on(f.w.server);
    gift->setMeantFor(f.ann);
  }
  f.w.run(0.05);
  EXPECT_FALSE(f.gone(gift)) << "Bob's ship does not take Ann's gift";
  EXPECT_EQ(bobShip->getWeapon()->type, 0);
  gift->setPosition(annShip->position.x, annShip->position.y, 0.0f);
  f.w.run(0.05);
  EXPECT_TRUE(f.gone(gift));
  EXPECT_EQ(annShip->getWeapon()->type, 4);
  EXPECT_EQ(bobShip->getWeapon()->type, 0);

  // A shield's sphere around Ann's ship: active, but not primary.
  TargetArea* shield = nullptr;
  {
    OnRole on(f.w.server);
    shield = new TargetArea();
    f.w.server.registerObject(shield, 0);
    // Twice the primary sphere's radius around the same centre, so a gift at the ship lies well
    // inside it. If it is not collected, the reason cannot be that the shield missed it.
    shield->construct(annShip, Vec3{0.0f, 0.0f, 0.0f}, 2.0f * sphere->radius);
    shield->callNetPostReplicate();
    // Off to begin with; the first filter alone switches it on, so the other three meet the ship
    // with its own sphere.
    shield->bActive = false;
    // Added behind the ship's own spheres, so firstTargetArea() still gives the primary one.
    annShip->targetAreas.addLast(shield);
    f.w.gc->playerAreaList.addLast(new TargetAreaLink(shield));
  }
  const struct {
    const char* what;
    std::function<void(bool)> block;
  } filters[] = {
      {"a sphere that is not primary, as a shield's",
       [&](bool on) {
         // The two are swapped, leaving the shield as the one active sphere of the pair; lifting
         // the block swaps them back.
         sphere->bActive = !on;
         shield->bActive = on;
       }},
      {"an inactive sphere", [&](bool on) { sphere->bActive = !on; }},
      {"a dormant ship", [&](bool on) { annShip->bDormant = on; }},
      {"a ship of another player",
       [&](bool on) {
         // A filter is not told which gift it blocks, so it takes the layer's first child. That
         // works because each earlier gift has been collected before the next is made, and block()
         // is called after the gift is in the layer. Null lifts the reservation, and any ship may
         // take it.
         OnRole role(f.w.server);
         static_cast<Collectible*>(f.w.gc->getLayer(GameController::PICKUP_LAYER)->firstChild())
             ->setMeantFor(on ? f.bob : nullptr);
       }},
  };
  int32_t type = 0;
  for (const auto& filter : filters) {
    // The type moves on each round, starting at 1 while Ann still holds 4, so the weapon check
    // below cannot pass on what an earlier round left.
    type = (type + 1) % Weapon::TYPE_COUNT;
    CollectibleGift* blocked = f.gift(annShip->position, type);
    filter.block(true);
    f.w.run(0.05);
    EXPECT_FALSE(f.gone(blocked)) << filter.what;
    filter.block(false);
    f.w.run(0.05);
    EXPECT_TRUE(f.gone(blocked)) << filter.what;
    EXPECT_EQ(annShip->getWeapon()->type, type) << filter.what;
  }
}

TEST(Collectible, ACoinThrownUpFallsBackAndBouncesAtHalfItsSpeedUntilItRests) {
  Field f;
  // The coin goes straight up and down at x 350; a ship within reach of that line would collect it
  // in flight and cut the bounces short.
  for (PlayerInfo* p : {f.ann, f.bob}) ASSERT_GT(std::fabs(Field::ship(p)->position.x - 350.0f), 80.0f);
  auto* coin =
      f.drop<CollectibleCoin>(Vec3{350.0f, 0.0f, 0.0f}, [](CollectibleCoin* c) { c->construct(0, Vec3{}); });
  // drop() cleared both, so the flight is set here with known numbers and not with a throw of the
  // coin's own.
  coin->gravity = Vec3{0.0f, -256.0f, 0.0f};
  coin->velocity = Vec3{0.0f, 300.0f, 0.0f};
  // It meets the floor 250 below at sqrt(300^2 + 2 x 256 x 250); each bounce keeps half.
  const float impact = std::sqrt(300.0f * 300.0f + 2.0f * 256.0f * 250.0f);
  // With these numbers the impact is about 467, so the bounces come out near 233, 117 and 58. A
  // fourth would leave at about 29, under the limit of 50, and the coin is removed instead.
  std::vector<float> bounces;
  float lowest = 0.0f, last = coin->velocity.y;
  while (!f.gone(coin) && bounces.size() < 10) {
    f.w.run(0.01);
    // Asked again straight after the step, because the coin may have been removed in it and its
    // fields must then not be read.
    if (f.gone(coin)) break;
    lowest = std::min(lowest, coin->position.y);
    // A bounce is a change from falling to rising between two steps. The first climb is not
    // counted, as last begins at the upward 300.
    if (last < 0.0f && coin->velocity.y > 0.0f) bounces.push_back(coin->velocity.y);
    last = coin->velocity.y;
    EXPECT_EQ(coin->velocity.x, 0.0f);
  }
  ASSERT_EQ(bounces.size(), 3u) << "the fourth leaves it rising slower than 50: it is gone";
  // The margin is 2% of the impact, about 9. Gravity adds 2.56 to the speed in each step of 0.01,
  // so a bounce measured at a step's end is a little off the exact formula.
  for (size_t i = 0; i < bounces.size(); ++i)
    EXPECT_NEAR(bounces[i], impact / std::pow(2.0f, static_cast<float>(i + 1)), 0.02f * impact) << i;
  // At 467 a step covers less than 5, so a coin turned in the step that passed the floor is never
  // seen 6 below it; one turned a step later would be.
  EXPECT_GT(lowest, Collectible::FLOOR - 6.0f) << "back up within the step that passed the floor";
  EXPECT_TRUE(f.gone(coin));
}

// The rows at 401 and -401 lie past the edges, the one at 390 inside. Outside at 401 moving at
// 100, a drop turns to -100; already moving at -100, it keeps that. Were the sign flipped for
// anything outside, a drop on its way back would be sent out again.
TEST(Collectible, AtASideEdgeOnlyADropMovingOutwardsTurnsBack) {
  Field f;
  const struct {
    float x, vx, after;
  } edges[] = {{401.0f, 100.0f, -100.0f},
               {401.0f, -100.0f, -100.0f},
               {-401.0f, -80.0f, 80.0f},
               {-401.0f, 80.0f, 80.0f},
               {390.0f, 100.0f, 100.0f}};
  for (const auto& e : edges) {
    auto* meal =
        f.drop<CollectibleFood>(Vec3{e.x, 100.0f, 0.0f}, [](CollectibleFood* c) { c->construct(2, Vec3{}); });
    meal->velocity = Vec3{e.vx, 0.0f, 0.0f};
    f.w.run(0.01);
    EXPECT_EQ(meal->velocity.x, e.after) << e.x << " moving " << e.vx;
    EXPECT_EQ(meal->velocity.y, 0.0f) << "no loss of speed at the sides";
    EXPECT_FALSE(f.gone(meal));
  }
}

// Out through the bottom edge, but only once nothing of it shows any more.
TEST(Collectible, AGiftOrPowerUpGoesOnceItHasFallenOutOfViewBelowTheField) {
  // Both start at -290, already beneath the floor where coins bounce, and sink at 50 a second:
  // after 0.3 seconds they are at about -305, after 0.8 at about -330. Removal has to come between
  // the two.
  Field f;
  auto* gift = f.gift(Vec3{300.0f, -290.0f, 0.0f}, 1);
  auto* powerup = f.drop<CollectiblePowerup>(Vec3{-300.0f, -290.0f, 0.0f},
                                             [](CollectiblePowerup* p) { p->construct(Vec3{}); });
  for (Collectible* c : std::vector<Collectible*>{gift, powerup}) c->velocity = Vec3{0.0f, -50.0f, 0.0f};
  f.w.run(0.3);
  ASSERT_LT(gift->position.y, -300.0f);
  EXPECT_FALSE(f.gone(gift)) << "below the edge, still partly in view";
  EXPECT_FALSE(f.gone(powerup));
  f.w.run(0.5);
  EXPECT_TRUE(f.gone(gift));
  EXPECT_TRUE(f.gone(powerup));
}

TEST(Collectible, ATypeOutsideItsTableFromTheWireIsARefusedRead) {
  Field f;
  OnRole on(f.w.server);
  auto* coin = f.drop<CollectibleCoin>(Vec3{}, [](CollectibleCoin* c) { c->construct(0, Vec3{}); });
  auto* meal = f.drop<CollectibleFood>(Vec3{}, [](CollectibleFood* c) { c->construct(0, Vec3{}); });
  auto* gift = f.gift(Vec3{}, 0);
  // Writes a construct call as it would arrive: the target, the type, then the place, in the order
  // the receiver reads them. The result is whether the read was accepted.
  auto constructs = [](const char* call, KivBase* target, int32_t type) {
    return received(call, [&](Packet& out) {
      out.doPointer2(target);
      Vec3 at{10.0f, 20.0f, 0.0f};
      out.doInt(type);
      out.doVector2(at);
    });
  };
  // last is the highest type each table holds. The loop tries both ends and the first value beyond
  // each, so a limit that is off by one fails.
  const struct {
    const char* call;
    KivBase* target;
    int32_t last;
  } tables[] = {{"RPC_CollectibleCoin_construct", coin, 2},
                {"RPC_CollectibleFood_construct", meal, 8},
                {"RPC_CollectibleGift_construct", gift, 6}};
  for (const auto& t : tables) {
    EXPECT_TRUE(constructs(t.call, t.target, 0)) << t.call;
    EXPECT_TRUE(constructs(t.call, t.target, t.last)) << t.call;
    EXPECT_FALSE(constructs(t.call, t.target, t.last + 1)) << t.call;
    EXPECT_FALSE(constructs(t.call, t.target, -1)) << t.call;
  }

  // A copy of the pickup's state with the type given, read back.
  auto readsBack = [](Collectible* pickup, int32_t& type, int32_t sent) {
    Packet out(NetRole::MESSAGE_CAPACITY);
    int32_t held = type;
    type = sent;
    pickup->serialize(out);
    // The old type is put back before the packet is read into the same object. What the field
    // holds afterwards therefore shows whether the read stored the sent type or left the old one
    // alone.
    type = held;
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    pickup->serialize(*in);
    return !in->hasFailed();
  };
  // The order matters: this read changes the type to 1, and the refused 3 after it must leave that
  // 1 in place.
  EXPECT_TRUE(readsBack(coin, coin->coinType, 1));
  EXPECT_EQ(coin->coinType, 1);
  EXPECT_FALSE(readsBack(coin, coin->coinType, 3));
  EXPECT_EQ(coin->coinType, 1) << "kept";
  EXPECT_TRUE(readsBack(meal, meal->foodType, 8));
  EXPECT_FALSE(readsBack(meal, meal->foodType, 9));
  EXPECT_FALSE(readsBack(meal, meal->foodType, -1));
  EXPECT_TRUE(readsBack(gift, gift->weaponType, 6));
  EXPECT_FALSE(readsBack(gift, gift->weaponType, 7));

  // Only a player's ship collects: a sphere of anything else names no collector.
  auto collects = [&](KivBase* area) {
    return received("RPC_Collectible_onCollect", [&](Packet& out) {
      KivBase* target = coin;
      out.doPointer2(target);
      out.doPointer2(area);
    });
  };
  EXPECT_TRUE(collects(Field::ship(f.ann)->firstTargetArea()));
  // The enemy's sphere is a genuine registered object, so what is refused is its owner and not an
  // unknown id.
  EXPECT_FALSE(collects(TestEnemy::spawn(f.w.server, 0.0f, 200.0f, 10.0f)->firstTargetArea()));
  EXPECT_FALSE(collects(nullptr));
}

// The server's own values stay checked by the assertion.
TEST(Collectible, APickupMadeWithoutATypeIsFatalOnTheServer) {
  // The three pickups below are never given to construct(), so netPostReplicate() meets them with
  // no type chosen. A bad type from the wire fails its read as above; on the server it stops with
  // a fatal message, which fatalMessage() hands back as text.
  Field f;
  OnRole on(f.w.server);
  CollectibleCoin coin;
  CollectibleFood meal;
  CollectibleGift gift;
  for (KivBase* pickup : std::vector<KivBase*>{&coin, &meal, &gift}) {
    std::string message = fatalMessage([pickup] { pickup->netPostReplicate(); });
    EXPECT_NE(message.find("Unknown type."), std::string::npos) << message;
  }
}

namespace {

// A server and its clients over a lossy link, the ships of the first client's player in play.
struct Flights {
  explicit Flights(const LossyLink::Faults& faults) : session(31, faults, 4) {
    ann = &session.addClient(Session::playerNamed("Ann"));
    if (!session.runUntil(
            [&] {
              // Until everyone is connected the ship counts as null, which keeps the wait going;
              // shipOf() is not asked before that.
              PlayerObject* ship = session.allConnected() ? shipOf(*session.server, ann->hostUID) : nullptr;
              return ship != nullptr && ship->state == PlayerObject::IN_PLAY;
            },
            30.0))
      std::abort();
  }
  // Made on the server as the creators make it, off in the direction drawn.
  CollectibleCoin* coin(int32_t type, const Vec3& at) {
    // Unlike Field's drop(), this leaves the coin the throw and gravity it was made with.
    OnRole on(*session.server);
    auto* c = new CollectibleCoin();
    session.server->registerObject(c, 0);
    c->construct(type, at);
    c->callNetPostReplicate();
    rootOf(*session.server)->getGameController()->getLayer(GameController::PICKUP_LAYER)->add(c);
    return c;
  }
  // Objects carry the same UID on each machine, so the server's object leads to a role's copy.
  // Null means the copy has not arrived or is gone. The server's object must still be alive, as
  // its UID is read here.
  template <class T>
  static T* on(NetRole& role, T* serverObject) {
    return dynamic_cast<T*>(role.lookupObject(static_cast<uint32_t>(serverObject->UID)));
  }
  Session session;
  Client* ann;
};

struct Moment {
  Vec3 position, velocity;
};

}  // namespace

// The clients fly the coin themselves but never bounce it: the server's word on each bounce sets
// where it is and how it moves, however late it arrives.
TEST(Collectible, ABounceOnTheServerCorrectsTheClientsCopyUnderLoss) {
  Flights f(LossyLink::Faults{0.3, 0.05, 0.03, 0.03});
  CollectibleCoin* coin = f.coin(1, Vec3{300.0f, -200.0f, 0.0f});
  // Kept apart so that the loop can ask whether the coin still exists without touching it.
  int32_t id = coin->UID;
  ASSERT_TRUE(f.session.runUntil([&] { return Flights::on(*f.ann, coin) != nullptr; }, 5.0));
  CollectibleCoin* copy = Flights::on(*f.ann, coin);
  EXPECT_EQ(copy->colour, 0xFFC0C0C0u);
  EXPECT_FLOAT_EQ(copy->scale.x, 0.8f);
  // Straight down on the server, into the floor 50 below.
  {
    OnRole on(*f.session.server);
    // Written straight into the server's coin, with no call that tells the client. The copy flies
    // on along the old throw until word of the bounce arrives.
    coin->velocity = Vec3{40.0f, -200.0f, 0.0f};
  }
  std::vector<Moment> afterBounce;
  bool copyBounced = false;
  float copyBefore = copy->velocity.y;
  Moment corrected{};
  for (int frame = 0; frame < 300 && !copyBounced; ++frame) {
    f.session.frame();
    if (f.session.server->lookupObject(static_cast<uint32_t>(id)) == nullptr) break;
    // Recording starts in the frame where the coin first rises and then goes on every frame, so
    // entry 0 is the bounce and entry 1 the frame after. The downward speed set above keeps the
    // throw itself from counting as the rise.
    if (!afterBounce.empty() || coin->velocity.y > 0.0f)
      afterBounce.push_back({coin->position, coin->velocity});
    copy = Flights::on(*f.ann, coin);
    ASSERT_NE(copy, nullptr);
    // The client does not bounce the coin, so a copy that turns from falling to rising has taken
    // the server's correction in this very frame.
    if (copyBefore < 0.0f && copy->velocity.y > 0.0f) {
      copyBounced = true;
      corrected = {copy->position, copy->velocity};
    }
    copyBefore = copy->velocity.y;
  }
  ASSERT_FALSE(afterBounce.empty()) << "the server bounced it";
  ASSERT_TRUE(copyBounced) << "the client heard of the bounce";
  // The server's bounce exactly, as the wire carries it, and flown on for the step the client's
  // copy takes in the frame the bounce reaches it: the server made its bounce of those values.
  ASSERT_GE(afterBounce.size(), 2u);
  // Entry 1 is right however late the word comes: if the server bounces in frame 10 and the client
  // hears in frame 25, the copy is set back to the bounce and flown one step, which is where the
  // server had its coin after frame 11.
  const Moment& flown = afterBounce[1];
  EXPECT_EQ(corrected.position, flown.position)
      << "the client's copy at " << corrected.position.x << ", " << corrected.position.y
      << "; the server's at " << flown.position.x << ", " << flown.position.y;
  EXPECT_EQ(corrected.velocity, flown.velocity)
      << "the client's copy moving " << corrected.velocity.x << ", " << corrected.velocity.y
      << "; the server's " << flown.velocity.x << ", " << flown.velocity.y;
  EXPECT_GT(f.session.link->dropped, 0);
}

TEST(Collectible, AClientThatJoinsWhileACoinIsInTheAirGetsItsFlightAndItsLooks) {
  Flights f(LossyLink::Faults{});
  CollectibleCoin* coin = f.coin(2, Vec3{0.0f, 150.0f, 0.0f});
  // The coin is already under way when Bob joins, so his copy has to be built from its present
  // state and not from its start at 150.
  f.session.run(0.2);
  Client& bob = f.session.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(f.session.runUntil([&] { return Flights::on(bob, coin) != nullptr; }, 5.0));
  CollectibleCoin* copy = Flights::on(bob, coin);
  EXPECT_EQ(copy->coinType, 2);
  EXPECT_EQ(copy->colour, 0xFFFAD156u);
  EXPECT_EQ(copy->basePoints, 10000);
  // Guards the next check, which would prove nothing if the coin had no sideways speed.
  EXPECT_NE(coin->velocity.x, 0.0f);
  EXPECT_NEAR(copy->velocity.x, coin->velocity.x, 0.25f) << "its sideways speed as the server had it";
  // The copy may differ by as much speed as gravity of 256 adds in a fifth of a second, about 51.
  EXPECT_NEAR(copy->velocity.y, coin->velocity.y, 0.2f * 256.0f) << "falling as on the server";
}

namespace {

// One player on a client, the ship in play: the weapon pickups are made at the ship, and the
// banners are what the client's heads-up display shows.
struct Armoury : Flights {
  Armoury() : Flights(LossyLink::Faults{}) {}
  PlayerObject* serverShip() { return shipOf(*session.server, ann->hostUID); }
  PlayerInfo* player(NetRole& role) { return playerOf(role, ann->hostUID); }
  std::vector<std::string> bannersShown() {
    std::vector<std::string> titles;
    ContextHUD* hud = rootOf(*ann)->getGameController()->getHud();
    for (KivBase* b = hud->banners.firstChild(); b != nullptr; b = b->nextSibling())
      titles.push_back(static_cast<BonusBanner*>(b)->title);
    return titles;
  }
  // Takes a new pickup, which is registered on the server and lies on the ship when the run
  // begins. It is expected to be collected within the half second, which also gives the client
  // time to hear of it, so callers must not use the pointer afterwards.
  void collect(Collectible* pickup, const std::function<void(Collectible*)>& construct) {
    {
      OnRole on(*session.server);
      session.server->registerObject(pickup, 0);
      construct(pickup);
      pickup->callNetPostReplicate();
      Vec3 at = serverShip()->position;
      pickup->setPosition(at.x, at.y, at.z);
      rootOf(*session.server)->getGameController()->getLayer(GameController::PICKUP_LAYER)->add(pickup);
    }
    session.run(0.5);
  }
};

// The title is asked of PlayerInfo itself, so the table of cases holds no second copy of the
// weapons' names.
std::string weaponName(int32_t type) {
  PlayerInfo::Bonus bonus;
  PlayerInfo::bonusFor(5, type, &bonus);
  return bonus.title;
}

}  // namespace

TEST(Collectible, GiftsAndPowerUpsChangeTheWeaponWithTheirBonusesOnEveryMachine) {
  // Negative, so that neither can be mistaken for a weapon type, which starts at 0.
  constexpr int32_t kPowerup = -1, kFeast = -2;
  // A gift of the held type adds a level; another type replaces the weapon at the same level, as 2
  // at 6 becomes 5 at 6. Gifts here give 1000 times the type plus one, power-ups 1000 plus 100
  // times the new level, so level 4 gives 1400. "Max power!" adds 100000 when the result is
  // exactly level 20, even for a weapon swapped in at 20, but not at 21.
  const struct Case {
    int32_t type, level, pickup;
    int32_t newType, newLevel;
    std::vector<std::string> banners;
    int32_t points;
  } cases[] = {
      {2, 4, 2, 2, 5, {weaponName(2)}, 3000},
      {2, 6, 5, 5, 6, {weaponName(5)}, 6000},
      {3, 19, 3, 3, 20, {weaponName(3), "Max power!"}, 104000},
      {4, 20, 1, 1, 20, {weaponName(1), "Max power!"}, 102000},
      {4, 20, 4, 4, 21, {weaponName(4)}, 5000},
      {0, 19, kPowerup, 0, 20, {"Firepower", "Max power!"}, 103000},
      {6, 20, kPowerup, 6, 21, {"Firepower"}, 3100},
      {0, 3, kPowerup, 0, 4, {"Firepower"}, 1400},
      {0, 3, kFeast, 0, 3, {"Super size me!"}, 12800},
  };
  for (const Case& c : cases) {
    // A fresh session for each case, so no weapon, score or banner carries over from the one
    // before.
    Armoury a;
    {
      OnRole on(*a.session.server);
      a.serverShip()->installWeapon(c.type, c.level);
    }
    // Lets the installed weapon reach the client before the banners and the score are noted.
    a.session.run(0.5);
    std::vector<std::string> before = a.bannersShown();
    // Read once on the server and later compared with each machine's score, so a client that began
    // with a different score would fail too.
    int32_t score = a.player(*a.session.server)->score;
    if (c.pickup == kPowerup)
      a.collect(new CollectiblePowerup(),
                [](Collectible* p) { static_cast<CollectiblePowerup*>(p)->construct(Vec3{}); });
    else if (c.pickup == kFeast)
      a.collect(new CollectibleFood(),
                [](Collectible* p) { static_cast<CollectibleFood*>(p)->construct(8, Vec3{}); });
    else
      a.collect(new CollectibleGift(),
                [&](Collectible* p) { static_cast<CollectibleGift*>(p)->construct(c.pickup, Vec3{}); });
    std::string what =
        std::to_string(c.type) + " at " + std::to_string(c.level) + ", pickup " + std::to_string(c.pickup);
    for (NetRole* role : a.session.roles()) {
      Weapon* w = shipOf(*role, a.ann->hostUID)->getWeapon();
      ASSERT_NE(w, nullptr) << what;
      EXPECT_EQ(w->type, c.newType) << what;
      EXPECT_EQ(w->powerLevel, c.newLevel) << what;
      EXPECT_EQ(a.player(*role)->score - score, c.points) << what;
    }
    std::vector<std::string> after = a.bannersShown();
    // The slice below skips the banners that were already up, which relies on new ones joining at
    // the end and old ones lasting through the run; a shorter list would put its start past the
    // end.
    ASSERT_GE(after.size(), before.size()) << what;
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before.size()), after.end()),
              c.banners)
        << what;
  }
}
