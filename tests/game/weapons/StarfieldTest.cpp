#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"
#include "game/weapons/Starfield.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

namespace {

constexpr int kTileW = 64, kTileH = 32;

// Every texel tells where it stands in the tile: red 4 x its column, green 8 x its row from the
// top, blue 0x80 (so never black); the hyperspace tile is the same in grey.
uint32_t texel(int x, int y) {
  return 0xFF000080u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 8) << 8;
}

// The star tiles registered as the game registers them: skin 0 anchored at its bottom-left.
class StarfieldTest : public ::testing::Test {
 protected:
  StarfieldTest() {
    plain = loadTexture("stars.tga", kTileW, kTileH, texel, {{0, 0, kTileW, kTileH}});
    warp = loadTexture("warp.tga", kTileW, kTileH, [](int, int) { return 0xFF808080u; },
                       {{0, 0, kTileW, kTileH}});
    for (auto [name, texture] :
         {std::pair{"starfield:0", plain.get()}, std::pair{"starfieldHyperspace:0", warp.get()}}) {
      Skin* skin = texture->getSkin(0);
      skin->setAnchor(1);
      kiv->pResourceManager->addResource(name, skin, false);
    }
  }

  // The scene's frame over the background, the camera looking at (x, y).
  Picture draw(float x, float y, uint32_t background = 0xFF000000) {
    scene.pCamera->position.x = scene.pCamera->target.x = x;
    scene.pCamera->position.y = scene.pCamera->target.y = y;
    scene.pCamera->tick(0.0, 0.0);
    kiv->renderablesRendered = 0;
    drawFrame(scene, background);
    return readBackBuffer();
  }

  TestEngine engine{"[KivGraphics]\r\nbFullScreen=No\r\nbBilinearFilter=No\r\n"};
  std::unique_ptr<Texture> plain, warp;
  Context scene;
};

// The texel that the tiling puts at the logical point (x, y): tiles start at multiples of their
// size, since the first one lies at or before the view's left and bottom edges.
uint32_t expectedAt(float x, float y) {
  auto wrap = [](float v, int size) { return ((static_cast<int>(std::floor(v)) % size) + size) % size; };
  return texel(wrap(x, kTileW), kTileH - 1 - wrap(y, kTileH));
}

}  // namespace

// The field is filled edge to edge, each pixel showing the texel of the tile that stands there,
// wherever the camera looks (left and bottom edges negative, positive or on a tile's edge).
TEST_F(StarfieldTest, TilesFillTheViewEachTexelWhereItsTileStands) {
  scene.addLast(new Starfield(false));
  struct Case {
    float x, y;
    int tiles;  // columns x rows drawn
  };
  // From the left edge -400 the first column is at -448; from 0 (camera at 400) at 0.
  for (const Case& c :
       {Case{0, 0, 14 * 20}, Case{400, 300, 13 * 19}, Case{-1003, 517, 13 * 20}, Case{1234, -77, 13 * 19}}) {
    Picture p = draw(c.x, c.y);
    EXPECT_EQ(kiv->renderablesRendered, c.tiles) << c.x << ", " << c.y;
    int wrong = 0;
    for (int py = 0; py < 600; py += 7) {
      for (int px = 0; px < 800; px += 5) {
        const float wx = c.x + static_cast<float>(px) - 400.0f + 0.5f;
        const float wy = c.y + 300.0f - static_cast<float>(py) - 0.5f;
        if (!sameColour(p.at(px, py), expectedAt(wx, wy)) && ++wrong <= 5)
          ADD_FAILURE() << "camera " << c.x << ", " << c.y << ": pixel (" << px << ", " << py << ") is "
                        << Colour{p.at(px, py)} << ", expected " << Colour{expectedAt(wx, wy)};
      }
    }
    EXPECT_EQ(wrong, 0);
    for (int px : {0, 799})
      for (int py : {0, 599})
        EXPECT_NE(p.at(px, py) & 0x00FFFFFF, 0u) << "no gap at the corner " << px << ", " << py;
  }
}

// Its colour tints and fades every tile; without alpha, or in a screenshot's alpha pass, nothing
// is drawn; in the frame that asks for a TGA screenshot the view is opaque black instead; the warp
// stars are left out at the lowest detail.
TEST_F(StarfieldTest, ColourAlphaScreenshotsAndDetailDecideWhatIsDrawn) {
  auto* stars = new Starfield(false);
  auto* warpStars = new Starfield(true);
  warpStars->bNoRender = true;
  scene.addLast(stars);
  scene.addLast(warpStars);
  constexpr uint32_t kBackground = 0xFF204060;
  const uint32_t centre = expectedAt(0.5f, -0.5f);  // at pixel (400, 300)
  KivInput* input = kiv->pKivInput;
  struct Case {
    const char* what;
    uint32_t colour;
    bool f9, f9Before, rightShift, alphaPass;
    int32_t detail;
    bool warp;
    uint32_t expected;
  };
  const Case cases[] = {
      {"as it is", 0xFFFFFFFF, false, false, false, false, 1, false, centre},
      {"tinted", 0xFF00FFFF, false, false, false, false, 1, false, centre & 0xFF00FFFF},
      {"without alpha", 0x00FFFFFF, false, false, false, false, 1, false, kBackground},
      {"the frame of a TGA screenshot", 0xFFFFFFFF, true, false, true, false, 1, false, 0xFF000000},
      {"a TGA screenshot without alpha", 0x00FFFFFF, true, false, true, false, 1, false, kBackground},
      {"F9 alone: a bitmap of the picture", 0xFFFFFFFF, true, false, false, false, 1, false, centre},
      {"F9 held from before", 0xFFFFFFFF, true, true, true, false, 1, false, centre},
      {"the alpha pass", 0xFFFFFFFF, false, false, false, true, 1, false, kBackground},
      {"plain stars at detail 0", 0xFFFFFFFF, false, false, false, false, 0, false, centre},
      {"warp stars at detail 0", 0xFFFFFFFF, false, false, false, false, 0, true, kBackground},
      {"warp stars at detail 1", 0xFFFFFFFF, false, false, false, false, 1, true, 0xFF808080},
  };
  for (const Case& c : cases) {
    Starfield* shown = c.warp ? warpStars : stars;
    stars->bNoRender = c.warp;
    warpStars->bNoRender = !c.warp;
    shown->colour = c.colour;
    input->keyTable[67] = c.f9 ? 0x80 : 0;
    input->previousKeyTable[67] = c.f9Before ? 0x80 : 0;
    input->keyTable[54] = c.rightShift ? 0x80 : 0;
    kiv->pKivGraphics->bAlphaMaskPass = c.alphaPass;
    global->detailLevel = c.detail;
    Picture p = draw(0, 0, kBackground);
    EXPECT_PIXEL(p, 400, 300, c.expected) << c.what;
    if (c.expected == kBackground || c.expected == 0xFF000000) {
      for (int px : {0, 799})
        for (int py : {0, 599}) EXPECT_PIXEL(p, px, py, c.expected) << c.what << ", the whole view";
    }
  }
  kiv->pKivGraphics->bAlphaMaskPass = false;
}
