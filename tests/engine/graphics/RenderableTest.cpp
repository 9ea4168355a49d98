/*
 * Checks how a Renderable turns its skin and transform settings into a world matrix, a bounding
 * circle, render states and finally pixels. The first tests read the computed fields and device
 * states directly; the last two draw whole frames through a Context and read the back buffer. The
 * tests reach the running engine through the global kiv, whose counters and current context they
 * read or change. A fatal error is tested by running the failing call inside fatalMessage and
 * searching the text it gives back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"

namespace gfx = plat::gfx;
using plat::math::Vec3;

namespace {

constexpr float kHalfPi = 1.5707963f;

class RenderableTest : public testing::Test {
 protected:
  // The members are built in the order of their declaration, so the engine is up before the quad
  // is made and outlives it. The expected radii and edges below rest on this 20 by 10 size.
  RenderableTest() : engine(kWindowedConfig) { skin.setSize(20, 10); }

  TestEngine engine;
  Quad skin;
};

}  // namespace

TEST_F(RenderableTest, TheBoundingCircleFollowsTheSkinItsOriginAndTheTransform) {
  Renderable r;
  r.setSkin(&skin);
  r.setPosition(100, 50, 0);
  EXPECT_FLOAT_EQ(r.boundsCentre.x, 100.0f);
  EXPECT_FLOAT_EQ(r.boundsCentre.y, 50.0f);
  // The radius is half the diagonal of the 20 by 10 skin: sqrt(10*10 + 5*5) = sqrt(125).
  EXPECT_NEAR(r.boundsRadius, std::sqrt(125.0f), 1e-4);

  skin.setAnchor(7);  // the top-left corner onto the position
  // The anchor belongs to the skin, so the renderable has to be told to recompute. With y pointing
  // up, a top-left corner at (100, 50) puts the centre 10 to the right and 5 down, at (110, 45).
  r.updateXform();
  EXPECT_FLOAT_EQ(r.boundsCentre.x, 110.0f);
  EXPECT_FLOAT_EQ(r.boundsCentre.y, 45.0f);
  skin.setAnchor(5);

  r.setPosition(0, 0, 0);
  r.setRotation(0, 0, kHalfPi);
  // A positive quarter turn carries the x axis onto the y axis, which is counterclockwise with y
  // up.
  Vec3 turned = plat::math::transformCoord({1, 0, 0}, r.world);
  EXPECT_NEAR(turned.x, 0.0f, 1e-6);
  EXPECT_NEAR(turned.y, 1.0f, 1e-6);

  // Scale, rotation, post-scale, then position; pre and post matrices on either side.
  r.setRotation(0, 0, 0);
  r.setScale(2, 1, 1);
  r.setPostScale(1, 3, 1);
  r.setPosition(5, 0, 0);
  r.setPostXform(plat::math::translation(0, 7, 0));
  // The point (1, 1) becomes (2, 1) by the scale, (2, 3) by the post-scale, (7, 3) by the position
  // and (7, 10) by the post matrix. Another order, such as moving before scaling, would give other
  // numbers.
  Vec3 p = plat::math::transformCoord({1, 1, 0}, r.world);
  EXPECT_FLOAT_EQ(p.x, 7.0f);
  EXPECT_FLOAT_EQ(p.y, 10.0f);
}

TEST_F(RenderableTest, PointsCollisionsAndTheInverseTransform) {
  Renderable a, b;
  // The circles are set by hand, without a skin, so the limit is just the sum of the radii, 10 + 5
  // = 15.
  a.boundsRadius = 10;
  b.boundsRadius = 5;
  b.boundsCentre = {15, 0, 0};
  int tests = kiv->collisionTests;
  EXPECT_TRUE(a.collide(&b));  // touching counts
  b.boundsCentre = {15.001f, 0, 0};
  EXPECT_FALSE(a.collide(&b));
  // The scale doubles b's radius to 10, so the limit grows to 20 and the distance of 15.001
  // touches again.
  b.radiusScale = 2;
  EXPECT_TRUE(a.collide(&b));
  EXPECT_EQ(kiv->collisionTests, tests + 3);
  EXPECT_FALSE(a.isPointInsideBounds({10, 0, 0}));  // exactly on the circle is outside
  EXPECT_TRUE(a.isPointInsideBounds({9.99f, 0, 0}));

  Renderable r;
  r.setSkin(&skin);
  r.setPosition(50, 0, 0);
  // The inverse matrix is optional: world2local insists on the flag and ends in a fatal error
  // without it.
  EXPECT_NE(fatalMessage([&] {
              r.world2local({50, 0, 0});
            }).find("Statement: bHasInvXform"),
            std::string::npos);
  r.bHasInvXform = true;
  // Changing the rotation after the flag is set recomputes the transform, this time with its
  // inverse. The world point (50, 9) lies 9 above the position, and undoing the quarter turn gives
  // the local point (9, 0).
  r.setRotation(0, 0, kHalfPi);
  Vec3 local = r.world2local({50, 9, 0});
  EXPECT_NEAR(local.x, 9.0f, 1e-4);
  EXPECT_NEAR(local.y, 0.0f, 1e-4);
  // In the skin's own space this is (11, 0), past the half width of 10, while 9 is within it.
  // Without the turn both points would miss, as the half height is 5.
  EXPECT_FALSE(r.isPointInside({50, 11, 0}));  // the skin's long side now runs up
  EXPECT_TRUE(r.isPointInside({50, 9, 0}));
  // A scale of zero flattens the matrix, which then has no inverse. The error comes out of the
  // setter itself, because it recalculates the transform at once.
  EXPECT_NE(fatalMessage([&] { r.setScale(0, 1, 1); })
                .find("Error: Matrix inversion failed.\n Function: "
                      "Renderable::calcXform()\n File: engine\\Renderable"),
            std::string::npos);
  // A renderable that skips the visibility test may not be asked about its bounding circle.
  r.bSkipVisibility = true;
  EXPECT_NE(fatalMessage([&] {
              r.isPointInsideBounds({0, 0, 0});
            }).find("Statement: !bSkipVisibility"),
            std::string::npos);
}

TEST_F(RenderableTest, TheColourChoosesTheStageOperations) {
  struct Case {
    uint32_t colour, colourOp, alphaOp;
  };
  // Colour and alpha are decided separately: a part that is all ones would multiply by one, so the
  // texture's value is selected as it is, and any other value needs the modulation. 0xFFFFFFFE is
  // one step of blue away from white and already modulates the colour, but not the alpha.
  const Case cases[] = {
      {0xFFFFFFFF, gfx::top::SelectArg1, gfx::top::SelectArg1},
      {0x80FFFFFF, gfx::top::SelectArg1, gfx::top::Modulate},
      {0xFFFFFFFE, gfx::top::Modulate, gfx::top::SelectArg1},
      {0x00000000, gfx::top::Modulate, gfx::top::Modulate},
  };
  gfx::Device* d = kiv->pKivGraphics->dxDevice.get();
  for (const Case& c : cases) {
    Renderable r;
    r.colour = c.colour;
    r.applyRenderStates();
    uint32_t colourOp = 0, alphaOp = 0;
    d->getTextureStageState(0, gfx::StageState::ColorOp, &colourOp);
    d->getTextureStageState(0, gfx::StageState::AlphaOp, &alphaOp);
    EXPECT_EQ(colourOp, c.colourOp) << std::hex << c.colour;
    EXPECT_EQ(alphaOp, c.alphaOp) << std::hex << c.colour;
  }
  // The alpha-mask pass keeps its own stage.
  kiv->pKivGraphics->bAlphaMaskPass = true;
  kiv->pKivGraphics->setGlobalRenderState();
  Renderable r;
  r.colour = 0x80FFFFFF;
  // Outside the mask pass the white colour part would set SelectArg1 here, so finding SelectArg2
  // shows that applyRenderStates left the stage alone.
  r.applyRenderStates();
  uint32_t colourOp = 0;
  d->getTextureStageState(0, gfx::StageState::ColorOp, &colourOp);
  EXPECT_EQ(colourOp, gfx::top::SelectArg2);
}

TEST_F(RenderableTest, CullingKeepsWhatReachesTheViewAndCountsWhatIsDrawn) {
  Context scene;
  kiv->pCurrentContext = &scene;
  Renderable r;
  r.setSkin(&skin);  // radius sqrt(125), about 11.18
  struct Case {
    float x, y;
    bool visible;
  };
  // The view reaches 400 to each side and 300 up and down, and the circle adds 11.18. The limits
  // are therefore 411.18 and 311.18, and the cases stand just inside and just outside them.
  const Case cases[] = {
      {0, 0, true},        {411.1f, 0, true}, {411.3f, 0, false}, {-411.1f, 0, true},
      {-411.3f, 0, false}, {0, 311.1f, true}, {0, 311.3f, false}, {0, -311.3f, false},
  };
  for (const Case& c : cases) {
    r.setPosition(c.x, c.y, 0);
    r.updateVisibility();
    EXPECT_EQ(r.bVisible, c.visible) << c.x << ", " << c.y;
  }
  // Twice as far away the view is twice as wide.
  r.setPosition(811.0f, 0, 400);
  r.updateVisibility();
  EXPECT_TRUE(r.bVisible);
  r.bSkipVisibility = true;
  r.setPosition(5000, 0, 0);
  r.updateVisibility();
  EXPECT_TRUE(r.bVisible);
  kiv->pCurrentContext = nullptr;

  r.bSkipVisibility = false;
  // The counters run on through the engine's life, so only their increase is compared.
  int considered = kiv->renderablesRendered, drawn = kiv->renderablesVisible;
  scene.renderFrame();  // nothing in it yet
  r.render();           // outside the current (no) context's view: always drawn
  // A renderable with bNoRender set raises neither counter, so the three calls together add one to
  // each.
  r.bNoRender = true;
  r.render();
  EXPECT_EQ(kiv->renderablesRendered, considered + 1);
  EXPECT_EQ(kiv->renderablesVisible, drawn + 1);
}

TEST_F(RenderableTest, ARotatedQuadIsDrawnTurnedAboutItsOrigin) {
  auto sheet = loadTexture("bar.tga", 64, 16, [](int x, int) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; });
  Context scene;
  // The unturned bar covers 64 by 16 pixels around the centre, red on the left and blue on the
  // right. Turned, it covers 16 by 64, so the pixels below probe both halves close to their
  // corners and then just outside.
  Renderable* r = addSprite(scene, sheet->getSkin(0), 0, 0);
  r->setAngle(kHalfPi);  // the bar's right half, blue, now points up
  drawFrame(scene, 0xFF000000);
  Picture p = readBackBuffer();
  EXPECT_PIXEL(p, column(0), row(20), 0xFF0000FFu);
  EXPECT_PIXEL(p, column(-8), row(31), 0xFF0000FFu);
  EXPECT_PIXEL(p, column(0), row(-20), 0xFFFF0000u);
  EXPECT_PIXEL(p, column(7), row(-31), 0xFFFF0000u);
  EXPECT_PIXEL(p, column(9), row(0), 0xFF000000u);  // no longer 64 wide
  EXPECT_PIXEL(p, column(0), row(33), 0xFF000000u);
}

// The device leaves out of a draw the states that cannot change its pixels: the filtering of
// texels met one for one, the blending and the alpha test of an opaque draw, an alpha test that
// rejects nothing blending would not leave unchanged. Every pixel is the same as with every state
// kept, on each device; the sprites go over a pattern, so that blending shows.
TEST_F(RenderableTest, SpritesDrawTheSamePixelsWithTheStatesThatCannotChangeThemLeftOut) {
  // A fixed hash of the coordinates gives neighbouring texels unrelated values, yet the same ones
  // on every run. The shift leaves 24 bits, so the top byte is free for an alpha to be combined
  // in.
  auto noise = [](int x, int y) {
    uint32_t h = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) * 2654435761u;
    return h >> 8;
  };
  auto pattern = loadTexture("pattern.tga", 64, 64, [&](int x, int y) { return 0xFF000000u | noise(x, y); });
  auto opaque = loadTexture("opaque.tga", 32, 32, [&](int x, int y) { return 0xFF000000u | noise(y, x); });
  auto translucent = loadTexture("translucent.tga", 32, 32,
                                 [&](int x, int y) { return noise(y, x + 1) << 24 | noise(x + 7, y); });
  // Blocks of 4 by 4 texels alternate between fully opaque and fully transparent. The transparent
  // ones still carry colours, which would show if their alpha were ignored.
  auto cutOut = loadTexture("cutout.tga", 32, 32, [&](int x, int y) {
    return ((x / 4 + y / 4) % 2 != 0 ? 0xFF000000u : 0u) | (noise(x, y + 3) & 0xFFFFFF);
  });
  struct Case {
    const char* what;
    Texture* texture;
    float x, y, scale, angle;
    uint32_t colour, alphaRef;
  };
  const Case cases[] = {
      {"opaque, texel for pixel", opaque.get(), 0, 0, 1, 0, 0xFFFFFFFF, 1},
      {"translucent, texel for pixel", translucent.get(), 0, 0, 1, 0, 0xFFFFFFFF, 1},
      {"cut out, texel for pixel", cutOut.get(), 0, 0, 1, 0, 0xFFFFFFFF, 1},
      {"translucent, half a pixel off", translucent.get(), 0.5f, 0, 1, 0, 0xFFFFFFFF, 1},
      {"translucent, a quarter and three quarters off", translucent.get(), 0.25f, 0.75f, 1, 0, 0xFFFFFFFF, 1},
      {"opaque under a translucent colour", opaque.get(), 0, 0, 1, 0, 0x80FFFFFF, 1},
      {"opaque under a colour", opaque.get(), 0, 0, 1, 0, 0xFFFF8040, 1},
      {"translucent, scaled", translucent.get(), 0, 0, 1.5f, 0, 0xFFFFFFFF, 1},
      {"opaque, scaled down", opaque.get(), 0, 0, 0.75f, 0, 0xFFFFFFFF, 1},
      {"translucent, turned", translucent.get(), 0, 0, 1, 0.3f, 0xFFFFFFFF, 1},
      {"opaque, mirrored", opaque.get(), 0, 0, -1, 0, 0xFFFFFFFF, 1},
      {"translucent under an alpha test at half", translucent.get(), 0, 0, 1, 0, 0xFFFFFFFF, 128},
      {"cut out under an alpha test at half", cutOut.get(), 0.5f, 0, 1, 0, 0xC0FFFFFF, 128},
  };
  gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  for (const Case& c : cases) {
    Picture pictures[2];
    for (bool reduced : {true, false}) {
      // The same scene is drawn once with the states left out and once with all of them, giving
      // pictures 0 and 1.
      plat::gfx::test::setStatesReduced(reduced);
      Context scene;
      addSprite(scene, pattern->getSkin(0), 0, 0);
      Renderable* sprite = addSprite(scene, c.texture->getSkin(0), c.x, c.y, c.colour);
      // Only x takes the sign of the scale, so -1 mirrors the sprite left to right without turning
      // it upside down.
      sprite->setScale(c.scale, std::fabs(c.scale), 1);
      sprite->setAngle(c.angle);
      device->setRenderState(gfx::RenderState::AlphaRef, c.alphaRef);
      drawFrame(scene, 0xFF204060);
      // The reference value stays on the device after the scene is gone, so it goes back to 1
      // before the next draw.
      device->setRenderState(gfx::RenderState::AlphaRef, 1);
      pictures[reduced ? 0 : 1] = readBackBuffer();
      scene.deleteChildren();
    }
    // The switch is not part of the scene or the sprite, so it is left on again for whatever runs
    // next.
    plat::gfx::test::setStatesReduced(true);
    size_t differing = 0, first = 0;
    // The count goes up only on a mismatch, and first keeps the index of the earliest one. Rows
    // are 800 pixels long, so index 1605 would be reported as (5, 2).
    for (size_t i = 0; i < pictures[0].pixels.size(); ++i)
      if (pictures[0].pixels[i] != pictures[1].pixels[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << c.what << ": first at (" << first % 800 << ", " << first / 800 << "), "
                             << Colour{pictures[0].pixels[first]} << " against "
                             << Colour{pictures[1].pixels[first]};
  }
}
