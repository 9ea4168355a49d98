// The food-sign and billboard scenes: the ship on its path past the bobbing sign, eased on cue.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneBillboard.h"
#include "game/cutscenes/CutsceneFoodSign.h"
#include "game/cutscenes/CutsceneSignFlight.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Audio.h"
#include "support/CutsceneClock.h"

namespace {

namespace audio = plat::audio;
using Vec3 = ContextCutscene::Vec3;

// One row of a flight's timetable. The values hold until the next row, so a row repeats those that
// stay: the food sign's cue at 4 s changes just the thrust, from 1 to 0.25.
struct Cue {
  double at;
  float travel, speed, thrust;  // from then on
};

// What differs between the two scenes, so that one test body can play both. The make function
// returns a raw new object, and the caller has to take ownership of it.
struct Flight {
  const char* name;
  std::function<CutsceneSignFlight*()> make;
  const char* signSkin;
  Vec3 firstPoint, firstTangent, lastPoint;
  std::vector<Cue> cues;
  std::vector<double> speeches;  // all flipped
  // The transition starts to close at the first time and the scene is finished at the second, two
  // seconds later in both flights.
  double close, end;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<Flight>& flights() {
  static const std::vector<Flight> all = {
      {"food sign",
       [] { return new CutsceneFoodSign(); },
       "roadSignFood:0",
       {-120, -390, 0},
       {0, 200, 0},
       {0, 450, 0},
       {{2, 0.2f, 1 / 3.0f, 1},
        {4, 0.2f, 1 / 3.0f, 0.25f},
        {8, 0.5f, 0.2f, 1},
        {15, 0.75f, 0.2f, 1},
        {19, 0.75f, 0.2f, 0.25f},
        {53, 1, 0.2f, 1}},
       {20, 28, 48, 50},
       58,
       60},
      {"billboard",
       [] { return new CutsceneBillboard(); },
       "billboard:0",
       {-520, -150, 0},
       {100, 100, 0},
       {-200, 600, 0},
       {{2, 0.55f, 0.2f, 1}, {6, 0.55f, 0.2f, 0.25f}, {33, 1, 0.2f, 1}},
       {8, 12, 22, 24, 28, 31},
       38,
       40},
  };
  return all;
}

}  // namespace

// Each flight is played on two instances: one for the path, the cues and the ending, the other for
// the speech bubbles. The context manager is shared by both flights, so what the first leaves in
// it must be reset for the second.
TEST(CutsceneSignFlight, TheShipFollowsItsPathPastTheBobbingSignOnCue) {
  CutsceneClock c;
  ContextManager stack;
  for (const Flight& f : flights()) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<CutsceneSignFlight> scene(f.make());
    PropSpaceship* ship = scene->ship;
    EXPECT_EQ(scene->actor, ship);
    EXPECT_EQ(scene->music, nullptr) << "the journey map's music plays on";
    // Compares pointers, which relies on the resource manager giving the same Skin for the same
    // name.
    EXPECT_EQ(scene->sign->skin, kiv->pResourceManager->get<Skin>(f.signSkin));

    // Before 2 s the ship rests out of view at the first point, facing along the first tangent.
    c.runTo(*scene, 1.9375);
    // The heading follows from the first tangent: (0, 200) on the food sign's path gives a quarter
    // turn, straight up, and (100, 100) on the billboard's gives an eighth.
    EXPECT_NEAR(ship->position.x, f.firstPoint.x, 1e-3f);
    EXPECT_NEAR(ship->position.y, f.firstPoint.y, 1e-3f);
    EXPECT_NEAR(ship->heading, std::atan2(f.firstTangent.y, f.firstTangent.x), 1e-2f);
    EXPECT_FLOAT_EQ(scene->sign->position.x, 0.0f);
    EXPECT_NEAR(scene->sign->position.y, 4.0f * std::cos(1.9375f), 1e-4f) << "the sign bobs";

    for (const Cue& cue : f.cues) {
      c.runTo(*scene, cue.at);
      EXPECT_FLOAT_EQ(scene->travel.target, cue.travel) << cue.at;
      EXPECT_FLOAT_EQ(ship->thrust.target, cue.thrust) << cue.at;
      EXPECT_FLOAT_EQ(scene->travel.speed, cue.speed) << cue.at;
      // Between cues the ship is where the path has it, facing along it.
      c.runTo(*scene, cue.at + 0.5);
      // The expected place is worked out from the scene's own travel value, so this checks that
      // ship and path agree, not how fast the easing runs. The call also writes the path's
      // direction there into along.
      float along = 0.0f;
      const Vec3 on = scene->path.evaluateFraction(scene->travel.value, &along);
      EXPECT_FLOAT_EQ(ship->position.x, on.x);
      EXPECT_FLOAT_EQ(ship->position.y, on.y);
      EXPECT_FLOAT_EQ(ship->heading, along);
    }

    // Each speech bubble is placed where the ship is then, left of it, and stays there.
    std::unique_ptr<CutsceneSignFlight> talk(f.make());
    for (double t : f.speeches) {
      // Counting one step before the cue and again on it shows that exactly one bubble was added
      // in that step, even with earlier ones still among the children.
      c.runTo(*talk, t - CutsceneClock::STEP);
      const size_t before = childrenOf<SpeechBubble>(*talk->layer).size();
      c.runTo(*talk, t);
      std::vector<SpeechBubble*> said = childrenOf<SpeechBubble>(*talk->layer);
      ASSERT_EQ(said.size(), before + 1) << t;
      SpeechBubble* b = said.back();
      // The bubble is placed before the children tick; the ship moved this tick before the script.
      EXPECT_FLOAT_EQ(b->position.x, talk->ship->position.x - 20.0f) << t;
      EXPECT_FLOAT_EQ(b->position.y, talk->ship->position.y + 20.0f) << t;
      EXPECT_FLOAT_EQ(b->scale.x, -1.0f);
      // A copy, to compare with the bubble a second later. The bubble must still exist then, as b
      // is read again.
      const Vec3 placed = b->position;
      c.runTo(*talk, t + 1.0);
      EXPECT_EQ(b->position.x, placed.x);
    }

    // It never passes the end of its path: it rests there, above the view, until the scene ends.
    stack.pTransition->target = 0.0f;
    // The scene brings no music of its own, so some is started here to give the close something to
    // fade out.
    kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicTheme"));
    c.runTo(*scene, f.close - CutsceneClock::STEP);
    EXPECT_EQ(stack.pTransition->target, 0.0f);
    EXPECT_NE(kiv->pKivAudio->pCurrentMusic, nullptr);
    c.runTo(*scene, f.close);
    EXPECT_EQ(stack.pTransition->target, 1.0f);
    EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr) << "the journey's music fades out";
    // One step before the end the travel has already reached 1, so the ship is at rest on the last
    // point before the scene finishes.
    c.runTo(*scene, f.end - CutsceneClock::STEP);
    EXPECT_FALSE(scene->bFinished);
    EXPECT_FLOAT_EQ(scene->travel.value, 1.0f);
    EXPECT_NEAR(ship->position.x, f.lastPoint.x, 1e-3f);
    EXPECT_NEAR(ship->position.y, f.lastPoint.y, 1e-3f);
    c.runTo(*scene, f.end);
    EXPECT_TRUE(scene->bFinished);
  }
}

// The skid's channel is 0 until its cue, and the check a sixteenth of a second earlier shows that
// it does not start too soon.
TEST(CutsceneFoodSign, TheSkidAtTwelveIsPannedToTheRightAtTheSoundsOwnPitchAndStopsWithTheScene) {
  CutsceneClock c;
  CutsceneFoodSign scene;
  c.runTo(scene, 11.9375);
  EXPECT_EQ(scene.skidChannel, 0u);
  c.runTo(scene, 12.0);
  ASSERT_EQ(audio::channelIsActive(scene.skidChannel), audio::Active::kPlaying);
  // The starting values differ from the expected ones, so a pan or frequency that the call left
  // unwritten would fail below.
  int freq = -1, volume = -1, pan = 0;
  ASSERT_TRUE(audio::channelGetAttributes(scene.skidChannel, &freq, &volume, &pan));
  EXPECT_EQ(pan, 100) << "fully right";
  // Measured against the loaded sound's own frequency, so the test holds if the sound is replaced
  // by one with another rate.
  EXPECT_EQ(static_cast<uint32_t>(freq), kiv->pResourceManager->get<Sound>("skid")->info.freq);
  // The channel was seen playing above, so the stopped state afterwards is the work of onExit.
  scene.onExit(true);
  EXPECT_EQ(audio::channelIsActive(scene.skidChannel), audio::Active::kStopped);
}
