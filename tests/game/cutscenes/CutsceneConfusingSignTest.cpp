/*
 * Follows the ship along a fixed route round the sign. The scene moves a fraction called travel
 * towards a target, and the ship takes its place and heading from the route at that fraction. The
 * first test walks a table of cues in time order, stepping aside for the jump between two of them,
 * and then checks the closing. The second records a whole run and compares what was said and
 * heard.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/KivAudio.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneConfusingSign.h"
#include "game/cutscenes/PropSpaceship.h"
#include "support/SceneLog.h"

using namespace scenelog;

namespace {

// The numbers are targets to be reached, not values already there at the cue; travel is a fraction
// of the route from 0 to 1.
struct Cue {
  double at;
  float travel, speed, thrust;  // from then on
};

}  // namespace

TEST(CutsceneConfusingSign, TheShipCirclesTheSignJumpsOnAtTwentyTwoAndAdmitsItIsLost) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneConfusingSign scene;
  PropSpaceship* ship = scene.ship;
  EXPECT_EQ(scene.actor, ship);
  EXPECT_EQ(scene.music, nullptr);
  EXPECT_EQ(scene.sign->skin, kiv->pResourceManager->get<Skin>("confusingSign:0"));

  c.runTo(scene, 1.9375);
  EXPECT_NEAR(ship->position.x, -520.0f, 1e-3f) << "at rest on the first point, out of view";
  EXPECT_NEAR(ship->position.y, -150.0f, 1e-3f);
  EXPECT_NEAR(ship->heading, std::atan2(100.0f, 100.0f), 0.05f) << "along the first tangent";
  // The sign swings four units either way with the cosine of the scene's time; here that is about
  // -1.43.
  EXPECT_NEAR(scene.sign->position.y, 4.0f * std::cos(1.9375f), 1e-4f) << "the sign bobs";

  // Not every cue changes everything: at 16 s only the thrust drops, and at 24 s the travel target
  // is still the 0.9 that the jump had set.
  const Cue cues[] = {{2, 0.25f, 0.2f, 1},          {8, 0.5f, 0.2f, 1},       {14, 0.57f, 1 / 3.0f, 1},
                      {16, 0.57f, 1 / 3.0f, 0.25f}, {19, 0.65f, 1 / 3.0f, 1}, {24, 0.9f, 1 / 3.0f, 0.25f},
                      {48, 1, 1 / 3.0f, 1}};
  for (const Cue& cue : cues) {
    c.runTo(scene, cue.at);
    EXPECT_FLOAT_EQ(scene.travel.target, cue.travel) << cue.at;
    EXPECT_FLOAT_EQ(scene.travel.speed, cue.speed) << cue.at;
    EXPECT_FLOAT_EQ(ship->thrust.target, cue.thrust) << cue.at;
    c.runTo(scene, cue.at + 0.5);
    float along = 0.0f;
    // The place is worked out from the current travel value, so this holds whatever easing the
    // glide uses.
    const auto on = scene.path.evaluateFraction(scene.travel.value, &along);
    EXPECT_FLOAT_EQ(ship->position.x, on.x) << cue.at;
    EXPECT_FLOAT_EQ(ship->position.y, on.y) << cue.at;
    EXPECT_FLOAT_EQ(ship->heading, along) << "facing along the route";
    // The jump falls between the cues at 19 and 24 s, so it has to be checked here, before the
    // loop runs the scene past it.
    if (cue.at == 19) {
      // From where the glide took it, the ship jumps to 0.85 of the route and glides on to 0.9.
      c.runTo(scene, CutsceneConfusingSign::JUMP);
      EXPECT_FLOAT_EQ(scene.travel.value, 0.85f);
      EXPECT_FLOAT_EQ(scene.travel.target, 0.9f);
      const auto jumped = scene.path.evaluateFraction(0.85f);
      EXPECT_GT(std::hypot(ship->position.x - jumped.x, ship->position.y - jumped.y), 100.0f)
          << "still where the glide left it in the tick of the jump";
      c.runTo(scene, CutsceneConfusingSign::JUMP + CutsceneClock::STEP);
      EXPECT_GT(scene.travel.value, 0.85f);
      // The tight upper bound shows that the glide starts afresh from 0.85 and does not snap to
      // 0.9.
      EXPECT_LT(scene.travel.value, 0.852f);
      EXPECT_NEAR(ship->position.x, jumped.x, 2.0f);
      EXPECT_NEAR(ship->position.y, jumped.y, 2.0f);
    }
  }

  stack.pTransition->target = 0.0f;
  // The scene has no music of its own, so some is started here to give the closing something to
  // stop.
  kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicTheme"));
  c.runTo(scene, 57.9375);
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  c.runTo(scene, 58.0);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
  c.runTo(scene, 59.9375);
  EXPECT_FALSE(scene.bFinished);
  EXPECT_FLOAT_EQ(scene.travel.value, 1.0f);
  EXPECT_NEAR(ship->position.y, 390.0f, 1e-3f) << "above the view at the route's end";
  c.runTo(scene, 60.0);
  EXPECT_TRUE(scene.bFinished);
}

TEST(CutsceneConfusingSign, TheHeroAdmitsItLeftOfHisShipWhileTheNarratorCheersHimOn) {
  CutsceneClock c;
  CutsceneConfusingSign scene;
  const Log log = play(c, scene);
  expectSaid(log, {{25, 1}, {28, FLIPPED, 2}, {31, FLIPPED, 4}, {37, 1}, {41, 1}, {45, 1}, {52, 2}, {53, 1}});
  expectHeard(log, {{28, "speechBeep"}, {31, "speechBeep"}});
  // Shows that the recording ran to the scene's end, so no later line was left out of the log.
  EXPECT_DOUBLE_EQ(scene.time, CutsceneConfusingSign::END);
}
