// The laser's look: its beam, flares and fade, for the ship's laser and the bugle's green one, and
// where the beam is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectLaser.h"
#include "game/weapons/EffectLaserGreen.h"
#include "support/EffectBench.h"

using plat::math::Vec3;

namespace {

Quad* frame(const char* texture, int i) {
  return static_cast<Quad*>(kiv->pResourceManager->get<Texture>(texture)->getSkin(i));
}

}  // namespace

TEST(EffectLaser, TheBeamIsAsLongAsTheShotAsHighAsItsLevelsFrameAndStartsAtItsPosition) {
  EffectBench bench;
  const struct {
    bool green;
    int level;
    const char* texture;
    const char* flare;
    float width;
  } cases[] = {{false, 0, "laser", "flareSmall:2", 0.5f},
               {false, 3, "laser", "flareSmall:2", 2.0f},
               {true, 0, "laserGreen", "flareSmall:0", 0.5f}};
  for (const auto& c : cases) {
    EffectLaser* laser = c.green ? new EffectLaserGreen(-50.0f, 20.0f, 0.0f, 300.0f, kPi / 2, c.level)
                                 : new EffectLaser(-50.0f, 20.0f, 0.0f, 300.0f, kPi / 2, c.level);
    bench.add(laser);
    EXPECT_FLOAT_EQ(laser->width, c.width);
    Quad* beam = laser->beam();
    EXPECT_EQ(beam->getTexture(), frame(c.texture, c.level)->getTexture());
    EXPECT_FLOAT_EQ(beam->width, 300.0f);
    EXPECT_FLOAT_EQ(beam->height, frame(c.texture, c.level)->height);
    EXPECT_FLOAT_EQ(laser->rotation.z, kPi / 2);
    // The frame's own rows, top to bottom, across the beam.
    const PixelRect& rows = frame(c.texture, c.level)->getRectCoords();
    auto texels = static_cast<float>(beam->getTexture()->height);
    EXPECT_NEAR(beam->vertexBuffer.vertices[0].v, static_cast<float>(rows.top) / texels, 1e-6f);
    EXPECT_NEAR(beam->vertexBuffer.vertices[2].v, static_cast<float>(rows.bottom) / texels, 1e-6f);
    // The beam's far corner, through its world matrix: 300 up from the start.
    Vec3 end = transformCoord(Vec3{beam->width / 2.0f, 0.0f, 0.0f}, laser->world);
    Vec3 start = transformCoord(Vec3{-beam->width / 2.0f, 0.0f, 0.0f}, laser->world);
    EXPECT_NEAR(start.x, -50.0f, 1e-3f);
    EXPECT_NEAR(start.y, 20.0f, 1e-3f);
    EXPECT_NEAR(end.x, -50.0f, 1e-3f);
    EXPECT_NEAR(end.y, 320.0f, 1e-3f);
    EXPECT_EQ(laser->startFlare->skin, kiv->pResourceManager->get<Skin>(c.flare));
    EXPECT_EQ(laser->startFlare->position, (Vec3{-50.0f, 20.0f, 0.0f}));
    EXPECT_NEAR(laser->endFlare->position.x, -50.0f, 1e-3f);
    EXPECT_NEAR(laser->endFlare->position.y, 320.0f, 1e-3f);
  }
}

// Level 0: the start flare from 1.3 and the end flare from 1.0 times the flicker, both gone and
// the beam clear at 0.2 s.
TEST(EffectLaser, FlaresShrinkAndTheBeamFadesOutInAFifthOfASecond) {
  EffectBench bench;
  auto* laser = bench.add(new EffectLaser(0.0f, 0.0f, 0.0f, 200.0f, 0.0f, 0));
  float u = laser->beam()->vertexBuffer.vertices[0].u;
  const struct {
    double t;
    uint32_t alpha;
  } steps[] = {{0.0, 255}, {0.0625, 230}, {0.125, 155}, {0.1875, 30}};
  for (const auto& s : steps) {
    bench.tick(0.0625);
    ASSERT_TRUE(bench.holds(laser)) << s.t;
    EXPECT_EQ(laser->colour >> 24, s.alpha) << s.t;
    auto fading = static_cast<float>(1.0 - s.t / 0.2);
    EXPECT_GE(laser->startFlare->scale.x, 0.75f * 1.3f * fading - 1e-5f) << s.t;
    EXPECT_LT(laser->startFlare->scale.x, 1.25f * 1.3f * fading + 1e-5f) << s.t;
    EXPECT_GE(laser->endFlare->scale.x, 0.75f * fading - 1e-5f) << s.t;
    EXPECT_LT(laser->endFlare->scale.x, 1.25f * fading + 1e-5f) << s.t;
    u -= 0.5f * 0.0625f / 2.0f;
    EXPECT_NEAR(laser->beam()->vertexBuffer.vertices[0].u, u, 1e-6f) << "the texture crawls along the beam";
  }
  bench.tick(0.0625);
  EXPECT_FALSE(bench.holds(laser)) << "transparent at 0.2 s, and gone";
}

// A beam across the field from (-100, -50) to the right over black: lit along its line, dark
// beside it, before its start and past its end flare.
TEST(EffectLaser, TheBeamIsDrawnAlongItsLine) {
  EffectBench bench;
  bench.add(new EffectLaser(-100.0f, -50.0f, 0.0f, 200.0f, 0.0f, 3));
  Picture p = bench.draw();
  for (float x : {-60.0f, 0.0f, 60.0f})
    EXPECT_FALSE(sameColour(p.at(column(x), row(-50.0f)), EffectBench::kBlack, 8)) << "on the beam at " << x;
  for (float x : {-60.0f, 0.0f, 60.0f}) {
    EXPECT_PIXEL(p, column(x), row(-20.0f), EffectBench::kBlack);
    EXPECT_PIXEL(p, column(x), row(-80.0f), EffectBench::kBlack);
  }
  EXPECT_PIXEL(p, column(-160.0f), row(-50.0f), EffectBench::kBlack);
  EXPECT_PIXEL(p, column(160.0f), row(-50.0f), EffectBench::kBlack);
}
