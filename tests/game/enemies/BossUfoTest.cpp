// The saucer bosses' cycle on the fake clock: roam, aim, fire and check with each variant's
// volleys, which arms fire what in each volley and where they aim, and the engine's hum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/BossUfoA.h"
#include "game/enemies/BossUfoB.h"
#include "game/enemies/BossUfoC.h"
#include "game/enemies/BossUfoD.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/UfoTentacle.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/BulletThickLaser.h"
#include "platform/Audio.h"
#include "support/ClientWorld.h"
#include "support/ShipInPlay.h"

using plat::math::Vec3;

namespace {

// One arm's shot of a volley: the arm by its reference, and what it fired.
struct Shot {
  int ref;
  const RuntimeClass* kind;
  float heading;
  Vec3 root;  // where the arm is mounted
  bool operator<(const Shot& o) const { return ref < o.ref; }
};

struct Volley {
  double at;
  int counter;  // before the shot
  std::vector<Shot> shots;
  std::vector<Vec3> targets;  // each arm's target point, by reference
  Vec3 ship;                  // where the ship was at the aim before it
};

struct Trace {
  Session* session = nullptr;
  double start = 0.0;
  std::vector<std::pair<int, double>> states;
  std::vector<Volley> volleys;
  Vec3 shipAtAim;
  PlayerObject* ship = nullptr;
};

// What a shot's kind flies out of the gun by.
float muzzleLength(const RuntimeClass* kind) {
  if (kind == &BulletThickLaser::classRecord) return 75.0f;
  if (kind == &BulletTaperRed::classRecord) return 84.0f;
  if (kind == &Egg::classRecord) return 20.0f;
  return 60.0f;
}

// The server's boss noting every state it enters and, on each fire, the shots that appeared, each
// put down to the arm whose muzzle it left along that arm's gun angle.
Trace* tracing = nullptr;

template <class Base>
class Traced : public Base {
 public:
  Traced() : trace(*tracing) {}

  void local_onStateChange() override {
    double now = trace.session->now() - trace.start;
    trace.states.emplace_back(this->state, now);
    if ((this->state == BossUfo::AIM || this->state == BossUfo::CHECK) && trace.ship != nullptr)
      trace.shipAtAim = trace.ship->position;
    if (this->state != BossUfo::FIRE) {
      Base::local_onStateChange();
      return;
    }
    KivBase* layer = GameController::current()->getLayer(GameController::ENEMY_SHOT_LAYER);
    std::set<KivBase*> before;
    for (KivBase* s = layer->firstChild(); s != nullptr; s = s->nextSibling()) before.insert(s);
    Volley v{now, this->volley, {}, {}, trace.shipAtAim};
    for (int r = 0; r < this->tuning->armCount; ++r) v.targets.push_back(this->tentacle(r)->targetPoint);
    Base::local_onStateChange();
    for (KivBase* s = layer->firstChild(); s != nullptr; s = s->nextSibling()) {
      if (before.count(s) != 0) continue;
      auto* shot = static_cast<Bullet*>(s);
      int from = -1;
      Vec3 root;
      for (int r = 0; r < this->tuning->armCount; ++r) {
        UfoTentacle* t = this->tentacle(r);
        Vec3 m = UfoTentacle::muzzle(t->position, t->aim.value, muzzleLength(s->getRuntimeClass()));
        if (std::hypot(m.x - shot->position.x, m.y - shot->position.y) < 0.5f &&
            std::fabs(angleDifference(t->aim.value, shot->heading)) < 0.01f)  // as the wire carries it
          from = r, root = t->getNavigator()->worldPosition;
      }
      v.shots.push_back({from, s->getRuntimeClass(), shot->heading, root});
    }
    std::sort(v.shots.begin(), v.shots.end());
    trace.volleys.push_back(v);
  }

  Trace& trace;
};

// Points as the wire carries them: within half a unit.
void expectNear(const Vec3& got, const Vec3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.5f) << what;
  EXPECT_NEAR(got.y, want.y, 0.5f) << what;
}

struct Expected {
  const char* name;
  BossUfo* (*spawn)(ClientWorld&, Trace&);
  // The tuning as the design has it.
  double roamSpeed;
  int volleys;
  double fireGap, reaimGap;
  // The shot of each arm by its reference, and which arms fire in each volley.
  std::vector<const RuntimeClass*> kinds;
  std::vector<std::vector<int>> firing;
};

template <class T>
BossUfo* spawnTraced(ClientWorld& world, Trace& trace) {
  tracing = &trace;
  return world.spawn<Traced<T>>([](Traced<T>* b) { b->construct(); });
}

const RuntimeClass* const kLaser = &BulletThickLaser::classRecord;
const RuntimeClass* const kRed = &BulletTaperRed::classRecord;
const RuntimeClass* const kEgg = &Egg::classRecord;
const RuntimeClass* const kBolt = &BulletPurpleBolt::classRecord;

const Expected kVariants[] = {
    {"A", spawnTraced<BossUfoA>, 0.25, 3, 1.0, 0.5, {kRed, kLaser, kLaser}, {{0, 1, 2}, {1, 2}, {0, 1, 2}}},
    {"B",
     spawnTraced<BossUfoB>,
     0.3,
     4,
     0.1,
     0.4,
     {kEgg, kEgg, kEgg, kEgg},
     {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}},
    {"C",
     spawnTraced<BossUfoC>,
     0.35,
     3,
     0.1,
     0.4,
     {kRed, kBolt, kBolt, kBolt, kBolt},
     {{1, 2, 3, 4}, {0, 1, 2, 3, 4}, {1, 2, 3, 4}}},
    {"D",
     spawnTraced<BossUfoD>,
     0.4,
     8,
     0.1,
     0.1,
     {kRed, kLaser, kEgg, kEgg, kLaser, kRed},
     {{0, 1, 2, 4, 5}, {3}, {2}, {3}, {2}, {3}, {2}, {3}}},
};

// The trace starts once the client's ship is in play; false when it never comes.
bool begin(ClientWorld& world, Trace& trace) {
  trace.session = &world.session;
  trace.ship = waitForShipInPlay(world.session, world.client);
  trace.start = world.session.now();
  return trace.ship != nullptr;
}

// One cycle's states from the first roam, with the time each begins after the saucer was made.
std::vector<std::pair<int, double>> cycleOf(const Expected& e, double first) {
  std::vector<std::pair<int, double>> out{{BossUfo::ROAM, first}};
  double t = first + 1.0 / e.roamSpeed;
  out.emplace_back(BossUfo::AIM, t);
  t += 1.0;
  for (int v = 0; v < e.volleys; ++v) {
    out.emplace_back(BossUfo::FIRE, t);
    t += e.fireGap;
    out.emplace_back(BossUfo::CHECK, t);
    if (v < e.volleys - 1) t += e.reaimGap;
  }
  return out;
}

}  // namespace

// Each variant, from its making to its second roam: the states at their times, each volley's arms
// and the kinds of their shots, every shot along its gun's angle.
TEST(BossUfo, EachVariantRoamsAimsAndFiresItsVolleysAsItsTablesSay) {
  for (const Expected& e : kVariants) {
    SCOPED_TRACE(e.name);
    ClientWorld world;
    Trace trace;
    ASSERT_TRUE(begin(world, trace));
    BossUfo* boss = e.spawn(world, trace);
    std::vector<std::pair<int, double>> want = cycleOf(e, 1.0);
    double second = want.back().second;
    want.emplace_back(BossUfo::ROAM, second);
    world.run(second + 0.5);
    ASSERT_EQ(trace.states.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(trace.states[i].first, want[i].first);
      EXPECT_NEAR(trace.states[i].second, want[i].second, 0.05 + 0.01 * static_cast<double>(i));
    }
    ASSERT_EQ(trace.volleys.size(), e.firing.size());
    for (size_t v = 0; v < e.firing.size(); ++v) {
      SCOPED_TRACE(v);
      EXPECT_EQ(trace.volleys[v].counter, static_cast<int>(v));
      std::vector<int> refs;
      for (const Shot& s : trace.volleys[v].shots) {
        refs.push_back(s.ref);
        ASSERT_GE(s.ref, 0) << "every shot leaves an arm's muzzle along its gun";
        EXPECT_EQ(s.kind, e.kinds[static_cast<size_t>(s.ref)]) << "arm " << s.ref;
      }
      EXPECT_EQ(refs, e.firing[v]);
    }
    EXPECT_EQ(boss->volley, e.volleys);
  }
}

// The first saucer's beam swings left for the first volley and right for the third; its lasers and
// the second saucer's fan follow the ship, the fan widening by its step each volley, 300 to each
// side for the outer arms in the fourth.
TEST(BossUfo, TheBeamSwingsSideToSideAndTheFanWidensEachVolley) {
  {
    ClientWorld world;
    Trace trace;
    ASSERT_TRUE(begin(world, trace));
    const float w = enemysupport::fieldWidth(), h = enemysupport::fieldHeight();
    spawnTraced<BossUfoA>(world, trace);
    world.run(10.0);
    ASSERT_EQ(trace.volleys.size(), 3u);
    const Volley& first = trace.volleys[0];
    const Volley& third = trace.volleys[2];
    expectNear(first.targets[BossUfoA::CENTRE], Vec3{-0.4f * w, -h / 2.0f, 0.0f}, "first beam");
    expectNear(third.targets[BossUfoA::CENTRE], Vec3{0.4f * w, -h / 2.0f, 0.0f}, "third beam");
    ASSERT_EQ(first.shots[0].ref, BossUfoA::CENTRE);
    ASSERT_EQ(third.shots[0].ref, BossUfoA::CENTRE);
    // Turned all the way: the beam leaves along the line from its mount to its target.
    for (const Volley* v : {&first, &third}) {
      const Shot& beam = v->shots[0];
      EXPECT_NEAR(
          angleDifference(beam.heading, headingTowards(beam.root, v->targets[BossUfoA::CENTRE], 0.0f)), 0.0f,
          0.01f);
    }
    EXPECT_LT(std::cos(first.shots[0].heading), std::cos(third.shots[0].heading));
    for (const Volley& v : trace.volleys)
      for (int ref : {BossUfoA::LEFT, BossUfoA::RIGHT})
        EXPECT_EQ(v.targets[static_cast<size_t>(ref)], v.ship);
  }
  {
    ClientWorld world;
    Trace trace;
    ASSERT_TRUE(begin(world, trace));
    spawnTraced<BossUfoB>(world, trace);
    world.run(8.0);
    ASSERT_EQ(trace.volleys.size(), 4u);
    const float step[] = {-100.0f, -50.0f, 50.0f, 100.0f};  // by reference: outer left to outer right
    for (size_t v = 0; v < 4; ++v)
      for (size_t r = 0; r < 4; ++r)
        expectNear(trace.volleys[v].targets[r],
                   trace.volleys[v].ship + Vec3{step[r] * static_cast<float>(v), 0.0f, 0.0f},
                   "volley " + std::to_string(v) + ", arm " + std::to_string(r));
    EXPECT_EQ(trace.volleys[3].targets[BossUfoB::OUTER_RIGHT].x - trace.volleys[3].ship.x, 300.0f);
  }
}

// With no ship in play the arms that aim at it keep their aim, and the cycle goes on.
TEST(BossUfo, WithNoShipTheShipAimedArmsKeepTheirAimAndTheCycleGoesOn) {
  ClientWorld world;
  Trace trace;
  trace.session = &world.session;
  trace.start = world.session.now();
  spawnTraced<BossUfoC>(world, trace);
  std::vector<std::pair<int, double>> want = cycleOf(kVariants[2], 1.0);
  PlayerInfo* player = playerOf(*world.session.server, world.client.hostUID);
  ASSERT_NE(player, nullptr);
  while (world.session.now() - trace.start < want.back().second + 0.2) {
    player->ship.set(nullptr);  // the player has no ship in play
    world.session.frame();
  }
  ASSERT_EQ(trace.volleys.size(), 3u);
  for (const Volley& v : trace.volleys) {
    for (int r = BossUfoC::CENTRE; r <= BossUfoC::OUTER_RIGHT; ++r)
      EXPECT_EQ(v.targets[static_cast<size_t>(r)].y, -enemysupport::fieldHeight() / 2.0f)
          << "still at the roam's swing";
  }
  EXPECT_EQ(trace.states.back().first, BossUfo::ROAM);
}

// On the roam every arm on one side swings to one point of that half of the bottom edge; the hum
// slides up for the flight and back down for the aim.
TEST(BossUfo, OnEachRoamTheArmsOfASideSwingToOnePointAndTheHumRises) {
  ClientWorld world;
  Trace trace;
  trace.session = &world.session;
  trace.start = world.session.now();
  BossUfo* boss = spawnTraced<BossUfoD>(world, trace);
  world.run(1.1);
  const float h = enemysupport::fieldHeight();
  Vec3 left, right;
  for (int r = 0; r < 6; ++r) {
    UfoTentacle* t = boss->tentacle(r);
    EXPECT_EQ(t->targetPoint.y, -h / 2.0f);
    Vec3& side = t->getNavigator()->position.x < 0.0f ? left : right;
    if (side.y == 0.0f) side = t->targetPoint;
    EXPECT_EQ(t->targetPoint, side) << "arm " << r;
  }
  EXPECT_LE(left.x, 0.0f);
  EXPECT_GE(right.x, 0.0f);
  EXPECT_NE(left.x, right.x);

  auto* seen = world.onClient(boss);
  ASSERT_NE(seen, nullptr);
  ASSERT_NE(seen->engine, nullptr);
  ASSERT_NE(seen->engine->channel, 0u);
  const int rate = static_cast<int>(seen->engine->pSound->info.freq);
  EXPECT_EQ(plat::audio::channelIsActive(seen->engine->channel), plat::audio::Active::kPlaying);
  auto freq = [&] {
    int f = 0;
    plat::audio::channelGetAttributes(seen->engine->channel, &f, nullptr, nullptr);
    return f;
  };
  plat::audio::test::advance(96000);  // longer than the one-second slide at any mixing rate
  EXPECT_EQ(freq(), static_cast<int>(1.4 * rate));
  world.run(2.5);
  ASSERT_EQ(seen->state, BossUfo::AIM);
  plat::audio::test::advance(96000);
  EXPECT_EQ(freq(), rate);
  plat::audio::Handle channel = seen->engine->channel;
  const int32_t id = boss->UID;
  world.kill(boss);
  world.run(0.3);
  EXPECT_EQ(world.onClient(id), nullptr);
  EXPECT_EQ(plat::audio::channelIsActive(channel), plat::audio::Active::kStopped) << "the hum ends with it";
}
