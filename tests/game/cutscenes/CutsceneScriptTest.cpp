#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Renderable.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneScript.h"
#include "support/TestEngine.h"

namespace {

// Ticks from 0 by the steps given; the script runs after each step as a scene runs it.
void play(CutsceneScript& script, const std::vector<double>& steps) {
  double t = 0.0;
  for (double dt : steps) {
    t += dt;
    script.run(t, dt);
  }
}

}  // namespace

TEST(CutsceneScript, EventsFireOnceWhenTheClockPassesThemInScriptOrderHoweverLargeTheStep) {
  struct Case {
    const char* what;
    std::vector<double> steps;
    std::string fired;
  };
  const Case cases[] = {
      {"a step over both events runs both in one tick, in the script's order", {2.0}, "[ba]"},
      {"a tick that lands exactly on an event runs it once", {1.0, 0.25, 0.25, 0.25}, "[a][][b][]"},
      {"small steps run each event in its own tick", {0.9, 0.2, 0.2, 0.2, 0.2}, "[][a][][b][]"},
      {"nothing before the first event", {0.5, 0.4999}, "[][]"},
      {"a step from far before to far after still runs each event once", {0.1, 100.0, 1.0}, "[][ba][]"},
  };
  for (const Case& c : cases) {
    std::string fired;
    CutsceneScript script;
    // Listed against their times: the script's order decides, not the time.
    script.at(1.5, [&] { fired += 'b'; }).at(1.0, [&] { fired += 'a'; });
    script.everyTick([&](double, double) { fired += ']'; });
    CutsceneScript opener;
    opener.everyTick([&](double, double) { fired += '['; });
    double t = 0.0;
    for (double dt : c.steps) {
      t += dt;
      opener.run(t, dt);
      script.run(t, dt);
    }
    EXPECT_EQ(fired, c.fired) << c.what;
  }
  // An event at 0 is before the first tick's step: openings go in the scene's constructor.
  EXPECT_FALSE(CutsceneScript::fires(0.0, 0.0, 0.01));
  EXPECT_TRUE(CutsceneScript::fires(0.01, 0.0, 0.01));
}

// The clock is a sum of steps, so t - dt is not always the clock of the tick before: at these steps
// it would miss the event or run it twice. Each event runs exactly once.
TEST(CutsceneScript, AnEventRunsOnceWhateverTheSumOfTheStepsRoundsTo) {
  const struct {
    double step, at;
  } cases[] = {{1.0 / 60.0, 0.25}, {1.0 / 30.0, 0.5}, {0.01, 0.02}, {0.02, 0.04}};
  for (const auto& c : cases) {
    int runs = 0;
    CutsceneScript script;
    script.at(c.at, [&] { ++runs; });
    double t = 0.0;
    while (t < c.at + 1.0) {
      t += c.step;  // as a scene's clock moves
      script.run(t, c.step);
    }
    EXPECT_EQ(runs, 1) << "steps of " << c.step << ", an event at " << c.at;
  }
}

TEST(CutsceneScript, AnEventThatAddsAnEntryHasItTestedInTheSameTick) {
  std::string fired;
  CutsceneScript script;
  script.at(1.0, [&] {
    fired += 'a';
    for (int i = 0; i < 40; ++i) script.at(1.2, [&] { fired += 'b'; });
  });
  play(script, {0.5, 1.0, 1.0});
  EXPECT_EQ(fired, "a" + std::string(40, 'b'));
}

TEST(CutsceneScript, ASpanMovesItsPropButNeverOntoItsTargetUnlessItIncludesItsEnd) {
  TestEngine engine;
  Renderable prop, propWithEnd;
  CutsceneScript script;
  std::vector<double> progress;
  script.during(1.0, 2.0, ContextCutscene::glide(&prop, {0, 0, 0}, {100, 10, 0}, 0))
      .during(1.0, 2.0, [&](double p) { progress.push_back(p); })
      .through(1.0, 2.0, ContextCutscene::glide(&propWithEnd, {0, 0, 0}, {100, 10, 0}, 0));
  play(script, {0.75, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25});
  EXPECT_EQ(progress, (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
  EXPECT_FLOAT_EQ(prop.position.x, 75.0f) << "held where the last tick inside the span put it";
  EXPECT_FLOAT_EQ(prop.position.y, 7.5f);
  EXPECT_FLOAT_EQ(propWithEnd.position.x, 100.0f) << "the tick on its end puts it on the target";

  Renderable eased;
  CutsceneScript smooth;
  smooth.during(0.0, 4.0, ContextCutscene::glide(&eased, {0, 0, 0}, {0, 100, 0}));
  play(smooth, {1.0});
  EXPECT_NEAR(eased.position.y, 100.0f * (1.0f - std::cos(0.25f * 3.14159265f)) / 2.0f, 1e-3f)
      << "easing 5 unless the scene asks for another";
}
