// The formation builders on a server without a network, with the default 800 by 600 field: where
// their members enter and settle, how their groups nest, and the calls no schedule makes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/core/EnemyGroup.h"
#include "game/core/FormationWaves.h"
#include "game/core/GameController.h"
#include "game/core/GroupDelay.h"
#include "game/core/GroupFirstN.h"
#include "game/core/HazardWaves.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavRotate.h"
#include "game/core/Navigator.h"
#include "game/enemies/Vorplet.h"
#include "support/FatalError.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

// What a held-back holder lets in, in order.
std::vector<KivBase*> queued(KivBase* group) {
  // Delay and first-N groups keep waiting members in a separate queue, not among their children.
  // For a group of another type its own children are listed, so nested groups can be unwrapped by
  // calling this level by level.
  KivBase* queue = nullptr;
  if (auto* d = dynamic_cast<GroupDelay*>(group)) queue = d->getQueue();
  if (auto* f = dynamic_cast<GroupFirstN*>(group)) queue = f->getQueue();
  std::vector<KivBase*> out;
  for (KivBase* c = queue != nullptr ? queue->firstChild() : group->firstChild(); c != nullptr;
       c = c->nextSibling())
    out.push_back(c);
  return out;
}

// Both casts are unchecked: the member must be an enemy whose navigator has the Bezier flight as
// its first command.
NavGotoBezier* flight(KivBase* member) {
  return static_cast<NavGotoBezier*>(static_cast<Enemy*>(member)->getNavigator()->firstChild());
}

// The start of the flight path, where the member comes into view of the test.
Vec3 entry(KivBase* member) {
  return flight(member)->path.evaluate(0.0f);
}

// The path is evaluated by distance along it, so its length gives the end point, the member's
// place in the formation.
Vec3 slot(KivBase* member) {
  NavGotoBezier* f = flight(member);
  return f->path.evaluate(f->path.length);
}

// Only x and y are compared; z is left out.
void expectAt(const Vec3& got, float x, float y, const std::string& what) {
  EXPECT_NEAR(got.x, x, 1e-3f) << what;
  EXPECT_NEAR(got.y, y, 1e-3f) << what;
}

struct Builders {
  // The order of the members matters: the body and the builders are set up from the world, so it
  // has to be constructed first and destroyed last.
  ServerWorld world;
  SharedBody body{world.server};
  FormationWaves formations{*world.gc};
};

TEST(FormationWaves, TheClassicBlockEntersLowAtOneSideAndSettlesInItsSlots) {
  // Mirroring flips the sign of x and leaves y alone. The entry at 440 lies 40 outside the field,
  // whose half width is 400.
  const struct {
    bool mirrored;
    float enterX, firstSlotX, lastSlotX;
  } cases[] = {{false, -440.0f, -250.0f, 250.0f}, {true, 440.0f, 250.0f, -250.0f}};
  for (const auto& c : cases) {
    Builders b;
    EnemyGroup* g = b.formations.createClassicInvasion(c.mirrored);
    ASSERT_EQ(g->getCount(), 1) << "the delay group alone is a member";
    // The members wait in the delay group's queue, so the outer group has to be unwrapped once
    // before they can be counted.
    std::vector<KivBase*> members = queued(g->firstChild());
    ASSERT_EQ(members.size(), 32u);
    for (KivBase* m : members) {
      EXPECT_TRUE(static_cast<Vorplet*>(m)->bBank);
      EXPECT_EQ(flight(m)->parentWeightEnd, 1.0f) << "it ends in formation";
      EXPECT_TRUE(flight(m)->bSpeedIsRate);
      EXPECT_EQ(flight(m)->speed, 0.35f);
    }
    expectAt(entry(members[0]), c.enterX, -270.0f, "the first member enters low at the side");
    expectAt(slot(members[0]), c.firstSlotX, 220.0f, "column 0, row 0");
    // Members run down a column before the next begins, so index 31 is 7 * 4 + 3. Rows are 200 / 3
    // apart, which puts row 3 at 220 - 200 = 20.
    expectAt(slot(members[1]), c.firstSlotX, 220.0f - 66.666664f, "column 0, row 1");
    expectAt(slot(members[31]), c.lastSlotX, 20.0f, "column 7, row 3");
  }
}

TEST(FormationWaves, TheCarouselsRingsGrowAndEnterOneAfterAnother) {
  Builders b;
  EnemyGroup* g = b.formations.createGreatBall(4, 1);
  Navigator* nav = g->getNavigator();
  expectAt(nav->position, 0.0f, 50.0f, "the carousel turns around (0, 50)");
  auto* turn = dynamic_cast<NavRotate*>(nav->firstChild());
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->angularSpeed, -1.0f) << "clockwise at one radian a second";
  // From ring to ring there are 4 more members, 50 more radius, a skin number 3 higher and 2 s
  // more delay.
  const struct {
    size_t members;
    float radius;
    int skin;
    float enterX, enterY;
    double firstDelay;
  } rings[] = {{8, 100.0f, 0, 440.0f, 0.0f, 0.0},
               {12, 150.0f, 3, -440.0f, 0.0f, 2.0},
               {16, 200.0f, 6, 440.0f, 330.0f, 4.0},
               {20, 250.0f, 9, 440.0f, 330.0f, 6.0}};
  ASSERT_EQ(g->getCount(), 4);
  KivBase* ring = g->firstChild();
  for (const auto& r : rings) {
    // Each ring holds one repeat, as the builder was asked for 1, and the repeat holds the
    // members. Its countdown is what staggers the rings.
    std::vector<KivBase*> repeats = queued(ring);
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_EQ(static_cast<GroupDelay*>(repeats[0])->countdown, r.firstDelay);
    std::vector<KivBase*> members = queued(repeats[0]);
    ASSERT_EQ(members.size(), r.members);
    for (size_t k = 0; k < members.size(); ++k) {
      // One creature in two hundred is special and keeps its own skin.
      int32_t skin = static_cast<Vorplet*>(members[k])->skinEnum;
      EXPECT_TRUE(skin == r.skin || skin == Vorplet::SPECIAL_SKIN) << skin;
      Vec3 s = slot(members[k]);
      // Slots are relative to the carousel's centre, so the radius is measured from the origin and
      // not from (0, 50).
      EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y), r.radius, 1e-3f);
    }
    expectAt(entry(members[0]), r.enterX, r.enterY, "the ring's entry corner");
    ring = ring->nextSibling();
  }
}

TEST(FormationWaves, FallingRowsSwingAlongACosineAndWidenWithTheSine) {
  Builders b;
  // 25 rows divide the angle into 24 steps, so row i stands at i / 24 of 2.5 pi.
  GroupDelay* r = b.formations.createFallingRows(25, 1.0f, 75.0f, 2.5f * kPi);
  EXPECT_EQ(r->minDelay, 1.0);
  std::vector<KivBase*> rows = queued(r);
  ASSERT_EQ(rows.size(), 25u);
  auto* first = static_cast<EnemyGroup*>(rows[0]);
  // At angle 0 the cosine is 1 and puts the row at its full swing of 320, while the sine is 0 and
  // leaves it a single member.
  expectAt(first->getNavigator()->position, 320.0f, 330.0f, "the first row at angle 0");
  EXPECT_EQ(first->getCount(), 1);
  auto* wide = static_cast<EnemyGroup*>(rows[5]);  // at 5/24 of 2.5 pi, near the top of the sine
  ASSERT_EQ(wide->getCount(), 4);
  // Four members 70 apart span 210, so the leftmost stands at -105 and the others follow at -35,
  // 35 and 105.
  float x = -105.0f;
  for (KivBase* m = wide->firstChild(); m != nullptr; m = m->nextSibling(), x += 70.0f)
    expectAt(static_cast<Enemy*>(m)->getNavigator()->position, x, 0.0f, "70 apart about the centre");
}

TEST(FormationWaves, AnEmptySwarmIsFinishedAtOnce) {
  Builders b;
  GroupFirstN* f = b.formations.createVorpletSwarm(0, 3);
  // With nobody to let in there is nothing to wait for; a group that stayed unfinished here would
  // hold up whatever waits for it.
  EXPECT_TRUE(f->isFinished());
  GroupFirstN* three = b.formations.createVorpletSwarm(3, 2);
  std::vector<KivBase*> kamikazes = queued(three);
  ASSERT_EQ(kamikazes.size(), 3u);
  for (KivBase* k : kamikazes) {
    const Vec3& p = static_cast<Enemy*>(k)->getNavigator()->position;
    // A start point must touch one of the border lines, x at 440 or y at 330 on either side, which
    // are 40 and 30 outside the field. Either coordinate is enough, as the other may lie anywhere
    // along that line.
    bool onTheEdge = std::fabs(std::fabs(p.x) - 440.0f) < 1e-2f || std::fabs(std::fabs(p.y) - 330.0f) < 1e-2f;
    EXPECT_TRUE(onTheEdge) << p.x << ", " << p.y;
  }
}

TEST(FormationWaves, TheDoubleAcrobaticsWavesMirrorTheirSecondGroup) {
  // Both waves bring their first group in at the upper right corner; the table holds only where
  // the second one enters, on the left.
  const struct {
    int chapter;
    float secondX, secondY;
  } waves[] = {{4, -390.0f, -330.0f}, {12, -440.0f, 330.0f}};
  for (const auto& w : waves) {
    ServerWorld world;
    startWaveOf(*world.gc, w.chapter, 4);
    auto* waveGroup = static_cast<GroupDelay*>(world.gc->getLayer(GameController::ENEMY_LAYER)->firstChild());
    std::vector<KivBase*> tops = queued(waveGroup);
    // This has to stop the test on failure, because the lines below index both groups without a
    // check.
    ASSERT_EQ(tops.size(), 2u) << "wave " << world.gc->waveNumber;
    // The calls unwrap three levels: the top group, the first group inside it and that one's
    // queue, whose first member is the one to look at.
    expectAt(entry(queued(queued(tops[0])[0])[0]), 440.0f, 330.0f, "the first group");
    expectAt(entry(queued(queued(tops[1])[0])[0]), w.secondX, w.secondY, "the second group");
  }
}

TEST(FormationWaves, CallsThatWouldDivideByZeroStopWithAClearText) {
  EXPECT_EQ(fatalMessage([] {
              // The builders live inside the callable, so the world is made and left within the
              // scope that catches the fatal error.
              Builders b;
              b.formations.createGreatBall(5, 1);
            }),
            "Error: Assertion failed.\n Statement: circles<=4\n Function: "
            "GameController::createGreatBall()\n File: "
            "game\\GameController\n Line: 841");
  // Lambdas without captures convert to plain function pointers, so each case gets its builders as
  // an argument.
  const struct {
    void (*call)(Builders&);
    const char* text;
  } cases[] = {
      {[](Builders& b) { b.formations.createFallingRows(1, 1.0f, 75.0f, kPi); }, "two rows or more, not 1"},
      {[](Builders& b) { b.formations.createSquareDancing(1, 1, 100.0f, 1, 3); }, "not 1 by 3"},
      {[](Builders& b) { b.formations.createSquareDancing(1, 1, 100.0f, 3, 1); }, "not 3 by 1"},
      {[](Builders& b) { b.formations.createHuddle(1, 1, 1, 50.0f); }, "two members or more, not 1"},
      {[](Builders& b) { HazardWaves(*b.world.gc).createMissileStrikeAbove(1, 0.5f, 250.0f); }, "not 1."},
      {[](Builders& b) { HazardWaves(*b.world.gc).createAsteroidField(false, 0, 0.0f, 50.0f, 100.0f, 15.0); },
       "A field needs one object or more, not 0."},
      {[](Builders& b) { HazardWaves(*b.world.gc).createCometField(0, 0.0f, 150.0f, 0.4f, 1.0f, 12.0); },
       "not 0."},
      {[](Builders& b) { HazardWaves(*b.world.gc).createPresentField(0, 0.0f, 150.0f, 200.0f, 15.0); },
       "not 0."},
  };
  for (const auto& c : cases) {
    // A failed build may leave a world half filled, so each case gets a new one.
    std::string message = fatalMessage([&] {
      Builders b;
      c.call(b);
    });
    // Only the part that names the bad count is searched for, and the whole message is printed if
    // it is not found.
    EXPECT_NE(message.find(c.text), std::string::npos) << message;
  }
}

}  // namespace
