// The two reports from the Zelm-Star's building site: the news and the warning.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneConstructionNews.h"
#include "game/cutscenes/CutsceneConstructionWarning.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropZelmStar.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace {

// One row for each report, so both scenes go through the same checks. The stage picks the star's
// scaffolding, and in both rows the end comes two seconds after the close.
struct Report {
  const char* name;
  int stage;
  std::vector<SpokenCue> said;
  double close, end;
};

// Built on the first call and handed out by reference, so the rows are neither built before main
// nor copied.
const std::vector<Report>& reports() {
  static const std::vector<Report> all = {
      {"CutsceneConstructionNews",
       1,
       {{2, 1, 0}, {6, 1, 0}, {20, 2, 0}, {20, 1, 0}, {25, 2, 0}, {25, 1, 0}, {30, 1, 0}, {34, 1, 0}},
       39,
       41},
      {"CutsceneConstructionWarning",
       2,
       {{2, 1, 0},
        {6, 1, 0},
        {20, 1, 0},
        {24, 1, 0},
        {28, 2, 0},
        {28, 1, 0},
        {33, 2, 0},
        {33, 1, 0},
        {38, 1, 0}},
       43,
       45},
  };
  return all;
}

}  // namespace

TEST(CutsceneConstructionSite, TheStarAtItsStageTheBobbingSignTheCameraTravelAndTheLinesOnCue) {
  CutsceneClock c;
  ContextManager stack;
  for (const Report& r : reports()) {
    SCOPED_TRACE(r.name);
    CutsceneRegistry::Factory make = CutsceneRegistry::find(r.name);
    ASSERT_NE(make, nullptr) << "registered by name";
    std::unique_ptr<ContextCutscene> made(make({}));
    // A cast to a reference throws if the registered scene is of another type, where a pointer
    // cast would give null.
    auto& scene = dynamic_cast<CutsceneConstructionSite&>(*made);
    EXPECT_EQ(scene.music, nullptr);
    EXPECT_FLOAT_EQ(scene.star->position.x, 1600.0f);
    EXPECT_FLOAT_EQ(scene.star->partOffset.target.x, -30.0f) << "sliding into place at once";
    EXPECT_FLOAT_EQ(scene.star->partOffset.target.y, 55.0f);
    EXPECT_FLOAT_EQ(scene.sign->scale.x, -1.0f);
    // Built only to compare with: the scene's star has to share its skin with a star made directly
    // at that stage.
    const PropZelmStar atStage(r.stage);
    EXPECT_EQ(scene.star->stage.skin, atStage.stage.skin) << "the stage's scaffolding";
    // This leaves the scene at its last cue, 34 or 38 s, so the position checks below read it
    // after the slide and the camera's travel are over.
    expectSpokenOnCue(c, scene, r.said, *scene.layer);
    EXPECT_FLOAT_EQ(scene.sign->position.x, 1440.0f);
    EXPECT_NEAR(scene.sign->position.y, -180.0f + 4.0f * std::cos(scene.time), 1e-3f) << "it bobs";
    EXPECT_NEAR(scene.getCamera()->position.x, 1600.0f, 1e-2f);
    EXPECT_NEAR(scene.star->partOffset.value.x, -30.0f, 1e-3f);

    // The stack is shared by both passes and the first one leaves the target at 1, so it has to be
    // cleared for the second.
    stack.pTransition->target = 0.0f;
    c.runTo(scene, r.close - CutsceneClock::STEP);
    EXPECT_EQ(stack.pTransition->target, 0.0f);
    c.runTo(scene, r.close);
    EXPECT_EQ(stack.pTransition->target, 1.0f);
    c.runTo(scene, r.end - CutsceneClock::STEP);
    EXPECT_FALSE(scene.bFinished);
    c.runTo(scene, r.end);
    EXPECT_TRUE(scene.bFinished);
  }
}
