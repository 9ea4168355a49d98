/*
 * Checks that a randomly wandering group strings its curved legs together without gaps, and that
 * server and client fly identical curves. The first test shrinks the target rectangle to a point,
 * so that random destinations become predictable; the second uses a real rectangle and compares
 * each new leg with the copy the client has under the same id.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/BezierSegment.h"
#include "game/core/GameController.h"
#include "game/core/GroupRandomMotion.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "support/NavigationWorld.h"
#include "support/ServerWorld.h"
#include "support/Session.h"

TEST(GroupRandomMotion, EachLegStartsWhereTheLastEndedAndHeadsForAPointOfItsRectangle) {
  ServerWorld w;
  w.join("Ann");
  auto* group = new GroupRandomMotion();
  w.server.registerObject(group, 0);
  // The rectangle runs from x 120 to 120 and y -40 to -40, so each drawn destination is the point
  // (120, -40). At speed 0.5 a leg takes 1 / 0.5 = 2 seconds.
  group->construct(0.5f, true, 64.0f, 120.0f, 120.0f, -40.0f, -40.0f);
  group->callNetPostReplicate();
  auto* member = new Enemy();
  w.server.registerObject(member, 0);
  member->construct();
  group->addToGroup(member);
  w.gc->getLayer(GameController::ENEMY_LAYER)->add(group);
  Navigator* nav = group->getNavigator();
  int32_t previous = 0;  // ids: a new leg may take a finished one's memory
  int legs = 0;
  // 700 frames of 0.01 make 7 seconds, time for legs to start near 0, 2, 4 and 6 seconds; the
  // check at the end asks for three, which leaves some slack.
  for (int frame = 0; frame < 700; ++frame) {
    w.run(0.01);
    auto* leg = static_cast<NavGotoBezier*>(nav->getCurrentCommand());
    ASSERT_NE(leg, nullptr) << "never without a leg";
    if (leg->UID == previous) continue;
    ++legs;
    auto* first = static_cast<BezierSegment*>(leg->path.segments.firstChild());
    EXPECT_NEAR(first->p1.x, 120.0f, 0.1f);
    EXPECT_NEAR(first->p1.y, -40.0f, 0.1f);
    // The first leg has no predecessor and starts from the group's initial position, so only later
    // legs can be held to this.
    if (previous != 0) {
      EXPECT_NEAR(first->p0.x, 120.0f, 0.1f) << "from where the last one ended";
      EXPECT_NEAR(first->p0.y, -40.0f, 0.1f);
      EXPECT_NEAR(group->position.x, 120.0f, 0.1f) << "the group stands there as it leaves";
    }
    EXPECT_FLOAT_EQ(leg->parentWeightEnd, -1.0f);
    previous = leg->UID;
  }
  EXPECT_GE(legs, 3) << "two seconds a leg";
}

// The server makes each leg of what the clients receive of it, so every machine wanders the same
// curve at the same speed, with a speed, a handle and a rectangle that the halves do not carry.
TEST(GroupRandomMotion, EveryLegFliesOnTheServerExactlyAsOnItsClient) {
  Session s(23);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  GroupRandomMotion* group;
  {
    // The server's role is needed only while its objects are built, so the guard lives in a block
    // that closes before the session runs on.
    OnRole on(*s.server);
    group = new GroupRandomMotion();
    s.server->registerObject(group, 0);
    group->construct(133.3f, false, 64.3f, 10.3f, 200.7f, -40.1f, 90.9f);
    group->callNetPostReplicate();
    auto* member = new Enemy();
    s.server->registerObject(member, 0);
    member->construct();
    group->addToGroup(member);
    GameController::current()->getLayer(GameController::ENEMY_LAYER)->add(group);
  }
  std::vector<int32_t> compared;
  ASSERT_TRUE(s.runUntil(
      [&] {
        auto* leg = static_cast<NavGotoBezier*>(group->getNavigator()->getCurrentCommand());
        // The condition is polled again and again, so a leg already compared is skipped until the
        // next one replaces it.
        if (leg == nullptr || (!compared.empty() && compared.back() == leg->UID)) return false;
        auto* copy = dynamic_cast<NavGotoBezier*>(ann.lookupObject(static_cast<uint32_t>(leg->UID)));
        // The leg and its segments may not have reached the client yet; the comparison waits for
        // both.
        if (copy == nullptr || copy->path.segments.firstChild() == nullptr) return false;
        EXPECT_EQ(flightDifference(*leg, *copy), "") << "leg " << compared.size();
        compared.push_back(leg->UID);
        return compared.size() == 3;
      },
      20.0));
}
