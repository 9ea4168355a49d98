#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/KivGraphics.h"
#include "game/core/InterpolatedVector.h"
#include "game/frontend/ContextBackground.h"
#include "game/frontend/ContextBlender.h"
#include "game/frontend/ContextStarfield.h"
#include "game/weapons/Starfield.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"
#include "support/TestEngine.h"

using plat::math::Vec3;

namespace {

ContextBackground* backgroundOf(NetRole& role) {
  GameController* gc = controllerOf(role);
  return gc != nullptr ? gc->getBackground() : nullptr;
}

// One server and one client of a game held at its start; the server sets the velocity.
struct Scrolling {
  Scrolling() {
    client = &s.addClient();
    EXPECT_TRUE(s.runUntil([this] { return s.allConnected() && backgroundOf(*client) != nullptr; }, 5.0));
    s.run(0.1);
    onServer = backgroundOf(*s.server);
    onClient = backgroundOf(*client);
  }
  // Sent by the server; true once the client has it (it has glided one frame since).
  bool send(const Vec3& velocity, bool hyperspace) {
    {
      OnRole on(*s.server);
      onServer->setVelocity(velocity, hyperspace);
    }
    return s.runUntil([&] { return onClient->velocity.target.y == velocity.y; }, 1.0);
  }
  Session s{11};
  Client* client = nullptr;
  ContextBackground* onServer = nullptr;
  ContextBackground* onClient = nullptr;
};

}  // namespace

TEST(ContextBackground, IsABlenderRegisteredUnderItsHashedNameBesideItsCall) {
  EXPECT_EQ(ContextBlender::classRecord.name, "ContextBlender");
  EXPECT_EQ(ContextBackground::classRecord.name, RuntimeClass::hashName("ContextBackground"));
  EXPECT_EQ(ContextBackground::classRecord.pParent, &ContextBlender::classRecord);
  EXPECT_NE(
      RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("RPC_ContextBackground_setVelocity")),
      nullptr);
}

// The client glides from the velocity it has to the new one over 4 s, linearly, and from where it
// got to when a new one comes in mid-glide; the velocity's depth never travels; the server's own
// background never moves and has no warp stars; the client's fade in at a quarter a second.
TEST(ContextBackground, TheClientGlidesToTheServersVelocityOverFourSecondsAndTheServerStandsStill) {
  Scrolling w;
  ASSERT_NE(w.onClient, nullptr);
  ASSERT_NE(w.onClient->pHyperspace, nullptr) << "a client at detail 1 has warp stars";
  EXPECT_EQ(w.onServer->pHyperspace, nullptr);
  EXPECT_EQ(w.onClient->pHyperspace->colour >> 24, 0u) << "invisible at first";
  const Vec3 serverCamera = w.onServer->pCamera->position;
  const Vec3 clientCamera = w.onClient->pCamera->position;

  // Linear from the start to the target by the glide's progress, a quarter a second.
  auto onTheLine = [&w](float progressExpected) {
    const InterpolatedVector& v = w.onClient->velocity;
    EXPECT_NEAR(v.progress, progressExpected, 0.0026f) << "within a frame";
    for (int i = 0; i < 3; ++i) {
      const float a = i == 0 ? v.start.x : i == 1 ? v.start.y : v.start.z;
      const float b = i == 0 ? v.target.x : i == 1 ? v.target.y : v.target.z;
      const float at = i == 0 ? v.value.x : i == 1 ? v.value.y : v.value.z;
      EXPECT_NEAR(at, a + (b - a) * v.progress, 1e-3f) << "component " << i;
    }
  };
  Vec3 beforeTick;
  w.s.beforeClientTick = [&w, &beforeTick](Client&) { beforeTick = w.onClient->velocity.value; };

  ASSERT_TRUE(w.send({20.0f, 100.0f, 55.0f}, true));
  EXPECT_EQ(w.onClient->velocity.target, (Vec3{20.0f, 100.0f, 0.0f})) << "z arrives as 0";
  EXPECT_EQ(w.onClient->velocity.start, (Vec3{0.0f, 0.0f, 0.0f}));
  w.s.run(2.0 - w.onClient->velocity.progress / 0.25);
  onTheLine(0.5f);
  EXPECT_NEAR(static_cast<double>(w.onClient->pHyperspace->colour >> 24), 127.0, 1.0);

  ASSERT_TRUE(w.send({0.0f, 300.0f, 0.0f}, false));
  EXPECT_EQ(w.onClient->velocity.start, beforeTick) << "a new glide starts from the velocity reached";
  EXPECT_GT(beforeTick.y, 45.0f);
  w.s.run(2.0 - w.onClient->velocity.progress / 0.25);
  onTheLine(0.5f);
  w.s.run(2.0);
  EXPECT_EQ(w.onClient->velocity.value, (Vec3{0.0f, 300.0f, 0.0f})) << "there after 4 s";
  EXPECT_EQ(w.onClient->pHyperspace->colour >> 24, 0u) << "the warp stars faded out again";

  EXPECT_GT(w.onClient->pCamera->position.x, clientCamera.x) << "the client's camera scrolls";
  EXPECT_EQ(w.onServer->pCamera->position, serverCamera);
  EXPECT_EQ(w.onServer->velocity.target, (Vec3{0.0f, 0.0f, 0.0f})) << "the call never runs there";
}

// Scrolling up for a long time keeps the camera between where it started and the wrap at 762,
// which the star picture repeats on, so the wrap is never seen.
TEST(ContextBackground, TheCameraWrapsEvery762UnitsAndNeverDriftsAway) {
  Scrolling w;
  ASSERT_TRUE(w.send({0.0f, 3000.0f, 0.0f}, true));
  w.s.run(4.0);
  float lowest = 1e9f, highest = -1e9f;
  int wraps = 0;
  float last = w.onClient->pCamera->position.y;
  for (int i = 0; i < 200; ++i) {
    w.s.frame();
    const float y = w.onClient->pCamera->position.y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    if (y < last) ++wraps;
    last = y;
  }
  EXPECT_GE(lowest, 0.0f);
  EXPECT_LE(highest, ContextBackground::WRAP);
  EXPECT_GE(wraps, 7) << "2 s at 3000 units a second";
  EXPECT_FLOAT_EQ(static_cast<CameraSequence*>(w.onClient->pCamera)->basePosition.y, last)
      << "the camera's rest position wraps with it";
}

// At the lowest detail a client builds no warp stars: the call's flag then only aims a fade that
// nothing shows.
TEST(ContextBackground, AtTheLowestDetailTheClientHasNoWarpStars) {
  FakeClock clock;
  TestEngine engine;
  Session s(clock, engine, 12, {}, 4);
  global->detailLevel = 0;
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && backgroundOf(ann) != nullptr; }, 5.0));
  ContextBackground* back = backgroundOf(ann);
  EXPECT_EQ(back->pHyperspace, nullptr);
  EXPECT_EQ(back->getCount(), 1) << "the plain stars alone";
  {
    OnRole on(*s.server);
    backgroundOf(*s.server)->setVelocity({0.0f, 25.0f, 0.0f}, true);
  }
  ASSERT_TRUE(s.runUntil([&] { return back->velocity.target.y == 25.0f; }, 1.0));
  EXPECT_FLOAT_EQ(back->hyperspaceFade.target, 1.0f);
  s.run(1.0);
  EXPECT_FLOAT_EQ(back->hyperspaceFade.value, 0.0f) << "nothing ticks it";
}

// The menus' stars climb 16 units a second and never wrap.
TEST(ContextStarfield, TheMenuStarsDriftUpSixteenUnitsASecond) {
  FakeClock clock;
  TestEngine engine;
  loadGameData();
  ContextStarfield stars;
  ASSERT_NE(dynamic_cast<Starfield*>(stars.firstChild()), nullptr);
  EXPECT_EQ(stars.getCount(), 1);
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.5;
  for (int i = 0; i < 200; ++i) stars.tick(0.0, 0.0);
  EXPECT_FLOAT_EQ(stars.pCamera->position.y, 1600.0f);
  EXPECT_FLOAT_EQ(stars.pCamera->position.x, 0.0f);
  EXPECT_FLOAT_EQ(stars.getCamera()->basePosition.y, 1600.0f);
  EXPECT_EQ(ContextStarfield().getRuntimeClass(), &ContextBlender::classRecord);
}

namespace {

bool bright(uint32_t argb) {
  return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) > 150;
}

// Of the bright pixels of `a` (the stars) in the rectangle, the share that `b` shows as well,
// moved by (dx, dy) pixels.
double starsKept(const Picture& a, const Picture& b, int dx, int dy, int left, int top, int right,
                 int bottom) {
  int stars = 0, kept = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!bright(a.at(x, y))) continue;
      ++stars;
      kept += sameColour(a.at(x, y), b.at(x + dx, y + dy), 8) ? 1 : 0;
    }
  }
  return stars > 0 ? static_cast<double>(kept) / stars : 0.0;
}

}  // namespace

// A client's running game stands on its star background: the picture is covered edge to edge,
// the stars repeat with the star picture's tile (512 by 254) and move down the screen as the
// server scrolls the camera up. The ships and the display over it are few pixels.
TEST(ContextBackground, ARunningGameDrawsItsStarsTiledAndScrollingUnderThePlayField) {
  FakeClock clock;
  TestEngine engine{"[KivGraphics]\r\nbFullScreen=No\r\nbBilinearFilter=No\r\n"};
  Session s(clock, engine, 13, {}, 4);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && backgroundOf(ann) != nullptr; }, 5.0));
  s.run(0.5);
  // The whole game, or the background alone: the heads-up display stands over the stars.
  auto picture = [&ann](bool whole) {
    plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
    device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFFFF00FF, 1.0f, 0);
    device->beginScene();
    if (whole) {
      ann.render();
    } else {
      OnRole on(ann);
      backgroundOf(ann)->render();
    }
    device->endScene();
    return readBackBuffer();
  };
  int uncovered = 0, stars = 0;
  for (uint32_t p : picture(true).pixels) {
    uncovered += sameColour(p, 0xFFFF00FF, 8) ? 1 : 0;
    stars += bright(p) ? 1 : 0;
  }
  EXPECT_EQ(uncovered, 0);
  EXPECT_GT(stars, 2000) << "stars, not a black screen";
  Picture before = picture(false);
  EXPECT_GT(starsKept(before, before, 512, 0, 0, 0, 800 - 512, 600), 0.95) << "a tile across";
  EXPECT_GT(starsKept(before, before, 0, 254, 0, 0, 800, 600 - 254), 0.95) << "a tile down";

  ContextBackground* back = backgroundOf(ann);
  const float startY = back->pCamera->position.y;
  {
    OnRole on(*s.server);
    backgroundOf(*s.server)->setVelocity({0.0f, 100.0f, 0.0f}, false);
  }
  ASSERT_TRUE(s.runUntil([&] { return back->pCamera->position.y - startY > 40.0f; }, 5.0));
  Picture after = picture(false);
  const int moved = static_cast<int>(std::lround(back->pCamera->position.y - startY));
  EXPECT_LT(starsKept(before, after, 0, 0, 0, 0, 800, 600), 0.5) << "the stars have moved";
  EXPECT_GT(starsKept(before, after, 0, moved, 0, 0, 800, 600 - moved), 0.9) << "down by the camera's climb";
}

// While the hosting machine shows its server's world beneath (the debug view), a client's
// background draws only the outline of what its camera sees, and no stars over that world.
TEST(ContextBackground, UnderTheServersDebugViewOnlyTheOutlineOfTheViewIsDrawn) {
  FakeClock clock;
  TestEngine engine{"[KivGraphics]\r\nbFullScreen=No\r\nbBilinearFilter=No\r\n"};
  Session s(clock, engine, 14, {}, 4);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && backgroundOf(ann) != nullptr; }, 5.0));
  ContextBackground* back = backgroundOf(ann);
  hostingServer = s.server.get();
  s.server->renderEnabled = true;
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFFFF00FF, 1.0f, 0);
  device->beginScene();
  currentNetRole = &ann;
  back->renderFrame();
  currentNetRole = nullptr;
  device->endScene();
  hostingServer = nullptr;
  Picture p = readBackBuffer();
  int untouched = 0;
  for (uint32_t c : p.pixels) untouched += sameColour(c, 0xFFFF00FF, 8) ? 1 : 0;
  EXPECT_GT(untouched, 800 * 600 - 2 * (800 + 600)) << "no stars";
  for (int x : {1, 400, 798}) EXPECT_PIXEL(p, x, 0, 0xFF7F00FFu) << "half blue over magenta along the top";
}
