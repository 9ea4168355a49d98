// What a player sees of the black hole scene at its key frames: the five beams meeting before the
// ship and the big beam on the frying pan, then the black hole opening behind the ship. Runs on
// the windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/CameraSequence.h"
#include "game/cutscenes/CutsceneBlackHole.h"
#include "game/cutscenes/PropFryingPan.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmBeam.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/EffectBlackHole.h"
#include "support/ScenePicture.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

// What the prop adds to the frame about a point, on the scene's camera.
int shownBy(CutsceneBlackHole& scene, const Picture& frame, KivBase& prop, const Vec3& at, int half) {
  const Vec3 cam = scene.getCamera()->position;
  return changedIn(frame, frameWithout(scene, prop), at.x, at.y, half, cam.x, cam.y);
}

}  // namespace

TEST(CutsceneBlackHolePicture, TheBeamsMeetBeforeTheShipTheBigBeamHitsThePanAndTheHoleOpensBehindTheShip) {
  SceneFrames f;
  CutsceneBlackHole scene;
  f.runTo(scene, 23.5);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, 0.0f);
  const Picture shield = frameOf(scene);

  // Each charging beam half-way from its start on the star to where they meet, at (0, 70).
  const Vec3 meet{0.0f, 70.0f, 0.0f};
  const Vec3 starts[] = {{115, 115, 0}, {103, 44, 0}, {42, 166, 0}, {11, 50, 0}, {-25, 130, 0}};
  std::vector<PropZelmBeam*> beams = childrenOf<PropZelmBeam>(*scene.layer);
  ASSERT_EQ(beams.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    const Vec3 from = scene.star->position + starts[i];
    const Vec3 mid{(from.x + meet.x) / 2.0f, (from.y + meet.y) / 2.0f, 0.0f};
    EXPECT_GE(shownBy(scene, shield, *beams[i], mid, 3), 20) << "beam " << i + 1;
  }
  // The big beam from the meeting point to the pan, the pan in front of the ship, and the ship.
  EXPECT_EQ(beams[5], scene.bigBeam);
  const Vec3 pan = scene.pan->position;
  EXPECT_FLOAT_EQ(pan.x, 125.0f);
  EXPECT_GE(shownBy(scene, shield, *scene.bigBeam, {pan.x / 2.0f, 70.0f, 0.0f}, 4), 40) << "the big beam";
  EXPECT_EQ(shownBy(scene, shield, *scene.bigBeam, {pan.x / 2.0f, 70.0f + 60.0f, 0.0f}, 4), 0)
      << "nothing of it far above its line";
  EXPECT_GE(shownBy(scene, shield, *scene.pan, pan, 10), 40) << "the frying pan, edge on to the beam";
  EXPECT_GE(shownBy(scene, shield, *scene.ship, scene.ship->position, 12), 100) << "the ship";

  // Pushed into the view's right half, the hole open behind the ship.
  f.runTo(scene, 33.0);
  const Vec3 cam = scene.getCamera()->position;
  EXPECT_FLOAT_EQ(cam.x, 600.0f);
  const Picture pushed = frameOf(scene);
  std::vector<EffectBlackHole*> holes = childrenOf<EffectBlackHole>(*scene.layer);
  ASSERT_EQ(holes.size(), 1u);
  // A dark eye in a swirl of matter: it shows in its ring.
  EXPECT_GE(shownBy(scene, pushed, *holes[0], holes[0]->centre, 80), 1500) << "the black hole";
  EXPECT_GE(shownBy(scene, pushed, *scene.ship, scene.ship->position, 12), 100) << "the ship before it";
  EXPECT_GE(shownBy(scene, pushed, *scene.bigBeam, {scene.pan->position.x - 200.0f, 70.0f, 0.0f}, 4), 40)
      << "the big beam still on the pan";

  // At the hole's dark eye the ship still shows: the hole is drawn behind it.
  f.runTo(scene, 34.0);
  EXPECT_LT(scene.ship->position.x, holes[0]->centre.x);
  EXPECT_GT(scene.ship->position.x, holes[0]->centre.x - 30.0f);
  EXPECT_GE(shownBy(scene, frameOf(scene), *scene.ship, scene.ship->position, 12), 100)
      << "the ship over the eye";
}
