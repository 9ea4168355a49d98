// The hazard and field builders on a server without a network, with the default 800 by 600 field.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/core/BezierSegment.h"
#include "game/core/EnemyGroup.h"
#include "game/core/GroupDelay.h"
#include "game/core/HazardWaves.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/RocketGuided.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

// Lists the enemies still waiting in the group's queue, in queue order. No test here runs the
// world, so this is everything the builder made.
std::vector<Enemy*> members(GroupDelay* group) {
  std::vector<Enemy*> out;
  for (KivBase* c = group->getQueue()->firstChild(); c != nullptr; c = c->nextSibling())
    out.push_back(static_cast<Enemy*>(c));
  return out;
}

// The order of the members matters: the body and the builders are made from the world, so it has
// to be constructed first and destroyed last.
struct Builders {
  ServerWorld world;
  SharedBody body{world.server};
  HazardWaves hazards{*world.gc};
};

TEST(HazardWaves, SaucersFlyAtTheQuarterStepOfTheirVariant) {
  Builders b;
  std::vector<Enemy*> saucers = members(b.hazards.createSaucers(40, 0.25f, 2.5f, 100.0f, 300.0f));
  ASSERT_EQ(saucers.size(), 40u);
  bool seen[FlyingSaucer::VARIANTS] = {};
  for (Enemy* e : saucers) {
    auto* s = static_cast<FlyingSaucer*>(e);
    Navigator* nav = s->getNavigator();
    auto* line = static_cast<NavGotoLinear*>(nav->firstChild());
    // The span from 100 to 300 is cut into quarters of 50, so variant 2 flies at 100 + 2 * 50 =
    // 200.
    EXPECT_EQ(line->speed, 100.0f + 50.0f * static_cast<float>(s->variant));
    // Half of the 800 wide field is 400, so the saucer starts 80 beyond the left edge and ends 80
    // beyond the right one.
    EXPECT_FLOAT_EQ(nav->position.x, -480.0f) << "from the left edge";
    EXPECT_FLOAT_EQ(line->target.x, 480.0f);
    EXPECT_EQ(line->target.y, nav->position.y) << "straight across";
    EXPECT_TRUE(nav->bKillWhenDone);
    seen[s->variant] = true;
  }
  for (bool v : seen) EXPECT_TRUE(v) << "forty saucers show every variant";
}

TEST(HazardWaves, EggShipsOfAFlyByPassTheMiddleOnTheirSide) {
  const struct {
    bool crossing;
    // The x at mid height for a ship of the right side; the left side mirrors it. When crossing, a
    // ship from the right passes the middle at -200, in the other half, and still leaves on the
    // right.
    float middleX;
  } cases[] = {{false, 100.0f}, {true, -200.0f}};
  for (const auto& c : cases) {
    Builders b;
    std::vector<Enemy*> ships = members(b.hazards.createEggshipFlyBy(4, 1.5f, 200.0f, c.crossing));
    ASSERT_EQ(ships.size(), 4u);
    for (size_t i = 0; i < ships.size(); ++i) {
      // Ships alternate, even ones on the right and odd ones on the left. Multiplying by the side
      // lets one set of numbers serve both.
      float side = i % 2 == 0 ? 1.0f : -1.0f;
      auto* path = static_cast<NavGotoBezier*>(ships[i]->getNavigator()->firstChild());
      Vec3 start = path->path.evaluate(0.0f);
      EXPECT_NEAR(start.x, 520.0f * side, 1e-3f) << "from the lower corner of its side";
      EXPECT_NEAR(start.y, -390.0f, 1e-3f);
      // The path is evaluated by distance, not by a fraction, so its end is at its length rather
      // than at 1.
      Vec3 end = path->path.evaluate(path->path.length);
      EXPECT_GT(end.x * side, 0.0f) << "it leaves on its own side";
      // The first segment ends at the middle point of the three.
      auto* first = static_cast<BezierSegment*>(path->path.segments.firstChild());
      ASSERT_NE(first, nullptr);
      Vec3 middle = first->p1;
      EXPECT_FLOAT_EQ(middle.x, c.middleX * side);
      EXPECT_FLOAT_EQ(middle.y, 0.0f) << "at mid height";
    }
  }
}

TEST(HazardWaves, TheMinefieldPairsFaceOutwardBackToBack) {
  Builders b;
  std::vector<Enemy*> pairs =
      members(b.hazards.createMinefieldPairs(3, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f));
  ASSERT_EQ(pairs.size(), 3u);
  // Each queued member is itself a group of two drones. The outer navigator carries the pair, and
  // each drone's own navigator holds its offset of 44 to one side.
  for (Enemy* g : pairs) {
    EXPECT_TRUE(g->getNavigator()->bKillWhenDone);
    EXPECT_EQ(g->getNavigator()->position.y, -360.0f) << "from below the field";
    auto* left = static_cast<Bugle*>(g->firstChild());
    auto* right = static_cast<Bugle*>(left->nextSibling());
    EXPECT_EQ(left->facing, -1);
    EXPECT_EQ(right->facing, 1);
    EXPECT_EQ(left->getNavigator()->position.x, -44.0f);
    EXPECT_EQ(right->getNavigator()->position.x, 44.0f);
    EXPECT_EQ(left->pending, Bugle::BEEP) << "both beep after the same drawn delay";
    // An exact match shows that the delay is drawn once for the pair; two separate draws from 0.5
    // to 3 would hardly agree.
    EXPECT_EQ(left->delay, right->delay);
  }
}

TEST(HazardWaves, RocketsFromAboveSpreadEvenlyAndPointDown) {
  Builders b;
  std::vector<Enemy*> rockets = members(b.hazards.createMissileStrikeAbove(5, 0.5f, 250.0f));
  ASSERT_EQ(rockets.size(), 5u);
  // Five rockets leave four gaps over the 720 from -360 to 360, hence steps of 180.
  const float xs[] = {-360.0f, -180.0f, 0.0f, 180.0f, 360.0f};
  for (size_t i = 0; i < rockets.size(); ++i) {
    Navigator* nav = rockets[i]->getNavigator();
    EXPECT_NEAR(nav->position.x, xs[i], 1e-3f);
    EXPECT_NEAR(nav->position.y, 390.0f, 1e-3f);
    // Angles run counterclockwise from the positive x axis with y pointing up, so three quarters
    // of a turn points straight down.
    EXPECT_NEAR(nav->heading, 3.0f * kPi / 2.0f, 1e-6f);
    EXPECT_EQ(static_cast<RocketGuided*>(rockets[i])->speed, 250.0f);
  }
}

TEST(HazardWaves, AsteroidsArriveEvenlyFromBeyondTheEdgeAndTheBiggerFlyFaster) {
  Builders b;
  const float direction = 3.0f * kPi / 2.0f;  // straight down
  GroupDelay* field = b.hazards.createAsteroidField(false, 60, direction, 100.0f, 200.0f, 15.0);
  // Sixty rocks in 15 seconds give 15 / 60 = 0.25 each. With equal minimum and maximum nothing is
  // left to chance.
  EXPECT_EQ(field->minDelay, 0.25);
  EXPECT_EQ(field->maxDelay, 0.25);
  std::vector<Enemy*> rocks = members(field);
  ASSERT_EQ(rocks.size(), 60u);
  for (Enemy* e : rocks) {
    auto* a = static_cast<Asteroid*>(e);
    float speed = std::sqrt(a->velocity.x * a->velocity.x + a->velocity.y * a->velocity.y);
    // Each size has its own band 50 wide: size 0 flies from 100 up to 150, size 1 from 150 up to
    // 200. The small tolerance covers rounding in the square root.
    float low = 100.0f + 50.0f * static_cast<float>(a->size);
    EXPECT_GE(speed, low - 1e-3f) << "size " << a->size;
    EXPECT_LT(speed, low + 50.0f + 1e-3f) << "size " << a->size;
    // Moved back to the top edge, unless it lies beyond the sides already.
    if (std::fabs(a->position.x) < 450.0f) {
      EXPECT_NEAR(a->position.y, 350.0f, 1e-2f);
    }
  }
}

}  // namespace
