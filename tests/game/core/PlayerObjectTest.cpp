/*
 * Follows a player's ship through its states, from waiting and appearing to in play, destroyed,
 * and then back in play or spectating. The PlayerSession tests, and the one for the flame, run a
 * Session, a server with clients joined by a simulated link, and compare what the machines hold
 * for the same player. Most PlayerObject tests need only the server: InPlay brings a ship into
 * play without its shield, and the test then hits, kicks or heats it directly. The last test
 * builds small object trees by hand to check ticking and drawing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/input/KivInput.h"
#include "engine/net/Server.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/enemies/TargetArea.h"
#include "game/frontend/AnimatedText.h"
#include "game/frontend/ContextBackground.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/SpawnShield.h"
#include "game/weapons/SuperWeaponDefault.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponDefault.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/Session.h"
#include "support/TestEnemy.h"
#include "support/TestEngine.h"

using plat::math::Vec3;

namespace {

// Datagrams lost, doubled, held back and shuffled.
const LossyLink::Faults kRough{0.05, 0.02, 0.02, 0.03};

// Every machine's view of one player, to compare them.
struct View {
  int32_t lives;
  int32_t shipState;
  int32_t weaponType;
  int32_t weaponLevel;
  // Compares all four fields, so one expectation covers a player's whole view.
  bool operator==(const View&) const = default;
};

// The same player is a separate object on each machine, so it is looked up in the given role by
// its owner's hostUID. Both the player and its ship must exist there already.
View viewOf(NetRole& role, const Client& owner) {
  PlayerInfo* p = playerOf(role, owner.hostUID);
  PlayerObject* s = shipOf(role, owner.hostUID);
  return {p->lives, s->state, s->getWeapon()->type, s->getWeapon()->powerLevel};
}

// Lets gtest print the fields by name when two views differ.
std::ostream& operator<<(std::ostream& os, const View& v) {
  return os << "lives " << v.lives << ", state " << v.shipState << ", weapon " << v.weaponType << "/"
            << v.weaponLevel;
}

// Pointer moves per frame of each client, as each client's machine would read its own mouse.
struct Mice {
  // All clients run in one process, so each one's move is put in place just before its own tick.
  // The hook keeps this object's address: a Mice must not be moved, and must live as long as the
  // session is stepped.
  explicit Mice(Session& s) {
    s.beforeClientTick = [this](Client& c) {
      Vec3 d = moves[&c];
      kiv->pKivInput->pointerDelta[0] = d.x;
      kiv->pKivInput->pointerDelta[1] = d.y;
    };
  }
  // An entry holds for every later tick until it is overwritten; {4, 3, 0} is a steady motion, not
  // a single push.
  std::map<const Client*, Vec3> moves;
};

}  // namespace

TEST(PlayerSession, TwoPlayersFlyCrashIntoAnEnemyAndComeBackAlikeOnEveryMachine) {
  Session s(21, kRough);
  Mice mice(s);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  // A set, because the order in which the two connections arrive over the rough link decides who
  // becomes "Ann-1".
  std::set<std::string> names{playerOf(*s.server, ann.hostUID)->name, playerOf(*s.server, bob.hostUID)->name};
  EXPECT_EQ(names, (std::set<std::string>{"Ann", "Ann-1"})) << "one profile name, two players";
  EXPECT_EQ(playerOf(bob, ann.hostUID)->name, playerOf(*s.server, ann.hostUID)->name);

  // Both ships appear where the enemy waits. The spawn shield keeps each whole for a while in play;
  // once it is gone, the ship crashes into the enemy and is destroyed.
  TestEnemy* enemy = TestEnemy::spawn(*s.server, 0.0f, -150.0f, 20.0f);
  PlayerObject* annShip = shipOf(*s.server, ann.hostUID);
  PlayerObject* bobShip = shipOf(*s.server, bob.hostUID);
  std::map<PlayerObject*, int> shieldedInPlay;
  // Holds the protection seen in the last pass in which the ship was still whole. When the ship is
  // found destroyed, this is the value from just before the crash.
  std::map<PlayerObject*, bool> wasProtected;
  auto destroyed = [](PlayerObject* ship) { return ship->state == PlayerObject::DESTROYED; };
  // The condition also does the watching: it runs again and again until both ships are down,
  // counting the passes in play under the shield on the way.
  ASSERT_TRUE(s.runUntil(
      [&] {
        for (PlayerObject* ship : {annShip, bobShip}) {
          if (destroyed(ship)) {
            EXPECT_FALSE(wasProtected[ship]) << "a protected ship makes no crash test";
            continue;
          }
          wasProtected[ship] = ship->isProtected();
          if (ship->state == PlayerObject::IN_PLAY && wasProtected[ship]) ++shieldedInPlay[ship];
        }
        return destroyed(annShip) && destroyed(bobShip);
      },
      8.0));
  for (PlayerObject* ship : {annShip, bobShip})
    EXPECT_GT(shieldedInPlay[ship], 150) << "about two seconds in play under the shield";
  // Each ship crashes once, and the enemy takes the crash damage from both.
  EXPECT_EQ(enemy->hits, 2);
  EXPECT_EQ(enemy->lastAmount, PlayerObject::CRASH_DAMAGE);
  EXPECT_EQ(enemy->lastKinds, PlayerObject::CRASH_KIND);
  {
    // The ships come back to the same spot and would crash again once their new shields end, so
    // the enemy has to go first. The inner block ends the OnRole before the session runs on.
    OnRole server(*s.server);
    s.server->destroyObject(enemy);
  }

  // A life less, and the ships come back, alike on every machine.
  ASSERT_TRUE(s.runUntil(
      [&] { return annShip->state == PlayerObject::IN_PLAY && bobShip->state == PlayerObject::IN_PLAY; },
      5.0));
  // Gives the clients time to hear of the server's last changes over a link that loses and delays
  // datagrams.
  s.run(0.3);
  EXPECT_EQ(annShip->truePosition.y, -150.0f);
  for (NetRole* r :
       {static_cast<NetRole*>(s.server.get()), static_cast<NetRole*>(&ann), static_cast<NetRole*>(&bob)}) {
    // Five lives less one, with weapon type 0 at level 0. Three machines each hold two players, so
    // six views are compared.
    for (const Client* owner : {&ann, &bob})
      EXPECT_EQ(viewOf(*r, *owner), (View{4, PlayerObject::IN_PLAY, 0, 0}));
  }

  // They fly apart, far past the edges: their ships stop at their rectangles.
  const int sendInput =
      RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("RPC_PlayerInfo_sendInput"))->id;
  mice.moves[&ann] = {4.0f, 3.0f, 0.0f};
  mice.moves[&bob] = {-4.0f, -3.0f, 0.0f};
  int steps = 0;
  for (int frame = 0; frame < 300; ++frame) {
    s.frame();
    for (Client* c : {&ann, &bob}) {
      // A frame need not contain a network step. Without this check the count of an earlier step
      // would be looked at twice.
      if (!c->stepped) continue;
      ++steps;
      EXPECT_EQ(c->rpcCountsPrevious[sendInput], 1) << "one input per network step";
    }
    // Tested after each frame, so that even a brief overshoot that is pulled back later would
    // show.
    for (PlayerObject* ship : {annShip, bobShip}) {
      EXPECT_GE(ship->truePosition.x, ship->rectMinX);
      EXPECT_LE(ship->truePosition.x, ship->rectMaxX);
      EXPECT_GE(ship->truePosition.y, ship->rectMinY);
      EXPECT_LE(ship->truePosition.y, ship->rectMaxY);
    }
  }
  // Makes sure the count of inputs was really tested: 300 frames of two clients give at most 600
  // chances.
  EXPECT_GT(steps, 100);
  // From the centre the field reaches 400 by 300. The ships stop 20 short of that at the sides, 60
  // short towards positive y and 90 short towards negative y.
  EXPECT_EQ(annShip->truePosition.x, 380.0f) << "the rectangle of an 800 by 600 field";
  EXPECT_EQ(annShip->truePosition.y, 240.0f);
  EXPECT_EQ(bobShip->truePosition.x, -380.0f);
  EXPECT_EQ(bobShip->truePosition.y, -210.0f);

  // Ann turns back; both rest. Every machine's ships come to the server's positions.
  mice.moves[&ann] = {-2.0f, -1.0f, 0.0f};
  mice.moves[&bob] = {};
  s.run(1.0);
  // Ann moves back at half the speed. Had her control run on beyond the edge during the 300
  // frames, one second would not bring it in again and the ship would still stand at 380.
  EXPECT_LT(annShip->truePosition.x, 380.0f) << "a control past the edge turns back at once";
  mice.moves[&ann] = {};
  s.run(1.0);
  for (Client* c : {&ann, &bob}) {
    for (const Client* owner : {&ann, &bob}) {
      PlayerObject* here = shipOf(*c, owner->hostUID);
      PlayerObject* there = shipOf(*s.server, owner->hostUID);
      // Positions may differ by an eighth of a unit between machines; lives, state and weapon must
      // be equal.
      EXPECT_NEAR(here->truePosition.x, there->truePosition.x, 0.125f) << c->settings.playerName;
      EXPECT_NEAR(here->truePosition.y, there->truePosition.y, 0.125f) << c->settings.playerName;
      EXPECT_EQ(viewOf(*c, *owner), viewOf(*s.server, *owner));
    }
  }
  // An empty text means that no difference was found.
  EXPECT_EQ(worldDifference(*s.server, ann), "");
  EXPECT_EQ(worldDifference(*s.server, bob), "");
}

namespace {

// A player of a local game on the server, its ship in play without a shield.
struct InPlay {
  // In 2.5 s the ship gets through waiting and appearing. The spawn shield would still hold then,
  // and takeDamage() would return 0, so the add-ons are cleared.
  InPlay() {
    player = w.join("Ann");
    ship = static_cast<PlayerObject*>(player->ship.get());
    w.run(2.5);
    ship->getAddons()->clear();
  }
  // Owns the world that player and ship point into; both pointers are good only as long as it
  // lives.
  ServerWorld w;
  PlayerInfo* player;
  PlayerObject* ship;
};

}  // namespace

TEST(PlayerObject, AHitLeavesHalfTheLevelOrFiveLessWhicheverIsMore) {
  // What stays is the larger of half the level, rounded down, and the level less five, but not
  // below 0. Level 8 gives 4 against 3, level 12 gives 6 against 7, and level 1 gives 0. The two
  // are equal at level 10.
  for (auto [level, left] : {std::pair{8, 4}, {12, 7}, {1, 0}, {0, 0}, {20, 15}}) {
    InPlay p;
    ASSERT_EQ(p.ship->state, PlayerObject::IN_PLAY);
    p.ship->installWeapon(3, level);
    EXPECT_EQ(p.ship->takeDamage(nullptr, 1, 2, {}, nullptr), 1)
        << "one hit destroys the ship, whatever it deals";
    EXPECT_EQ(p.ship->state, PlayerObject::DESTROYED);
    EXPECT_EQ(p.ship->getWeapon()->type, 3) << "the weapon's type stays";
    EXPECT_EQ(p.ship->getWeapon()->powerLevel, left) << level;
    EXPECT_EQ(p.player->lives, 4);
    EXPECT_EQ(p.w.gc->waveStats.livesLost, 1);
  }
}

TEST(PlayerObject, OnlyAnUnprotectedShipInPlayCanBeHit) {
  InPlay p;
  for (int s :
       {PlayerObject::WAITING, PlayerObject::APPEARING, PlayerObject::DESTROYED, PlayerObject::SPECTATING}) {
    // The state is set directly, without the steps that lead to it, so only takeDamage()'s own
    // test of the state is at work.
    p.ship->state = s;
    EXPECT_EQ(p.ship->takeDamage(nullptr, 5000, 1, {}, nullptr), 0) << s;
    EXPECT_EQ(p.ship->state, s);
  }
  p.ship->state = PlayerObject::IN_PLAY;
  auto* shield = new SpawnShield();
  p.w.server.registerObject(shield, 0);
  shield->construct(p.player, 3.0);
  p.ship->getAddons()->add(shield);
  EXPECT_TRUE(p.ship->isProtected());
  EXPECT_EQ(p.ship->takeDamage(nullptr, 5000, 1, {}, nullptr), 0);
  // Just past the shield's lifetime of 3.0 s.
  p.w.run(3.05);
  EXPECT_FALSE(p.ship->isProtected()) << "the server ends the shield after its lifetime";
  // The return value is the whole amount dealt, as with the hit of 1 in the test above, and 0 when
  // the hit does not count.
  EXPECT_EQ(p.ship->takeDamage(nullptr, 5000, 1, {}, nullptr), 5000);
  EXPECT_EQ(p.ship->state, PlayerObject::DESTROYED);
}

TEST(PlayerObject, AWeakerKickNeverCutsAStrongerOneShort) {
  InPlay p;
  p.ship->setKickback(-300, 1.0f);
  p.w.run(0.1);
  // After 0.1 s at rate 1 about 0.9 of the first kick is left, some 270 of its 300. A kick of 256
  // is weaker by either number and must change nothing.
  p.ship->setKickback(-256, 1.0f);
  EXPECT_EQ(p.ship->kickDistance, -300);
  EXPECT_LT(p.ship->kickAmount, 1.0f);
  // Strength is the size without the sign: 400 replaces -300 although it points the other way, and
  // the amount starts again at 1.
  p.ship->setKickback(400, 2.0f);
  EXPECT_EQ(p.ship->kickDistance, 400);
  EXPECT_EQ(p.ship->kickAmount, 1.0f);
  // At rate 2 the kick is over after 0.5 s; at the first kick's rate 0.4 of it would still be
  // left.
  p.w.run(0.6);
  EXPECT_EQ(p.ship->kickAmount, 0.0f) << "it decays at its rate";
  p.ship->setKickback(-10, 1.0f);
  EXPECT_EQ(p.ship->kickDistance, -10) << "any kick starts when none runs";
}

TEST(PlayerObject, AnEmptyBlasterOverheatsUntilItIsFullAgain) {
  InPlay p;
  // Below zero is held at 0. The overheating itself is noticed in a tick, hence the short run
  // before the flag is read.
  p.ship->setBlaster(-0.5f);
  EXPECT_EQ(p.ship->blaster, 0.0f);
  p.w.run(0.01);
  EXPECT_TRUE(p.ship->bOverheated);
  EXPECT_FALSE(p.ship->canFire(false));
  EXPECT_TRUE(p.ship->canFire(true)) << "the super weapon ignores the heat";
  // With the 0.01 s above, 2.81 s have passed and the blaster stands at about 0.98. Nearly full is
  // not enough: the heat ends only at 1.
  p.w.run(2.8);
  EXPECT_TRUE(p.ship->bOverheated);
  p.w.run(0.1);
  EXPECT_FALSE(p.ship->bOverheated) << "about 2.9 s from empty at 0.35 a second";
  EXPECT_EQ(p.ship->blaster, 1.0f);
}

TEST(PlayerObject, TheLastLifeEndsALocalGameAndMakesASpectatorInANetworkGame) {
  for (int32_t type : {NetRole::GAME_LOCAL, NetRole::GAME_LAN}) {
    ServerWorld w(type);
    PlayerInfo* player = w.join("Ann");
    auto* ship = static_cast<PlayerObject*>(player->ship.get());
    w.run(2.5);
    ship->getAddons()->clear();
    player->setLives(1);
    ship->takeDamage(nullptr, 1, 2, {}, nullptr);
    // Both kinds of game mark the player at once. They part later: in a local game the ship stays
    // destroyed, in a network game it turns spectator within 1.5 s.
    EXPECT_TRUE(player->outOfGame);
    w.run(1.5);
    EXPECT_EQ(ship->state, type == NetRole::GAME_LOCAL ? PlayerObject::DESTROYED : PlayerObject::SPECTATING);
  }
}

// A network game's player without lives is told, alone, how to play along; every client's cameras
// shake when a ship goes down.
TEST(PlayerSession, ASpectatorAloneIsToldHowToPlayAlongAndEveryCameraShakesAtTheHit) {
  Session s(23);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(3.0);
  NetRole* roles[] = {s.server.get(), &ann, &bob};
  // Each machine has its own game type and controller, so all three are set by hand.
  for (NetRole* role : roles) {
    role->gameType = NetRole::GAME_LAN;
    rootOf(*role)->getGameController()->state = 7;  // the wave runs
  }
  PlayerObject* ship = shipOf(*s.server, ann.hostUID);
  ASSERT_EQ(ship->state, PlayerObject::IN_PLAY);
  {
    OnRole server(*s.server);
    ship->getAddons()->clear();
    playerOf(*s.server, ann.hostUID)->setLives(1);
  }
  // Placed right on the ship, whose shield is gone, so the crash follows within the second allowed
  // below.
  TestEnemy::spawn(*s.server, ship->position.x, ship->position.y, 20.0f);
  // Waits for Bob's copy of Ann's ship, which shows that the hit has reached a machine that
  // neither owns the ship nor runs the server.
  ASSERT_TRUE(s.runUntil([&] { return shipOf(bob, ann.hostUID)->state == PlayerObject::DESTROYED; }, 1.0));
  s.frame();
  for (Client* c : {&ann, &bob})
    EXPECT_GT(rootOf(*c)->getGameController()->getBackground()->getCamera()->shakeAmplitude, 0.0);
  ASSERT_TRUE(s.runUntil([&] { return shipOf(bob, ann.hostUID)->state == PlayerObject::SPECTATING; }, 2.0));
  s.run(0.1);
  // Reads the client's own HUD. Bob's empty lines prove that the text went to Ann alone.
  auto line = [](Client& c, int n) { return rootOf(c)->getGameController()->getHud()->getLine(n)->text; };
  EXPECT_EQ(line(ann, 8), "You have lost all your lives.");
  EXPECT_EQ(line(ann, 9), "Press fire to play along (your score won't increase).");
  EXPECT_EQ(line(bob, 8), "");
  EXPECT_EQ(line(bob, 9), "");
}

TEST(PlayerObject, AWeaponTypeOrATextIdOutsideItsTableIsARefusedRead) {
  InPlay p;
  auto installs = [&](int32_t type) {
    return received("RPC_PlayerObject_installWeapon", [&](Packet& out) {
      KivBase* target = p.ship;
      out.doPointer2(target);
      int32_t level = 3;
      out.doInt(type);
      out.doInt(level);
    });
  };
  // Weapon types run from 0 to 6; below, text ids run from 0 to 400 with both ends accepted.
  EXPECT_TRUE(installs(6));
  EXPECT_FALSE(installs(7));
  EXPECT_FALSE(installs(-1));
  auto says = [&](int32_t id) {
    return received("RPC_PlayerObject_setSpeechBubbleText", [&](Packet& out) {
      KivBase* target = p.ship;
      out.doPointer2(target);
      out.doInt(id);
      std::string text = "hi";
      out.doCString(text, 256);
      double duration = 0.0;
      out.doDoubleAsHalf(duration);
    });
  };
  EXPECT_TRUE(says(0));
  EXPECT_TRUE(says(400));
  EXPECT_FALSE(says(401));
  // Asked for directly, a type past the table is a fatal error, not a refusal. The delete frees
  // the weapon should one be made after all.
  EXPECT_NE(fatalMessage([] { delete Weapon::createByType(7); }).find("Unknown weapon type."),
            std::string::npos);
}

// The faster the stars scroll behind the ships, the longer their flames: eight times as long at the
// warp's speed, back to the plain flame when the stars stand still.
TEST(PlayerObject, TheFlameLengthensWithTheStarsScroll) {
  Session s(3);
  Client& c = s.addClient();
  ASSERT_TRUE(s.runUntilInPlay(c));
  auto scrollAt = [&](float speed) {
    {
      OnRole on(*s.server);
      // Only the server's background is changed. The flame looked at is the client's, so the speed
      // has to cross the link first.
      rootOf(*s.server)->getGameController()->getBackground()->setVelocity(Vec3{0.0f, speed, 0.0f}, false);
    }
    s.run(4.5);  // the stars take 4 s to change speed
  };
  const ExhaustSpaceship& flame = shipOf(c, c.hostUID)->exhaust;
  scrollAt(ContextBackground::WARP_SPEED);
  EXPECT_NEAR(rootOf(c)->getGameController()->getBackground()->scrollingSpeed(), 1.0f, 1e-4);
  EXPECT_NEAR(flame.flameLength, 16.0f * 8.0f, 1e-2);
  scrollAt(ContextBackground::WARP_SPEED / 2.0f);
  // The factor grows evenly from 1 at rest to 8 at warp speed: half the speed gives 1 + 7 * 0.5 =
  // 4.5, a flame of 72.
  EXPECT_NEAR(flame.flameLength, 16.0f * 4.5f, 1e-2);
  scrollAt(0.0f);
  EXPECT_NEAR(flame.flameLength, 16.0f, 1e-2);
}

namespace {

struct CountedTicks : KivBase {
  int ticks = 0;
  // Counts, then hands on to KivBase::tick(), which reaches the children; without that call a ship
  // below it would get no tick.
  void tick(double time, double dt) override {
    ++ticks;
    KivBase::tick(time, dt);
  }
};

}  // namespace

// The wire may put a ship below what it holds by reference (its weapon, super weapon, add-ons):
// that object then ticks and draws the ship through the tree, and the ship does not tick or draw
// it again, which would never end. Either way each is ticked once.
TEST(PlayerObject, AShipPutBelowWhatItHoldsTicksAndDrawsItOnlyThroughTheTree) {
  TestEngine engine;
  loadGameData();
  struct Case {
    const char* what;
    std::function<KivBase*()> make;
    // Picks the reference of the ship that is to hold the object, so one loop serves all three.
    std::function<ObjectReference&(PlayerObject&)> held;
  };
  const Case cases[] = {
      {"its weapon", [] { return new WeaponDefault(); },
       [](PlayerObject& s) -> ObjectReference& { return s.weapon; }},
      {"its super weapon", [] { return new SuperWeaponDefault(); },
       [](PlayerObject& s) -> ObjectReference& { return s.superWeapon; }},
      {"its add-ons", [] { return new CountedTicks(); },
       [](PlayerObject& s) -> ObjectReference& { return s.addons; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With below set, the tree is top, held, ship, and the ship's reference points back up at its
    // own parent. Otherwise the ship hangs under top, and held is reached through the reference
    // alone.
    for (bool below : {false, true}) {
      auto* ship = new PlayerObject();
      KivBase* held = c.make();
      c.held(*ship).set(held);
      auto* top = new KivBase();
      if (below) {
        top->addLast(held);
        // The tree must allow this: a reference is no parent link, so it does not count as a loop
        // when the ship is adopted.
        ASSERT_TRUE(held->canAdopt(ship));
        held->addLast(ship);
      } else {
        top->addLast(ship);
      }
      top->tick(0.0, 0.01);
      top->render();
      // Only the add-ons case can count. For the two weapons the test is that tick() and render()
      // return at all.
      if (auto* counted = dynamic_cast<CountedTicks*>(held)) {
        EXPECT_EQ(counted->ticks, 1) << (below ? "through the tree alone" : "from the ship");
      }
      // The reference is cleared before anything is deleted. Deleting top takes the tree with it,
      // which includes held when the ship is below; otherwise held is in no tree and needs its own
      // delete.
      c.held(*ship).set(nullptr);
      delete top;
      if (!below) delete held;
    }
  }
}
