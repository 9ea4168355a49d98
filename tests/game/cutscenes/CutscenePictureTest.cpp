// What a player sees of the story's scenes at their key frames: the journey map half-way through a
// leg, and the intro as the eggs fly at the viewer and as the hero waits by his lunch. Runs on the
// windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/graphics/CameraSequence.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneJourneyMap.h"
#include "game/cutscenes/CutsceneVictory.h"
#include "game/cutscenes/PropSpaceBurger.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmCore.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/Ladder.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Sys.h"
#include "support/ScenePicture.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

bool isYellow(uint32_t c) {
  return red(c) > 180 && green(c) > 180 && blue(c) < 100;
}
bool isCyan(uint32_t c) {
  return red(c) < 60 && green(c) > 180 && blue(c) > 180;
}

}  // namespace

TEST(CutscenePicture, TheJourneyMapHalfWayThroughALeg) {
  SceneFrames f;
  const int stop = 3;
  CutsceneJourneyMap map(stop, nullptr);
  f.runTo(map, 8.0);
  const Picture p = frameOf(map);

  // Every system's marker, yellow, on the route.
  for (int k = 1; k <= 12; ++k) {
    const Vec3 at = map.markerPoint(k);
    EXPECT_GE(countIn(p, at.x, at.y, 2, 2, isYellow), 9) << "marker " << k;
  }
  // The names of the systems passed so far and of the journey's end over their markers, cyan; no
  // other name yet.
  for (int k = 1; k <= 12; ++k) {
    const Vec3 at = map.markerPoint(k);
    const int cyan = countIn(p, at.x, at.y + 20.0f, 50, 8, isCyan);
    if (k <= stop || k == 12)
      EXPECT_GE(cyan, 20) << "the name of system " << k;
    else
      EXPECT_EQ(cyan, 0) << "no name over marker " << k;
  }

  // The ship half-way along the leg (its flame's trail stays behind it).
  const Vec3 ship = map.ship->position;
  const float half = (map.stopDistance[stop] + map.stopDistance[stop + 1]) / 2.0f;
  const Vec3 expected = map.path.evaluate(half);
  EXPECT_NEAR(ship.x, expected.x, 2.0f);
  EXPECT_NEAR(ship.y, expected.y, 2.0f);
  const Picture noShip = frameWithout(map, *map.ship);
  EXPECT_GE(changedIn(p, noShip, ship.x, ship.y, 16), 150) << "the ship shows where it is";

  // The dashed route behind the ship, none ahead of it (away from where the route crosses itself).
  const Picture noRoute = frameWithout(map, *map.ladder);
  std::vector<Vec3> travelled;
  for (float d = 0.0f; d < map.travel.value; d += 2.0f) travelled.push_back(map.path.evaluate(d));
  int behind = 0, samples = 0, ahead = 0;
  for (float d = 40.0f; d < map.travel.value - 40.0f; d += 6.0f, ++samples) {
    const Vec3 at = map.path.evaluate(d);
    if (changedIn(p, noRoute, at.x, at.y, 2) > 0) ++behind;
  }
  for (float d = map.travel.value + 40.0f; d < map.stopDistance[12]; d += 6.0f) {
    const Vec3 at = map.path.evaluate(d);
    bool nearTheWaySoFar = false;
    for (const Vec3& t : travelled)
      if (std::hypot(t.x - at.x, t.y - at.y) < 16.0f) nearTheWaySoFar = true;
    if (!nearTheWaySoFar) ahead += changedIn(p, noRoute, at.x, at.y, 2);
  }
  EXPECT_GT(behind, samples / 6) << "dashes along the way so far";
  EXPECT_EQ(ahead, 0);
}

TEST(CutscenePicture, TheIntroAsTheEggsFlyAtTheViewerAndAsTheHeroWaitsByHisLunch) {
  SceneFrames f;
  CutsceneIntro intro;
  f.runTo(intro, 17.5);
  const Vec3 cam = intro.getCamera()->position;
  const Picture eggs = frameOf(intro);

  // The eggs, white, where they fly at depth 0.
  auto isWhite = [](uint32_t c) { return red(c) > 200 && green(c) > 200 && blue(c) > 180; };
  ASSERT_NE(intro.egg1, nullptr);
  for (Renderable* egg : {intro.egg1, intro.egg2})
    EXPECT_GE(countIn(eggs, egg->position.x, egg->position.y, 2, 2, isWhite, cam.x, cam.y), 20);
  EXPECT_GT(intro.egg2->scale.x, intro.egg1->scale.x) << "the nearer egg is the larger";
  EXPECT_GT(countIn(eggs, intro.egg2->position.x, intro.egg2->position.y, 12, 6, isWhite, cam.x, cam.y),
            countIn(eggs, intro.egg1->position.x, intro.egg1->position.y, 12, 6, isWhite, cam.x, cam.y));
  // The sun in the middle of the scene, its lower half behind the Earth.
  auto isSunny = [](uint32_t c) { return red(c) > 220 && green(c) > 120 && blue(c) < 210; };
  EXPECT_GE(countIn(eggs, 0.0f, 60.0f, 4, 4, isSunny, cam.x, cam.y), 81);
  // The Earth nearer the camera (a third larger), its centre on the bottom edge of the view.
  const float near = 400.0f / 300.0f, radius = 248.0f * near;
  const float ex = column(-cam.x * near);
  auto isPlanet = [](uint32_t c) { return blue(c) > 80 && blue(c) > red(c); };
  auto at = [&](float x, float y) { return eggs.at(static_cast<int>(x), static_cast<int>(y)); };
  EXPECT_TRUE(isPlanet(at(ex - 0.5f * radius, 590.0f))) << Colour{at(ex - 0.5f * radius, 590.0f)};
  EXPECT_TRUE(isPlanet(at(ex - 0.2f * radius, 600.0f - 0.9f * radius))) << "up to its top";
  EXPECT_FALSE(isPlanet(at(ex - 0.8f * radius, 600.0f - radius))) << "and no further";
  // Nothing of the globe wraps round to the top edge of its picture.
  const Picture noEarth = frameWithout(intro, *intro.earth);
  const int top = 600 - static_cast<int>(256.0f * near);
  int seam = 0;
  for (int y = top - 3; y <= top + 3; ++y)
    for (int x = 0; x < eggs.width; ++x)
      if (!sameColour(eggs.at(x, y), noEarth.at(x, y), 24)) ++seam;
  EXPECT_EQ(seam, 0) << "along the picture's top edge, row " << top;

  // At 62 s the hero waits at the right end of his glide by the flying burger, dreaming aloud.
  f.runTo(intro, 62.0);
  const Vec3 view = intro.getCamera()->position;
  EXPECT_FLOAT_EQ(view.x, 800.0f);
  const Picture lunch = frameOf(intro);
  const Vec3 ship = intro.ship->position;
  EXPECT_GE(changedIn(lunch, frameWithout(intro, *intro.ship), ship.x, ship.y, 20, view.x, view.y), 200);
  const Vec3 burger = intro.burger->position;
  EXPECT_GE(changedIn(lunch, frameWithout(intro, *intro.burger), burger.x, burger.y, 30, view.x, view.y),
            400);
  std::vector<SpeechBubble*> said = childrenOf<SpeechBubble>(*intro.layer);
  ASSERT_EQ(said.size(), 1u);
  const Picture quiet = frameWithout(intro, *said[0]);
  EXPECT_GE(changedIn(lunch, quiet, ship.x - 80.0f, ship.y + 60.0f, 30, view.x, view.y), 200)
      << "the bubble stands up and to the left of the ship";
  EXPECT_EQ(changedIn(lunch, quiet, ship.x + 80.0f, ship.y + 60.0f, 30, view.x, view.y), 0)
      << "not to its right";
}

TEST(CutscenePicture, TheVictoryAsTheCoreFliesInAndAsTheBlastsThrowTheShipOut) {
  SceneFrames f;
  // The fans of smoke and sparks draw from the shared generator: the same fans whatever ran before.
  plat::sys::crtSrand(11);
  CutsceneVictory victory;
  f.runTo(victory, 11.0);
  const Vec3 view = victory.getCamera()->position;
  EXPECT_FLOAT_EQ(view.x, 200.0f);
  const Picture coming = frameOf(victory);

  // The core on its way in from the right, its white shell round the centre; the ship still
  // waits out of view.
  const Vec3 core = victory.core->position;
  const Picture noCore = frameWithout(victory, *victory.core);
  EXPECT_GE(changedIn(coming, noCore, core.x, core.y, 24, view.x, view.y), 600) << "the core where it is";
  EXPECT_EQ(changedIn(coming, noCore, core.x - 200.0f, core.y, 24, view.x, view.y), 0) << "and nowhere else";
  auto isPale = [](uint32_t c) {
    return red(c) > 150 && green(c) > 150 && blue(c) > 150 && red(c) < blue(c) + 30 && blue(c) < red(c) + 30;
  };
  EXPECT_GE(countIn(coming, core.x, core.y, 50, 50, isPale, view.x, view.y), 2000) << "its pale shell";
  EXPECT_GE(countIn(coming, core.x, core.y, 6, 6, isYellow, view.x, view.y), 100) << "its yellow centre";
  const Picture noShip = frameWithout(victory, *victory.ship);
  EXPECT_EQ(changedIn(coming, noShip, 0.0f, 0.0f, 300, view.x, view.y), 0) << "no ship yet";

  // A second after the last blast the fans of smoke and sparks fill the left of the view, orange,
  // and the ship has shot out of them to the right.
  f.runTo(victory, 29.0);
  const Vec3 at = victory.getCamera()->position;
  const Picture blast = frameOf(victory);
  std::vector<KivBase*> fans;
  for (KivBase* k = victory.layer->firstChild(); k != victory.ship; k = k->nextSibling())
    if (dynamic_cast<EffectSmoke*>(k) != nullptr || dynamic_cast<EffectSparks*>(k) != nullptr)
      fans.push_back(k);
  ASSERT_EQ(fans.size(), 6u);
  std::vector<std::pair<BasicLink*, BasicLink*>> places;
  for (KivBase* fan : fans) {
    places.emplace_back(fan->pOwner, fan->pNext);
    fan->pOwner->BasicLink::remove(fan);
  }
  const Picture calm = frameOf(victory);
  for (size_t i = fans.size(); i-- > 0;) places[i].first->insertBefore(fans[i], places[i].second);
  auto isOrange = [](uint32_t c) {
    return red(c) > 150 && red(c) > green(c) + 40 && green(c) > blue(c) + 20;
  };
  // Orange pixels that the blasts made, in the left third of the view and in its right third.
  int left = 0, right = 0;
  for (int y = 0; y < blast.height; ++y)
    for (int x = 0; x < blast.width; ++x)
      if (!sameColour(blast.at(x, y), calm.at(x, y), 8) && isOrange(blast.at(x, y))) {
        if (x < blast.width / 3) ++left;
        if (x >= 2 * blast.width / 3) ++right;
      }
  const int third = blast.width / 3 * blast.height;
  EXPECT_GE(left, third * 3 / 5) << "the blasts fill the left of the view, in orange";
  EXPECT_GT(right, 0) << "their sparks reach across it";
  EXPECT_LT(right, left / 2);
  const Vec3 ship = victory.ship->position;
  EXPECT_GT(ship.x - at.x, 0.0f) << "right of the centre";
  EXPECT_EQ(countIn(blast, ship.x, ship.y, 3, 3, isOrange, at.x, at.y), 0) << "drawn over the blasts";
  EXPECT_GE(changedIn(blast, frameWithout(victory, *victory.ship), ship.x, ship.y, 20, at.x, at.y), 150)
      << "the ship shows where it is";
}
