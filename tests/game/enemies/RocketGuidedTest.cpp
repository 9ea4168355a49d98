// The guided rocket's one course, built on its first server tick towards a ship of the game.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "game/core/GameController.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/RocketGuided.h"
#include "platform/Sys.h"
#include "support/NavigationWorld.h"
#include "support/ServerWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

// Made as the missile-strike waves make it, at the place and heading given; not yet ticked.
RocketGuided* launch(ServerWorld& world, const Vec3& from, float heading, float speed = 250.0f) {
  SharedBody body(world.server);
  auto* r = new RocketGuided();
  world.server.registerObject(r, 0);
  r->construct(speed);
  r->callNetPostReplicate();
  r->getNavigator()->jumpTo(from, heading, 0.0f);
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(r);
  return r;
}

// Its first tick alone, as the server's frame runs it, with the ships standing where the test put
// them; the course it built.
NavGotoBezier* firstTick(ServerWorld& world, RocketGuided* r) {
  OnRole on(world.server);
  r->tick(1.0, ServerWorld::FRAME);
  return dynamic_cast<NavGotoBezier*>(r->getNavigator()->getCurrentCommand());
}

Vec3 endOf(const NavGotoBezier& course, float* angle = nullptr) {
  return course.path.evaluate(course.path.length, angle);
}

PlayerObject* shipAt(PlayerInfo* player, const Vec3& at) {
  auto* ship = static_cast<PlayerObject*>(player->ship.get());
  ship->position = at;
  return ship;
}

}  // namespace

// From where it stands along its heading, it curves to the ship's place of that moment and on 100
// past it, leaving along the line from its start to the ship, at its own speed. A ship standing on
// the rocket's own place leaves it flying on along its heading, 100 further.
TEST(RocketGuided, ItsCourseEndsOneHundredPastTheShipWhereItWas) {
  const struct {
    Vec3 from;
    float heading;
    Vec3 ship;
    Vec3 end;
  } cases[] = {
      {{0.0f, 400.0f, 0.0f}, -1.5707964f, {0.0f, -200.0f, 0.0f}, {0.0f, -300.0f, 0.0f}},
      {{-520.0f, 225.0f, 0.0f}, -0.7853982f, {80.0f, -225.0f, 0.0f}, {160.0f, -285.0f, 0.0f}},
      {{520.0f, 180.0f, 0.0f}, 3.926991f, {-80.0f, 180.0f, 0.0f}, {-180.0f, 180.0f, 0.0f}},
      {{100.0f, 50.0f, 0.0f}, 0.0f, {100.0f, 50.0f, 0.0f}, {200.0f, 50.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y);
    ServerWorld world;
    PlayerInfo* ann = world.join("Ann");
    shipAt(ann, c.ship);
    RocketGuided* r = launch(world, c.from, c.heading, 300.0f);
    NavGotoBezier* course = firstTick(world, r);
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->speed, 300.0f);
    Vec3 start = course->path.evaluate(0.0f);
    EXPECT_NEAR(start.x, c.from.x, 0.5f);
    EXPECT_NEAR(start.y, c.from.y, 0.5f);
    float angle = 0.0f;
    Vec3 end = endOf(*course, &angle);
    ASSERT_TRUE(std::isfinite(end.x) && std::isfinite(end.y));
    EXPECT_NEAR(end.x, c.end.x, 0.5f);
    EXPECT_NEAR(end.y, c.end.y, 0.5f);
    float dx = c.end.x - c.ship.x, dy = c.end.y - c.ship.y;
    EXPECT_NEAR(std::cos(angle), dx / 100.0f, 1e-2f) << "leaving away from where it started";
    EXPECT_NEAR(std::sin(angle), dy / 100.0f, 1e-2f);
    // It does not aim again: one course, whatever the ship does next.
    shipAt(ann, Vec3{-300.0f, -250.0f, 0.0f});
    {
      OnRole on(world.server);
      for (int i = 0; i < 10; ++i) r->tick(1.0 + 0.01 * (i + 1), ServerWorld::FRAME);
    }
    EXPECT_EQ(r->getNavigator()->getCurrentCommand(), course);
  }
}

// Only a player whose ship is in the game is aimed at; with none, a random point of the inner
// nine tenths of the field.
TEST(RocketGuided, ItAimsOnlyAtAShipInTheGameAndElseAtAPointOfTheField) {
  std::set<std::pair<int, int>> targets;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    ServerWorld world;
    PlayerInfo* ann = world.join("Ann");
    PlayerInfo* bob = world.join("Bob");
    shipAt(ann, Vec3{-200.0f, -200.0f, 0.0f});
    shipAt(bob, Vec3{200.0f, -200.0f, 0.0f});
    ann->outOfGame = true;
    plat::sys::crtSrand(seed);
    NavGotoBezier* course = firstTick(world, launch(world, Vec3{0.0f, 400.0f, 0.0f}, -1.5707964f));
    ASSERT_NE(course, nullptr);
    Vec3 end = endOf(*course);
    EXPECT_GT(end.x, 200.0f) << "past Bob's ship, never at Ann's, who is out of the game";
    EXPECT_LT(end.y, -200.0f);

    bob->outOfGame = true;
    course = firstTick(world, launch(world, Vec3{0.0f, 400.0f, 0.0f}, -1.5707964f));
    ASSERT_NE(course, nullptr);
    float angle = 0.0f;
    end = endOf(*course, &angle);
    Vec3 target{end.x - 100.0f * std::cos(angle), end.y - 100.0f * std::sin(angle), 0.0f};
    EXPECT_LE(std::fabs(target.x), 360.5f) << "inside 0.9 of the half field";
    EXPECT_LE(std::fabs(target.y), 270.5f);
    targets.insert({static_cast<int>(target.x), static_cast<int>(target.y)});
  }
  EXPECT_GT(targets.size(), 4u) << "a random point, not one place";
}

// The course is made of what the clients receive of it, from a place and a heading that the halves
// do not carry, so that the server's copy flies exactly as the clients' do.
TEST(RocketGuided, ItFliesOnTheServerExactlyAsOnItsClient) {
  Session s(24);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  RocketGuided* r;
  {
    OnRole on(*s.server);
    r = new RocketGuided();
    s.server->registerObject(r, 0);
    r->construct(250.0f);
    r->callNetPostReplicate();
    r->getNavigator()->jumpTo(Vec3{123.4567f, 345.678f, 0.0f}, 4.0001f, 0.0f);
    GameController::current()->getLayer(GameController::ENEMY_LAYER)->add(r);
  }
  NavGotoBezier* course = nullptr;
  NavGotoBezier* copy = nullptr;
  ASSERT_TRUE(s.runUntil(
      [&] {
        course = dynamic_cast<NavGotoBezier*>(r->getNavigator()->getCurrentCommand());
        copy = course != nullptr
                   ? dynamic_cast<NavGotoBezier*>(ann.lookupObject(static_cast<uint32_t>(course->UID)))
                   : nullptr;
        return copy != nullptr && copy->path.segments.firstChild() != nullptr;
      },
      5.0));
  EXPECT_EQ(flightDifference(*course, *copy), "");
}
