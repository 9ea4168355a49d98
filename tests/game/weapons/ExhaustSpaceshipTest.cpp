/*
 * Drives a lone ship's exhaust by hand and compares its flame and puffs with values worked out
 * from thrust, time and each puff's own progress. The Flame helper starts the engine, loads the
 * game data, seeds the random numbers and keeps a running clock, so a test only sets the thrust or
 * detail level and lets time pass. Thrust shapes the flame at once, whereas a puff takes its
 * course when it respawns, which is why tests run a full second after a change before they look at
 * the puffs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/ExhaustSpaceship.h"
#include "platform/Sys.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

namespace {

// A ship's exhaust at (30, -40), made at a detail level and ticked alone.
struct Flame {
  // The seed and the detail level are set before the exhaust is made, so its random draws repeat
  // from run to run. The engine member is declared first and therefore outlives the exhaust.
  explicit Flame(int detail) {
    loadGameData();
    SavedSettings::running->detailLevel = detail;
    plat::sys::crtSrand(7);
    exhaust = std::make_unique<ExhaustSpaceship>();
    exhaust->setPosition(30.0f, -40.0f, 0.0f);
  }

  void run(double seconds, double dt = 0.01) {
    // Steps of 0.01 add up inexactly; without the small margin a sum just short of the end would
    // run one tick too many.
    for (double t = 0.0; t < seconds - 1e-9; t += dt) {
      time += dt;
      exhaust->tick(time, dt);
    }
  }
  int shown() const {
    int n = 0;
    for (const auto& p : exhaust->puffs) n += p.active ? 1 : 0;
    return n;
  }
  // Hidden puffs are included and the order is fixed, so two snapshots can be compared element by
  // element.
  std::vector<plat::math::Vec3> puffPositions() const {
    std::vector<plat::math::Vec3> at;
    for (const auto& p : exhaust->puffs) at.push_back(p.sprite.position);
    return at;
  }

  TestEngine engine;
  std::unique_ptr<ExhaustSpaceship> exhaust;
  double time = 0.0;
};

}  // namespace

TEST(ExhaustSpaceship, ThrustLengthensTheFlameOnlyAboveFullIntensityAndTheFlickerIsCappedAtAQuarter) {
  Flame f(1);
  ExhaustSpaceship& e = *f.exhaust;
  const float h = e.skin->height;
  ASSERT_GT(h, 0.0f);
  struct Case {
    float length, intensity, flame, travel;
  };
  // The flame is length * max(intensity, 1) and the travel 60 * intensity, whatever the length: 24
  // at 1.5 gives 36 and 90, while 16 at 0.5 keeps its 16 but travels only 30.
  const Case cases[] = {
      {16, 1, 16, 60}, {16, 2, 32, 120}, {16, 0.5f, 16, 30}, {16, 8, 128, 480}, {24, 1.5f, 36, 90}};
  for (const Case& c : cases) {
    e.setThrust(c.length, c.intensity);
    EXPECT_FLOAT_EQ(e.flameLength, c.flame) << c.intensity;
    EXPECT_FLOAT_EQ(e.puffTravel, c.travel) << c.intensity;
    EXPECT_FLOAT_EQ(e.baseScaleX, c.intensity) << c.intensity;
    EXPECT_FLOAT_EQ(e.baseScaleY, c.flame / h) << c.intensity;
  }

  // At the flicker's peak the flame is wider and shorter, by an eighth of the intensity, at most a
  // quarter.
  const double peak = kPi / 128.0;  // sin(64 t) = 1
  for (float intensity : {0.5f, 1.0f, 2.0f, 4.0f}) {
    e.setThrust(16, intensity);
    // The flicker follows the absolute time, so a zero step reaches its peak without ageing the
    // puffs.
    e.tick(peak, 0.0);
    // At intensity 4 an eighth would be 0.5, so the cap makes it 0.25: the width becomes 1.25 * 4
    // = 5, and the height is divided by only 1.0625.
    float d = std::min(intensity * 0.125f, 0.25f);
    EXPECT_NEAR(e.scale.x, (1 + d) * intensity, 1e-4) << intensity;
    EXPECT_NEAR(e.scale.y, e.baseScaleY / (1 + d * 0.25f), 1e-4) << intensity;
  }
}

TEST(ExhaustSpaceship, PuffsStreamDownTheFlameFromAcrossItsRootBiggestAndBrightestInTheMiddle) {
  Flame f(1);
  ExhaustSpaceship& e = *f.exhaust;
  e.setThrust(16.0f, 2.0f);  // a flame 32 long, puffs travelling 120
  f.run(1.0);
  ASSERT_EQ(f.shown(), ExhaustSpaceship::PUFF_COUNT) << "every puff has respawned once within 1/1.3 s";
  for (const auto& p : e.puffs) {
    // Size and alpha both derive from this one offset: at c = 0.5 the scale is 0.854 and the alpha
    // 96, at the edge 0.5 and 32.
    float c = (p.start.x - 30.0f) / 16.0f;  // the draw that placed it, from its offset
    EXPECT_LE(std::fabs(c), 1.0f);
    EXPECT_NEAR(p.start.y, -40.0f, 1e-4) << "across the root of the flame";
    EXPECT_NEAR(p.end.x, p.start.x, 1e-4);
    EXPECT_NEAR(p.end.y, p.start.y - 120.0f, 1e-4) << "the way the flame points";
    EXPECT_NEAR(p.sprite.scale.x, (std::cos(c * kPi / 2) + 1) * 0.5f, 1e-4);
    // The offset is recovered from a rounded position, so truncation may land one step away.
    EXPECT_NEAR(p.startAlpha, static_cast<int>(160.0f - std::fabs(c) * 128.0f), 1);
    // Eased out: fast at first.
    float eased = 1.0f - (1.0f - p.progress) * (1.0f - p.progress);
    // Half-way through its life a puff has gone three quarters of the way, 90 of 120 units, but
    // its alpha has only halved.
    EXPECT_NEAR(p.sprite.position.y, p.start.y - 120.0f * eased, 1e-3);
    EXPECT_EQ(p.sprite.colour >> 24, static_cast<uint32_t>(p.startAlpha * (1.0f - p.progress)));
  }

  // A turned exhaust sends them the way its flame points: behind a ship facing right, to the left.
  e.setRotation(0.0f, 0.0f, ExhaustSpaceship::rotationFor(0.0f));
  // Start and end are fixed at respawn, so the run must outlast a life of 1/1.3 s for the puffs to
  // take the new direction.
  f.run(1.0);
  for (const auto& p : e.puffs) {
    EXPECT_NEAR(p.end.x, p.start.x - 120.0f, 1e-3);
    EXPECT_NEAR(p.end.y, p.start.y, 1e-3);
  }
  EXPECT_FLOAT_EQ(ExhaustSpaceship::rotationFor(kPi / 2.0f), 0.0f) << "a ship facing up: unturned";
}

TEST(ExhaustSpaceship, AfterAResetThePuffsComeBackOneByOneWithinASecond) {
  Flame f(1);
  EXPECT_EQ(f.shown(), 0) << "a new exhaust shows only its flame";
  f.run(1.0);
  ASSERT_EQ(f.shown(), ExhaustSpaceship::PUFF_COUNT);
  f.exhaust->resetPuffs();
  EXPECT_EQ(f.shown(), 0);
  int before = 0;
  bool oneByOne = true;
  // 77 ticks of 0.01 s just exceed 1/1.3 = 0.769 s. The count may stand still between ticks but
  // must not fall, so a puff that has come back has to stay active.
  for (int i = 0; i < 77; ++i) {
    f.run(0.01);
    oneByOne = oneByOne && f.shown() >= before;
    before = f.shown();
  }
  EXPECT_TRUE(oneByOne);
  EXPECT_EQ(f.shown(), ExhaustSpaceship::PUFF_COUNT) << "all back after 0.77 s";
}

TEST(ExhaustSpaceship, AtTheLowestDetailTheFlameFlickersButNoPuffMovesOrAppears) {
  Flame f(0);
  std::vector<plat::math::Vec3> at = f.puffPositions();
  f.run(2.0);
  EXPECT_EQ(f.shown(), 0) << "none appears";
  EXPECT_EQ(f.puffPositions(), at) << "none moves";
  // The peak for intensity 1, which a new exhaust has before any setThrust.
  f.exhaust->tick(kPi / 128.0, 0.01);
  EXPECT_NEAR(f.exhaust->scale.x, 1.125f, 1e-4) << "the flame still flickers";

  // Puffs that showed when the setting dropped stay where they stopped, and are still drawn.
  SavedSettings::running->detailLevel = 1;
  // The first exhaust never showed a puff, so a new one is run at level 1 to have them in flight
  // when the level drops.
  f.exhaust = std::make_unique<ExhaustSpaceship>();
  f.run(1.0);
  SavedSettings::running->detailLevel = 0;
  at = f.puffPositions();
  f.run(1.0);
  EXPECT_EQ(f.shown(), ExhaustSpaceship::PUFF_COUNT);
  EXPECT_EQ(f.puffPositions(), at);
}

TEST(ExhaustSpaceship, EachOfFourColoursHasItsFlameAndAFifthIsFatal) {
  Flame f(1);
  for (int i = 0; i < 4; ++i) {
    f.exhaust->colorizeExhaust(i);
    EXPECT_EQ(f.exhaust->skin, kiv->pResourceManager->get<Skin>(Kiv::format("exhaustSpaceship:%d", i)));
  }
  std::string message = fatalMessage([&] { f.exhaust->colorizeExhaust(4); });
  // The message quotes the asserted condition as written, so rewording that condition in the
  // exhaust changes this expectation too.
  EXPECT_NE(message.find("Assertion failed."), std::string::npos) << message;
  EXPECT_NE(message.find("colorIndex<4"), std::string::npos) << message;
}
