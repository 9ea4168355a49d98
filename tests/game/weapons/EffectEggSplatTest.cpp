// An egg on the glass: the impact's burst and wobble, the squeak, the slide down the glass and
// its end once the white has left the view; larger splats sound lower.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossZelmB.h"
#include "game/weapons/EffectEggSplat.h"
#include "platform/Audio.h"
#include "platform/Sys.h"
#include "support/AudioEngine.h"
#include "support/ClientWorld.h"
#include "support/EffectBench.h"
#include "support/GameData.h"
#include "support/SoundCheck.h"

namespace {

// The ticks run as a screen runs them, with the view that decides what is visible.
struct InTheView {
  explicit InTheView(Context& scene) : saved(kiv->pCurrentContext) { kiv->pCurrentContext = &scene; }
  ~InTheView() { kiv->pCurrentContext = saved; }
  Context* saved;
};

constexpr double kTick = 1.0 / 64.0;

}  // namespace

TEST(EffectEggSplat, TheWhiteBurstsAndSettlesWhileTheYolkWobblesThenBothSlide) {
  EffectBench bench;
  auto* splat = bench.add(new EffectEggSplat(100.0f, 50.0f, 0.0f, 1.25f));
  EXPECT_EQ(splat->white.skin, kiv->pResourceManager->get<Skin>("splatWhite:0"));
  EXPECT_EQ(splat->inner.skin, kiv->pResourceManager->get<Skin>("splatZelm:0"));
  for (const Renderable* sprite : {&splat->white, &splat->inner})
    EXPECT_LE(std::fabs(sprite->rotation.z), 0.7854f) << "turned within 45 degrees";
  EXPECT_FLOAT_EQ(splat->scale.x, 1.25f);
  // Both sprites are drawn in the splat's frame: the white's centre is the splat's place.
  EXPECT_NEAR(splat->white.boundsCentre.x, 100.0f, 1e-3f);
  EXPECT_NEAR(splat->white.boundsCentre.y, 50.0f, 1e-3f);

  const struct {
    int ticks;
    float white, innerX, innerY;
  } impact[] = {{4, 0.8929068f, 1.1875f, 0.8421053f},
                {8, 1.1533802f, 1.0f, 1.0f},
                {15, 1.0680393f, 0.9940206f, 1.0060154f}};
  int done = 0;
  for (const auto& i : impact) {
    for (; done < i.ticks; ++done) bench.tick(kTick);
    EXPECT_NEAR(splat->white.scale.x, i.white, 1e-4f) << i.ticks;
    EXPECT_NEAR(splat->white.scale.y, i.white, 1e-4f) << i.ticks;
    EXPECT_NEAR(splat->inner.scale.x, i.innerX, 1e-4f) << i.ticks;
    EXPECT_NEAR(splat->inner.scale.y, i.innerY, 1e-4f) << i.ticks;
    EXPECT_FLOAT_EQ(splat->position.y, 50.0f) << "still while it bursts";
  }
  // At a quarter second: settled about 1, the yolk round, and the slide starts.
  bench.tick(kTick);
  EXPECT_NEAR(splat->white.scale.x, 1.0f, 0.07f);
  EXPECT_NEAR(splat->inner.scale.x, 1.0f, 0.01f);
  EXPECT_NEAR(splat->inner.scale.y, 1.0f, 0.01f);
  EXPECT_EQ(splat->white.postScale, (plat::math::Vec3{1.0f, 1.0f, 1.0f}));

  // 4.75 s into the slide the white is stretched to twice its height and the yolk is 150 up the
  // splat's frame; the splat has slid down at 150 per second squared.
  while (bench.time < 5.0 - 1e-9) bench.tick(kTick);
  ASSERT_TRUE(bench.holds(splat)) << "nothing decides what is visible here";
  EXPECT_NEAR(splat->white.postScale.x, 0.8f, 1e-4f);
  EXPECT_NEAR(splat->white.postScale.y, 2.0f, 1e-4f);
  EXPECT_NEAR(splat->inner.position.y, 150.0f, 1e-2f);
  EXPECT_NEAR(splat->position.y, 50.0f - 75.0f * 4.75f * 4.75f, 0.01f * 75.0f * 4.75f * 4.75f);
  EXPECT_EQ(splat->position.x, 100.0f);
}

TEST(EffectEggSplat, ItSqueaksOnceAtHalfASecondAndGoesWhenTheWhiteLeavesTheView) {
  EffectBench bench;
  auto* squeak = kiv->pResourceManager->get<Sound>("glassSqueak");
  auto* splat = bench.add(new EffectEggSplat(0.0f, 0.0f, 0.0f, 1.0f));
  InTheView view(bench.scene);
  int squeaks = 0;
  double squeakedAt = 0.0, lastTop = 0.0;
  while (bench.holds(splat) && bench.time < 10.0) {
    lastTop = splat->white.boundsCentre.y + splat->white.boundsRadius;
    squeak->lastPlayTime = -1.0;
    bench.tick(kTick);
    if (squeak->lastPlayTime != -1.0) {
      ++squeaks;
      squeakedAt = bench.time;
    }
  }
  EXPECT_EQ(squeaks, 1);
  EXPECT_DOUBLE_EQ(squeakedAt, 0.5) << "in the tick that passes half a second";
  EXPECT_FALSE(bench.holds(splat));
  EXPECT_GT(bench.time, 2.0) << "it slid a while";
  EXPECT_GE(lastTop, -300.0) << "in view until the tick that took it out";
}

TEST(EffectEggSplat, LargerSplatsSoundLower) {
  const struct {
    float size, lowest;
  } sizes[] = {{0.25f, 0.0f}, {0.5f, 0.0f}, {1.0f, -0.25f}, {1.25f, -0.375f}, {1.5f, -0.5f}, {3.0f, -0.5f}};
  for (const auto& s : sizes) EXPECT_FLOAT_EQ(EffectEggSplat::pitchFor(s.size), s.lowest) << s.size;

  // The intro's splat of 1.25 heard: the file at a factor of 0.625 + r / 32768 x 0.25, r the
  // generator's third number after the two turns.
  AudioEngine engine;
  loadGameData();
  Decoded decoded = decodeOgg("sfx/(eggsplat,dopplered).ogg");
  ASSERT_EQ(decoded.rate, 22050);
  ASSERT_EQ(decoded.channels, 1);
  plat::sys::crtSrand(5);
  plat::sys::crtRand();
  plat::sys::crtRand();
  int r = plat::sys::crtRand();
  double factor = 0.625 + r / 32768.0 * 0.25;
  ASSERT_GE(factor, 0.625);
  ASSERT_LT(factor, 0.875);
  plat::sys::crtSrand(5);
  EffectEggSplat splat(0.0f, 0.0f, 0.0f, 1.25f);
  std::vector<float> mix = plat::audio::test::advance(2000);
  auto differenceAt = [&](double f) {
    double step = static_cast<int>(f * 22050) / 22050.0, worst = 0.0;
    for (size_t i = 0; i < 2000; ++i) {
      double at = static_cast<double>(i) * step;
      auto k = static_cast<size_t>(at);
      double expected = decoded.samples[k] + (decoded.samples[k + 1] - decoded.samples[k]) * (at - k);
      worst = std::max(worst, std::fabs(mix[i * 2] - expected));
    }
    return worst;
  };
  EXPECT_LT(differenceAt(factor), 1e-4);
  EXPECT_GT(differenceAt(1.0), 1e-2) << "not at the file's own pitch";
}

// The mother hen's last death splats an egg of size 1 over the field, the final boss's core one of
// size 2, where each was on the client; a kill that only cracks the hen's shell splats nothing.
TEST(EffectEggSplat, TheMotherHensLastDeathAndTheFinalCoreSplatAnEggWhereTheyWere) {
  const struct {
    const char* what;
    std::function<Enemy*(ClientWorld&)> make;
    int kills;
    float size;
  } bosses[] = {
      {"the hen in her last shell",
       [](ClientWorld& w) -> Enemy* {
         auto* hen = w.spawn<BossMotherHen>([](BossMotherHen* b) { b->construct(); });
         OnRole on(*w.session.server);
         hen->setBossStage(BossMotherHen::LAST_STAGE - 1);
         return hen;
       },
       2, 1.0f},
      {"the final core",
       [](ClientWorld& w) -> Enemy* { return w.spawn<BossZelmB>([](BossZelmB* b) { b->construct(); }); }, 1,
       2.0f},
  };
  for (const auto& b : bosses) {
    ClientWorld world;
    Enemy* boss = b.make(world);
    // Into the view, where a splat shows: over the field its white would be gone at once.
    auto aboveTheView = [&] {
      Enemy* seen = world.onClient(boss);
      return seen == nullptr || seen->position.y > 200.0f;
    };
    world.run(0.2);
    for (int i = 0; i < 400 && aboveTheView(); ++i) world.run(0.05);
    std::vector<EffectEggSplat*> splats;
    plat::math::Vec3 at{};
    for (int kill = 0; kill < b.kills; ++kill) {
      Enemy* seen = world.onClient(boss);
      ASSERT_NE(seen, nullptr) << b.what;
      at = seen->position;
      world.kill(boss);
      world.run(0.05);
      splats = childrenOf<EffectEggSplat>(world.clientLayer(GameController::EFFECT_LAYER));
      if (kill + 1 < b.kills) {
        EXPECT_TRUE(splats.empty()) << b.what << ": a cracked shell";
      }
    }
    ASSERT_EQ(splats.size(), 1u) << b.what;
    EXPECT_FLOAT_EQ(splats[0]->scale.x, b.size) << b.what;
    EXPECT_FLOAT_EQ(splats[0]->scale.y, b.size) << b.what;
    EXPECT_NEAR(splats[0]->position.x, at.x, 8.0f) << b.what;
    EXPECT_NEAR(splats[0]->position.y, at.y, 8.0f) << b.what;
    EXPECT_TRUE(childrenOf<EffectEggSplat>(world.serverLayer(GameController::EFFECT_LAYER)).empty())
        << b.what << ": the server draws nothing";
  }
}
