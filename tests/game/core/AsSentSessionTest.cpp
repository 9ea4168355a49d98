// What the server decides alone and sends (a boss's next leg, a balloon's fall, an attack's point,
// a drop, a bounce, a saucer's aim, a ship's shot) reaches its client as half floats: the server
// makes it of the values as sent, so that both machines hold the same thing bit for bit. Each row
// plays one maker over a lossy link and compares every leg, every shot's and pickup's flight and
// every aim exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/BezierSegment.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/BossClothesA.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereship.h"
#include "game/enemies/BossUfoA.h"
#include "game/enemies/BossVorpletB.h"
#include "game/enemies/BossZelmB.h"
#include "game/enemies/Egg.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/UfoTentacle.h"
#include "game/enemies/Vorplet.h"
#include "game/enemies/VorpletBalloon.h"
#include "game/weapons/BulletFast.h"
#include "game/weapons/Collectible.h"
#include "support/ClientWorld.h"
#include "support/ShipInPlay.h"
#include "support/TestEnemy.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

// Where no half float lands: whatever is made there is rounded on its way to the client.
const Vec3 kOdd{123.456f, 77.777f, 0.0f};

// A flight command as one machine holds it: each segment's points and tangents (or a straight
// flight's target), its length and its speed.
struct Leg {
  std::vector<Vec3> points;
  float length = 0.0f, speed = 0.0f;
  bool rate = false;
  bool operator==(const Leg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << "(" << v.x << ", " << v.y << ")";
}

std::ostream& operator<<(std::ostream& os, const Leg& leg) {
  os.precision(9);
  for (const Vec3& p : leg.points) os << p << " ";
  return os << "length " << leg.length << " speed " << leg.speed;
}

// A shot or a pickup after one frame of its machine.
struct Moment {
  Vec3 position, velocity;
  bool operator==(const Moment&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Moment& m) {
  os.precision(9);
  return os << m.position << " moving " << m.velocity;
}

// Everything one machine has held of what the server makes, by id.
struct Watch {
  std::map<int32_t, Leg> legs;
  std::map<int32_t, std::vector<Moment>> flights;  // one moment a frame from the first sighting
  std::map<int32_t, std::vector<Vec3>> aims;       // each arm's aim points in turn
  std::map<int32_t, float> impacts;                // where each ray hit

  void look(NetRole& role) {
    GameController* gc = controllerOf(role);
    if (gc == nullptr) return;
    lookForLegs(gc->getLayer(GameController::ENEMY_LAYER));
    for (auto layer :
         {GameController::ENEMY_SHOT_LAYER, GameController::PLAYER_SHOT_LAYER, GameController::PICKUP_LAYER})
      for (KivBase* c = gc->getLayer(layer)->firstChild(); c != nullptr; c = c->nextSibling()) {
        if (c->UID <= 0) continue;
        auto* shot = static_cast<Renderable*>(c);
        Vec3 velocity;
        if (auto* egg = dynamic_cast<Egg*>(c)) velocity = egg->velocity;
        if (auto* pickup = dynamic_cast<Collectible*>(c)) velocity = pickup->velocity;
        flights[c->UID].push_back({shot->position, velocity});
        if (auto* ray = dynamic_cast<BulletFast*>(c);
            ray != nullptr && ray->impactDistance != BulletFast::NO_IMPACT)
          impacts[c->UID] = ray->impactDistance;
      }
  }

  void lookForLegs(KivBase* node) {
    for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling()) {
      if (auto* enemy = dynamic_cast<Enemy*>(c)) {
        if (Navigator* nav = enemy->getNavigator()) lookAtCommands(nav);
        // From the arm's first aim on: before it the point is nowhere.
        if (auto* arm = dynamic_cast<UfoTentacle*>(c);
            arm != nullptr && arm->UID > 0 && !(arm->targetPoint == Vec3{})) {
          std::vector<Vec3>& points = aims[arm->UID];
          if (points.empty() || !(points.back() == arm->targetPoint)) points.push_back(arm->targetPoint);
        }
      }
      lookForLegs(c);
    }
  }

  void lookAtCommands(Navigator* nav) {
    for (KivBase* c = nav->firstChild(); c != nullptr; c = c->nextSibling()) {
      Leg leg;
      if (auto* curve = dynamic_cast<NavGotoBezier*>(c)) {
        for (KivBase* s = curve->path.segments.firstChild(); s != nullptr; s = s->nextSibling()) {
          auto* segment = static_cast<BezierSegment*>(s);
          leg.points.insert(leg.points.end(), {segment->p0, segment->t0, segment->p1, segment->t1});
        }
        leg.length = curve->path.length;
      } else if (auto* line = dynamic_cast<NavGotoLinear*>(c)) {
        leg.points.push_back(line->target);
      } else {
        continue;
      }
      auto* command = static_cast<NavCommandGoto*>(c);
      leg.speed = command->speed;
      leg.rate = command->bSpeedIsRate;
      legs[c->UID] = leg;
    }
  }
};

// The moments whose velocity turned (a bounce off an edge or the floor), in order.
std::vector<size_t> turnsOf(const std::vector<Moment>& h) {
  std::vector<size_t> turns;
  for (size_t i = 1; i < h.size(); ++i) {
    const Vec3 &a = h[i - 1].velocity, &b = h[i].velocity;
    if ((a.x < 0.0f) != (b.x < 0.0f) || (a.y <= 0.0f && b.y > 0.0f)) turns.push_back(i);
  }
  return turns;
}

// How much a row must have compared, so that none passes on nothing.
struct Least {
  size_t legs = 0, flights = 0, turns = 0, aims = 0, impacts = 0;
};

// One maker of what the server decides: set up on the server (and on the client where a wave
// builder would place it on every machine), then played frame by frame.
struct Row {
  const char* what;
  std::function<void(ClientWorld&)> setUp;
  Least least;
  bool holdFire = false, pressMissile = false;
};

// An enemy made on the server and stood at the odd point on each machine by itself, as a wave
// builder running everywhere would stand it, so that only what the server sends rounds.
template <class T>
T* standAtOddPoint(ClientWorld& world, const std::function<void(T*)>& construct) {
  T* enemy = world.spawn<T>(construct);
  EXPECT_TRUE(world.session.runUntil([&] { return world.onClient(enemy) != nullptr; }, 10.0));
  for (auto [role, copy] : {std::pair<NetRole*, Enemy*>{world.session.server.get(), enemy},
                            std::pair<NetRole*, Enemy*>{&world.client, world.onClient(enemy)}}) {
    if (copy == nullptr) continue;
    OnRole on(*role);
    SharedBody body(*role);
    copy->getNavigator()->jumpTo(kOdd, 0.0f, 0.0f);
  }
  return enemy;
}

// The client's ship in play at the odd point, with a weapon of the type at the top level.
void shipAtOddPoint(ClientWorld& world, int32_t weapon) {
  PlayerObject* ship = waitForShipInPlay(world.session, world.client, 30.0);
  ASSERT_NE(ship, nullptr);
  OnRole on(*world.session.server);
  ship->installWeapon(weapon, 20);
  ship->truePosition = Vec3{kOdd.x, -177.777f, 0.0f};
  playerOf(*world.session.server, world.client.hostUID)->setSuperWeaponCount(1);
}

// A creature at the odd point killed on the server: it drops the pickup of the kind given (a
// power-up or a gift: the first of those that rolls is the only one), three coins and two food.
std::function<void(ClientWorld&)> killWithDrops(int pickup) {
  return [pickup](ClientWorld& w) {
    auto* v = standAtOddPoint<Vorplet>(w, [](auto* v) { v->construct(); });
    w.run(0.1);
    for (int kind = 0; kind < Enemy::DROP_KINDS; ++kind) v->setDrop(kind, 0.0f, 0);
    v->setDrop(pickup, 1.0f, 1);
    v->setDrop(Enemy::DROP_COIN, 1.0f, 3);
    v->setDrop(Enemy::DROP_FOOD_0, 1.0f, 2);
    w.kill(v);
  };
}

template <class T>
std::function<void(ClientWorld&)> made(std::function<void(T*)> construct) {
  return [construct](ClientWorld& world) { world.spawn<T>(construct); };
}

const Row kRows[] = {
    {"the twins' giant roams and lays eggs",
     made<BossVorpletB>([](auto* b) { b->construct(0.0f); }),
     {4, 10}},
    {"the clothed giant roams and throws rings of eggs",
     made<BossClothesA>([](auto* b) { b->construct(); }),
     {4, 20}},
    {"the mother hen roams at its rate and fires rings of bolts",
     made<BossMotherHen>([](auto* b) { b->construct(); }),
     {4, 5}},
    {"the sphere ship hops and fires its beams on arrival",
     made<BossSphereship>([](auto* b) { b->construct(); }),
     {4, 8}},
    {"the final boss's core roams", made<BossZelmB>([](auto* b) { b->construct(); }), {5}},
    {"a creature lays an egg",
     [](ClientWorld& w) { standAtOddPoint<Vorplet>(w, [](auto* v) { v->construct(); }); },
     {0, 1}},
    {"a balloon lays an egg",
     [](ClientWorld& w) { standAtOddPoint<VorpletBalloon>(w, [](auto* b) { b->construct(0); }); },
     {0, 1}},
    {"a balloon that loses its last balloon falls",
     [](ClientWorld& w) {
       auto* balloon = standAtOddPoint<VorpletBalloon>(w, [](auto* b) { b->construct(4); });
       w.run(0.1);
       // Just its health: a blow far beyond it would kill it outright.
       OnRole on(*w.session.server);
       balloon->takeDamage(nullptr, balloon->health, 0, balloon->position, balloon->firstTargetArea());
     },
     {1}},
    {"a saucer drops its bolts",
     [](ClientWorld& w) { standAtOddPoint<FlyingSaucer>(w, [](auto* s) { s->construct(2); }); },
     {0, 3}},
    {"a creature's power-up, coins and food fly and bounce", killWithDrops(Enemy::DROP_POWERUP), {0, 6, 3}},
    {"a creature's gift, coins and food fly and bounce", killWithDrops(Enemy::DROP_GIFT), {0, 6, 3}},
    {"a saucer boss aims its arms at a ship",
     [](ClientWorld& w) {
       shipAtOddPoint(w, 0);
       w.spawn<BossUfoA>([](auto* u) { u->construct(); });
     },
     {1, 0, 0, 6}},
    {"a ship fires its volleys", [](ClientWorld& w) { shipAtOddPoint(w, 0); }, {0, 10}, true},
    {"a ship's chaingun rays hit",
     [](ClientWorld& w) {
       shipAtOddPoint(w, 3);
       TestEnemy::spawn(*w.session.server, kOdd.x, 150.0f, 40.0f);
     },
     {0, 5, 0, 0, 1},
     true},
    {"a ship launches its missile", [](ClientWorld& w) { shipAtOddPoint(w, 0); }, {0, 1}, false, true},
};

// Every leg, flight and aim that the server made and the client has seen so far, compared: the
// counts of what was compared go to `done`, what differs to `differences`.
void compare(const Watch& server, const Watch& client, Least& done, std::vector<std::string>& differences) {
  auto differ = [&](const std::string& what, const auto& onServer, const auto& onClient) {
    std::ostringstream text;
    text.precision(9);
    text << what << ": the server's " << onServer << ", the client's " << onClient;
    differences.push_back(text.str());
  };
  for (const auto& [id, leg] : server.legs) {
    auto there = client.legs.find(id);
    if (there == client.legs.end()) continue;
    if (!(there->second == leg)) differ("leg " + std::to_string(id), leg, there->second);
    ++done.legs;
  }
  for (const auto& [id, s] : server.flights) {
    auto there = client.flights.find(id);
    if (there == client.flights.end() || s.size() < 2) continue;
    const std::vector<Moment>& c = there->second;
    // Made on the server within its tick, a shot first moves in the next; made on the client as
    // the call arrives, it moves in that same frame: the client's moments are the server's one on,
    // up to the server's first bounce.
    std::vector<size_t> turns = turnsOf(s);
    size_t turn = turns.empty() ? s.size() : turns.front();
    for (size_t i = 0; i < c.size() && i + 1 < turn && i + 1 < s.size(); ++i) {
      if (c[i] == s[i + 1]) continue;
      differ("flight " + std::to_string(id) + " at frame " + std::to_string(i), s[i + 1], c[i]);
      break;
    }
    ++done.flights;
    // The server's word on a bounce, in the frame it reaches the client (bounces that came close
    // together may arrive together: then the last of them).
    std::vector<Moment> bounced;  // the server's, a frame after each of its bounces
    for (size_t t : turns)
      if (t + 1 < s.size()) bounced.push_back(s[t + 1]);
    std::vector<size_t> heard = turnsOf(c);
    if (heard.empty() || bounced.empty()) continue;
    const Moment& corrected = c[heard.front()];
    if (std::find(bounced.begin(), bounced.end(), corrected) == bounced.end())
      differ("flight " + std::to_string(id) + " after its bounce", bounced.front(), corrected);
    ++done.turns;
  }
  for (const auto& [id, points] : server.aims) {
    auto there = client.aims.find(id);
    if (there == client.aims.end()) continue;
    for (size_t i = 0; i < points.size() && i < there->second.size(); ++i, ++done.aims)
      if (!(there->second[i] == points[i]))
        differ("arm " + std::to_string(id) + "'s aim " + std::to_string(i), points[i], there->second[i]);
  }
  for (const auto& [id, reach] : server.impacts) {
    auto there = client.impacts.find(id);
    if (there == client.impacts.end()) continue;
    if (there->second != reach) differ("ray " + std::to_string(id) + "'s impact", reach, there->second);
    ++done.impacts;
  }
}

bool enough(const Least& done, const Least& least) {
  return done.legs >= least.legs && done.flights >= least.flights && done.turns >= least.turns &&
         done.aims >= least.aims && done.impacts >= least.impacts;
}

// The keys the row holds, let go however the row ends.
struct HeldKeys {
  explicit HeldKeys(const Row& row) {
    if (row.holdFire) keys.push_back(SavedSettings::running->keyFire);
    if (row.pressMissile) keys.push_back(SavedSettings::running->keyMissile);
    for (int key : keys) kiv->pKivInput->keyTable[key] = 0x80;
  }
  ~HeldKeys() {
    for (int key : keys) kiv->pKivInput->keyTable[key] = 0;
  }
  std::vector<int> keys;
};

}  // namespace

TEST(AsSentSession, WhatTheServerMakesAloneIsTheClientsBitForBit) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    ClientWorld world(11, LossyLink::Faults{0.1, 0.05, 0.02, 0.02});
    world.session.setFrameLength(0.02);
    ASSERT_NO_FATAL_FAILURE(row.setUp(world));
    HeldKeys keys(row);
    Watch server, client;
    Least done;
    std::vector<std::string> differences;
    // Until enough has been compared or something differs, looking after every frame.
    bool ended = world.session.runUntil(
        [&] {
          server.look(*world.session.server);
          client.look(world.client);
          done = {};
          differences.clear();
          compare(server, client, done, differences);
          return enough(done, row.least) || !differences.empty();
        },
        120.0);
    for (size_t i = 0; i < differences.size() && i < 5; ++i) ADD_FAILURE() << differences[i];
    EXPECT_TRUE(ended) << "compared " << done.legs << " legs, " << done.flights << " flights, " << done.turns
                       << " bounces, " << done.aims << " aims and " << done.impacts << " impacts";
  }
}
