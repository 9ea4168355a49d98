#include <gtest/gtest.h>

#include "game/core/BezierSegment.h"
#include "game/core/GameController.h"
#include "game/core/GroupRandomMotion.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "support/ServerWorld.h"

TEST(GroupRandomMotion, EachLegStartsWhereTheLastEndedAndHeadsForAPointOfItsRectangle) {
  ServerWorld w;
  w.join("Ann");
  auto* group = new GroupRandomMotion();
  w.server.registerObject(group, 0);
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
  for (int frame = 0; frame < 700; ++frame) {
    w.run(0.01);
    auto* leg = static_cast<NavGotoBezier*>(nav->getCurrentCommand());
    ASSERT_NE(leg, nullptr) << "never without a leg";
    if (leg->UID == previous) continue;
    ++legs;
    auto* first = static_cast<BezierSegment*>(leg->path.segments.firstChild());
    EXPECT_NEAR(first->p1.x, 120.0f, 0.1f);
    EXPECT_NEAR(first->p1.y, -40.0f, 0.1f);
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
