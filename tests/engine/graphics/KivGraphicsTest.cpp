/*
 * Starts engines on a test device and checks what can be seen from outside: the settings file, the
 * log and the pixels of the back buffer. The configuration tests start a TestEngine themselves,
 * because display modes, failing device kinds and settings text must be in place before it starts.
 * The drawing tests get a windowed engine from a fixture, put sprites in a Context, draw a frame
 * and read the back buffer. The running engine is reached through the global kiv, which is valid
 * only while its engine lives. After changing a settings flag, the drawing tests call
 * setGlobalRenderState before they draw, to carry it to the device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryImageFile.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/screen/Context.h"
#include "platform/App.h"
#include "platform/Gfx.h"
#include "platform/Ini.h"
#include "support/FakeClock.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"

namespace gfx = plat::gfx;

namespace {

// Reads the settings file and not the engine's fields, so a test can compare the two. An absent
// key comes back as "<missing>", which equals no expected value and stands out in the failure
// text.
std::string graphicsKey(const char* key) {
  return plat::ini::getString("KivGraphics", key, "<missing>", 255, Config::path());
}

// Reads the log as it stands at the call; lines written later need another call.
std::string logOf(const TestEngine& engine) {
  return engine.readFile("VQ4Yorn.log");
}

// The log's lines of one function, in order.
std::vector<std::string> linesOf(const std::string& log, const std::string& function) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = log.find(function + "(): ", at)) != std::string::npos) {
    // The 4 skips the characters of "(): ", so only the message is kept: for "f(): Started." start
    // lands on the S.
    size_t start = at + function.size() + 4, end = log.find("\r\n", start);
    out.push_back(log.substr(start, end - start));
    // Going on from the line's end keeps a line from being taken twice. If the last line has no
    // line break, end is npos: substr takes the rest of the log, and the next find, starting from
    // npos, fails and ends the loop.
    at = end;
  }
  return out;
}

// Display modes and failing device kinds for one test, reset after it.
struct DisplayFixture {
  // Must be declared before the TestEngine of the same test, since the modes and failures have to
  // be set when the engine starts and creates its device. Locals are destroyed in reverse order,
  // so the lists are reset only after that engine has gone.
  DisplayFixture(const std::vector<gfx::DisplayMode>& modes,
                 const std::vector<gfx::DeviceKind>& failing = {}) {
    gfx::test::setDisplayModes(modes);
    gfx::test::setFailingDeviceKinds(failing);
  }
  ~DisplayFixture() {
    gfx::test::setDisplayModes({});
    gfx::test::setFailingDeviceKinds({});
  }
};

uint32_t white(int, int) {
  return 0xFFFFFFFF;
}

}  // namespace

TEST(KivGraphics, AFirstStartWritesEveryKeyInOrderWithItsDefault) {
  TestEngine engine;
  const std::pair<const char*, const char*> keys[] = {
      {"fovWidth", "800"},
      {"fovHeight", "600"},
      {"screenWidth", "800"},
      {"screenHeight", "600"},
      {"bpp", "32"},
      {"textureBPP", "32"},
      {"texelAlignment.x", "0.50000000"},
      {"texelAlignment.y", "-0.50000000"},
      {"texelAlignment.z", "0.00000000"},
      {"bFullScreen", "Yes"},
      {"bBackfaceClip", "No"},
      {"bAlphaBlend", "Yes"},
      {"bAlphaTest", "Yes"},
      {"bBilinearFilter", "Yes"},
      {"bUseReferenceDevice", "No"},
      {"bUseHardwareTL", "Yes"},
      {"bUseVSync", "No"},
      {"bDither", "No"},
      {"bEnableFontCache", "Yes"},
      {"bBrokenAlphaOp", "No"},
      {"bTFACTORSupport", "No"},
      {"bSimulate256x256TextureHW", "Yes"},
      {"backBufferCount", "1"},
      {"preferredDeviceType", "0"},
  };
  std::string cfg = engine.readFile("VQ4Yorn.cfg");
  size_t last = cfg.find("[KivGraphics]");
  ASSERT_NE(last, std::string::npos);
  for (const auto& [key, value] : keys) {
    EXPECT_EQ(graphicsKey(key), value) << key;
    // The leading line break ties the match to a whole key at the start of a line, and searching
    // on from the key before proves the order. Once a key is not found, last is npos, so the keys
    // after it are reported as out of order too.
    size_t at = cfg.find(std::string("\r\n") + key + "=", last);
    EXPECT_NE(at, std::string::npos) << key << " out of order";
    last = at;
  }
  // 600 / 800; the fov and the screen have the same default size.
  EXPECT_FLOAT_EQ(kiv->pKivGraphics->aspect, 0.75f);
}

TEST(KivGraphics, BooleansNeedACapitalYAndRealsKeepTheirDefaultUnlessTheyReadAsNumbers) {
  TestEngine engine(
      "[KivGraphics]\r\nbFullScreen=yes\r\nbDither=Y\r\ntexelAlignment.x=\r\ntexelAlignment.y=left\r\n"
      "texelAlignment.z=0.25\r\n");
  KivGraphics* g = kiv->pKivGraphics;
  // The file is put in order at the start: "yes" has no capital Y, so it reads as false and is
  // written back as No, while a lone Y is enough for true and is written back as Yes.
  EXPECT_FALSE(g->bFullScreen);
  EXPECT_EQ(graphicsKey("bFullScreen"), "No");
  EXPECT_TRUE(g->bDither);
  EXPECT_EQ(graphicsKey("bDither"), "Yes");
  // An empty value and "left" do not read as numbers, so the defaults 0.5 and -0.5 stand and
  // replace the bad text in the file; 0.25 is taken as given.
  EXPECT_FLOAT_EQ(g->texelAlignment.x, 0.5f);
  EXPECT_FLOAT_EQ(g->texelAlignment.y, -0.5f);
  EXPECT_FLOAT_EQ(g->texelAlignment.z, 0.25f);
  EXPECT_EQ(graphicsKey("texelAlignment.x"), "0.50000000");
  EXPECT_EQ(graphicsKey("texelAlignment.y"), "-0.50000000");
}

TEST(KivGraphics, TheFullScreenModeFallsBackThroughItsChainAndTheFileKeepsWhatMustStay) {
  struct Case {
    std::vector<gfx::DisplayMode> modes;
    gfx::DisplayMode chosen;
    const char* bestMatch;  // the log's line, or null when the desired mode stands
    bool noMatch;
  };
  // The desired 800x600x32 comes from the defaults, as no settings are given. The cases walk the
  // fallbacks in order: the same size at 16 bits, 640x480 at 32 bits, 640x480 at 16 bits, and last
  // the desired mode itself with a warning. A 1024x768 entry is passed over even when it has the
  // desired depth.
  const Case cases[] = {
      {{{800, 600, 32}, {640, 480, 16}}, {800, 600, 32}, nullptr, false},
      {{{800, 600, 16}, {640, 480, 32}},
       {800, 600, 16},
       "Desired mode cannot be found, best match is 800x600x16.",
       false},
      {{{1024, 768, 32}, {640, 480, 32}},
       {640, 480, 32},
       "Desired mode cannot be found, best match is 640x480x32.",
       false},
      {{{1024, 768, 32}, {640, 480, 16}},
       {640, 480, 16},
       "Desired mode cannot be found, best match is 640x480x16.",
       false},
      // Whole entries only: neither of these names 800x600x32 or 640x480x16.
      {{{1800, 600, 32}, {1640, 480, 16}},
       {800, 600, 32},
       "Desired mode cannot be found, best match is 800x600x32.",
       true},
  };
  for (const Case& c : cases) {
    DisplayFixture display(c.modes);
    TestEngine engine;
    KivGraphics* g = kiv->pKivGraphics;
    std::string where = Kiv::format("chosen %dx%dx%d", c.chosen.width, c.chosen.height, c.chosen.bpp);
    EXPECT_EQ(g->screenWidth, c.chosen.width) << where;
    EXPECT_EQ(g->screenHeight, c.chosen.height) << where;
    EXPECT_EQ(g->bpp, c.chosen.bpp) << where;
    EXPECT_EQ(g->pBackSurface->width, c.chosen.width) << where;
    std::vector<std::string> lines = linesOf(logOf(engine), "KivGraphics::allocateDXobjects");
    ASSERT_GE(lines.size(), 2u) << where;
    EXPECT_EQ(lines[0], "Desired display mode is 800x600x32.") << where;
    // next steps over the optional lines. With no match the order is desired mode, warning, best
    // match, mode set; when the desired mode is found, only the first and the last are there.
    size_t next = 1;
    if (c.noMatch) {
      EXPECT_EQ(lines[next++], "WARNING! No matching video modes found.") << where;
    }
    if (c.bestMatch != nullptr) {
      EXPECT_EQ(lines[next++], c.bestMatch) << where;
    }
    EXPECT_EQ(lines[next], Kiv::format("Display mode has been set to %dx%dx%d.", c.chosen.width,
                                       c.chosen.height, c.chosen.bpp))
        << where;
    // Deleting the engine here lets the file be read as shutdown leaves it. kiv must then be null,
    // or the global would go on pointing at freed memory while TestEngine is still to be
    // destroyed.
    delete kiv;
    kiv = nullptr;
    EXPECT_EQ(graphicsKey("screenWidth"), std::to_string(c.chosen.width)) << where;
    EXPECT_EQ(graphicsKey("screenHeight"), std::to_string(c.chosen.height)) << where;
    EXPECT_EQ(graphicsKey("bpp"), "32") << where;  // written only before the choice
  }
}

TEST(KivGraphics, AWindowTakesNoModeAndAModeIsAvailableOnlyAsAWholeEntry) {
  DisplayFixture display({{640, 480, 16}});
  TestEngine engine(kWindowedConfig);
  KivGraphics* g = kiv->pKivGraphics;
  // The only listed mode is 640x480x16, yet the window keeps 800x600 and no desired mode is
  // logged: choosing a mode belongs to full screen.
  EXPECT_EQ(g->screenWidth, 800);
  EXPECT_EQ(g->pBackSurface->width, 800);
  EXPECT_EQ(logOf(engine).find("Desired display mode"), std::string::npos);
  EXPECT_NE(logOf(engine).find("KivGraphics::KivGraphics(): Available video modes: 640x480x16 ."),
            std::string::npos);

  // The list is replaced by hand to test the matching alone. 1640x480x16 contains the text
  // 640x480x16, so a plain substring search would accept a mode that is not there; a match has to
  // begin where an entry begins. A depth of 0 asks for the size at any depth, so it finds
  // 800x600x32.
  g->videoModes = "1640x480x16 800x600x32 ";
  EXPECT_FALSE(g->isModeAvailable(640, 480, 16));
  EXPECT_TRUE(g->isModeAvailable(1640, 480, 16));
  EXPECT_TRUE(g->isModeAvailable(800, 600, 0));
  EXPECT_FALSE(g->isModeAvailable(80, 600, 0));
  EXPECT_FALSE(g->isModeAvailable(800, 60, 32));
}

TEST(KivGraphics, DeviceKindsAreTriedPreferredFirstAndAFailureFallsThroughWithItsLine) {
  DisplayFixture display({}, {gfx::DeviceKind::Mmx, gfx::DeviceKind::TnLHal});
  TestEngine engine("[KivGraphics]\r\nbFullScreen=No\r\npreferredDeviceType=2\r\n");
  std::vector<std::string> lines = linesOf(logOf(engine), "KivGraphics::allocateDXobjects");
  // Type 2 puts Mmx first. Mmx and TnLHal are set to fail, so each leaves one line for the attempt
  // and one for the failure; Hal comes third, succeeds and leaves only its attempt.
  const std::vector<std::string> expected = {
      "Trying to create 3D device: IID_IDirect3DMMXDevice.",    "Failed (E_NOINTERFACE (0x80004002)).",
      "Trying to create 3D device: IID_IDirect3DTnLHalDevice.", "Failed (E_NOINTERFACE (0x80004002)).",
      "Trying to create 3D device: IID_IDirect3DHALDevice.",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(*kiv->pKivGraphics->deviceGuid, gfx::DeviceKind::Hal);

  // Now the whole chain fails. The device made at the start is released before allocateDXobjects
  // runs again, and fatalMessage hands back the text of the fatal error so that the test can go
  // on.
  gfx::test::setFailingDeviceKinds(
      {gfx::DeviceKind::TnLHal, gfx::DeviceKind::Hal, gfx::DeviceKind::Mmx, gfx::DeviceKind::Rgb});
  kiv->pKivGraphics->release();
  std::string message = fatalMessage([] { kiv->pKivGraphics->allocateDXobjects(); });
  // The text is matched only up to the start of the file name, which leaves its ending and
  // whatever follows open.
  EXPECT_NE(message.find(
                "Error: Could not create a suitable 3D device.\n Function: KivGraphics::allocateDXobjects()\n"
                " File: engine\\KivGraphics"),
            std::string::npos)
      << message;
  gfx::test::setFailingDeviceKinds({});
  // The objects are released once more before the retry. Getting Mmx shows that the earlier fall
  // to Hal did not replace the preference.
  kiv->pKivGraphics->release();
  kiv->pKivGraphics->allocateDXobjects();
  EXPECT_EQ(*kiv->pKivGraphics->deviceGuid, gfx::DeviceKind::Mmx);  // the preferred kind again
}

TEST(KivGraphics, TheGlobalRenderStateFollowsTheSettingsAndIsValidated) {
  // TFACTOR support moves the second colour and alpha arguments to the texture factor, and without
  // bilinear filtering the stage samples points. The other states follow from defaults, such as no
  // culling because bBackfaceClip is No.
  TestEngine engine("[KivGraphics]\r\nbFullScreen=No\r\nbTFACTORSupport=Yes\r\nbBilinearFilter=No\r\n");
  KivGraphics* g = kiv->pKivGraphics;
  gfx::Device* d = g->dxDevice.get();
  // Asks the device, so the test sees what was really set there and not what the settings want. v
  // starts at 0 to have a defined value before the call.
  auto rs = [d](gfx::RenderState s) {
    uint32_t v = 0;
    d->getRenderState(s, &v);
    return v;
  };
  auto ss = [d](gfx::StageState s) {
    uint32_t v = 0;
    d->getTextureStageState(0, s, &v);
    return v;
  };
  EXPECT_EQ(rs(gfx::RenderState::Lighting), 0u);
  EXPECT_EQ(rs(gfx::RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(rs(gfx::RenderState::SrcBlend), 5u);
  EXPECT_EQ(rs(gfx::RenderState::DestBlend), 6u);
  EXPECT_EQ(rs(gfx::RenderState::AlphaRef), 1u);
  EXPECT_EQ(rs(gfx::RenderState::AlphaTestEnable), 1u);
  EXPECT_EQ(rs(gfx::RenderState::AlphaFunc), 7u);
  EXPECT_EQ(rs(gfx::RenderState::CullMode), gfx::cull::None);
  EXPECT_EQ(ss(gfx::StageState::ColorOp), gfx::top::Modulate);
  EXPECT_EQ(ss(gfx::StageState::ColorArg2), gfx::ta::TFactor);
  EXPECT_EQ(ss(gfx::StageState::AlphaArg2), gfx::ta::TFactor);
  EXPECT_EQ(ss(gfx::StageState::MagFilter), gfx::filter::Point);

  // The mask pass takes the second colour argument alone, and that is the texture factor, here
  // white. Covered pixels therefore come out white whatever the texture's colour, as the
  // screenshot test below sees in the back buffer.
  g->bAlphaMaskPass = true;
  g->setGlobalRenderState();
  EXPECT_EQ(ss(gfx::StageState::ColorOp), gfx::top::SelectArg2);
  EXPECT_EQ(rs(gfx::RenderState::TextureFactor), 0xFFFFFFFFu);
  g->bAlphaMaskPass = false;
  std::vector<std::string> lines = linesOf(logOf(engine), "KivGraphics::setGlobalRenderState");
  ASSERT_FALSE(lines.empty());
  // The last line belongs to the mask pass, so that setup has been validated as well.
  EXPECT_EQ(lines.back(), "Device validation: PASSED (S_OK, 1 passes required).");
}

TEST(KivGraphics, TheLogReportsTheDisplayTheDeviceAndTheTextureMemory) {
  TestEngine engine(kWindowedConfig);
  std::string log = logOf(engine);
  // An entry that ends in a line break must match to the end of its log line; the others pin only
  // the beginning of a longer one. The neighbouring literals of the texture formats join into a
  // single entry. 67108864 is 64 * 1024 * 1024.
  for (const char* line : {
           "KivGraphics::dumpCaps(): DirectDraw caps:\r\n",
           "KivGraphics::dumpCaps(): \tdwCaps: DDCAPS_3D DDCAPS_ALPHA DDCAPS_BLT ",
           "KivGraphics::dumpCaps(): \t(unsupported)  DDCAPS_ALIGNBOUNDARYDEST ",
           "KivGraphics::dumpCaps(): \tdwVidMemTotal: 67108864\r\n",
           "KivGraphics::DirectDrawEnumerateExCallback(): DirectDraw device: ",
           "KivGraphics::KivGraphics(): Available texture formats: D3DX_SF_A8R8G8B8 D3DX_SF_X8R8G8B8 "
           "D3DX_SF_R5G6B5 "
           "D3DX_SF_R5G5B5 D3DX_SF_A1R5G5B5 D3DX_SF_X4R4G4B4 D3DX_SF_A4R4G4B4 .\r\n",
           "KivGraphics::dump3DDeviceCaps(): Direct3DDevice caps:\r\n",
           "KivGraphics::dump3DDeviceCaps(): \tdvGuardBandLeft: -8192.000000\r\n",
           "KivGraphics::dump3DDeviceCaps(): \tdwMaxActiveLights: 0x0\r\n",
           "KivGraphics::getMemoryStats(): Memory remaining: 67108864 total, 67108864 free for textures.\r\n",
           "KivGraphics::KivGraphics(): Started.\r\n",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(kiv->pKivGraphics->textureMemoryTotal, 67108864);
}

TEST(KivGraphics, SurfaceFormatsHaveTheirNames) {
  // The cases sit on the edges of the named numbers: 22 has a name and 23 has not, 261 has one and
  // 262 has not. An unnamed number is put into the text, which keeps it apart from
  // D3DX_SF_UNKNOWN, the proper name of 0.
  const std::pair<int32_t, const char*> names[] = {
      {0, "D3DX_SF_UNKNOWN"}, {2, "D3DX_SF_A8R8G8B8"}, {8, "D3DX_SF_A1R5G5B5"}, {10, "D3DX_SF_A4R4G4B4"},
      {22, "D3DX_SF_A8"},     {23, "unknown(23)"},     {256, "D3DX_SF_Z16S0"},  {261, "D3DX_SF_S8Z24"},
      {262, "unknown(262)"},  {-1, "unknown(-1)"},
  };
  for (const auto& [format, name] : names) EXPECT_EQ(surfaceFormatName(format), name) << format;
}

// ---- Drawing through the device: render states, screenshots and the lost device.

class KivGraphicsScene : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each drawing test has its own engine
  // and may change render states without affecting the next.
  explicit KivGraphicsScene(const char* config = kWindowedConfig) : engine(config) {}
  // Looked up at each call and not stored, so it follows dxDevice if the engine replaces it.
  gfx::Device* device() { return kiv->pKivGraphics->dxDevice.get(); }

  TestEngine engine;
};

TEST_F(KivGraphicsScene, AlphaBlendsHalfAndTheAlphaTestDropsWhatIsFullyTransparent) {
  // Left half fully transparent green, right half opaque green.
  auto texture =
      loadTexture("cut.tga", 32, 32, [](int x, int) { return x < 16 ? 0x0000FF00u : 0xFF00FF00u; });
  auto whiteTexture = loadTexture("white.tga", 32, 32, white);
  Context scene;
  addSprite(scene, whiteTexture->getSkin(0), -100, 0, 0x80FF0000);  // half red
  addSprite(scene, texture->getSkin(0), 100, 0);
  drawFrame(scene, 0xFF0000FF);
  Picture blended = readBackBuffer();
  // Half red over blue: red is 255 * 128 / 255 = 128 (0x80) and the blue behind keeps 255 * 127 /
  // 255 = 127 (0x7F). The sprite's 32 columns run from -116 to -85, so -117 is just outside.
  EXPECT_PIXEL(blended, column(-100), row(0), 0xFF80007Fu);
  EXPECT_PIXEL(blended, column(-117), row(0), 0xFF0000FFu);  // beside it, untouched
  EXPECT_PIXEL(blended, column(92), row(0), 0xFF0000FFu);    // transparent texels blend to nothing
  EXPECT_PIXEL(blended, column(108), row(0), 0xFF00FF00u);

  // Without blending the alpha test alone keeps the transparent texels out.
  kiv->pKivGraphics->bAlphaBlend = false;
  // With blending on, alpha 0 leaves no trace whether or not the alpha test rejects it. Only with
  // blending off does the picture show the test at work.
  kiv->pKivGraphics->setGlobalRenderState();
  drawFrame(scene, 0xFF0000FF);
  EXPECT_PIXEL(readBackBuffer(), column(92), row(0), 0xFF0000FFu);
  // With both off, the green stored in the transparent texels appears, which proves that the alpha
  // test had kept it out of the picture before.
  kiv->pKivGraphics->bAlphaTest = false;
  kiv->pKivGraphics->setGlobalRenderState();
  drawFrame(scene, 0xFF0000FF);
  Picture plain = readBackBuffer();
  EXPECT_PIXEL(plain, column(92), row(0), 0xFF00FF00u);  // drawn as if opaque
  EXPECT_PIXEL(plain, column(-100), row(0), 0xFFFF0000u);
}

TEST_F(KivGraphicsScene, ColoursModulateTheTextureByVertexColourOrByTheTextureFactor) {
  auto grey = loadTexture("grey.tga", 32, 32, [](int, int) { return 0xFF808080u; });
  // Both ways of supplying the colour must give the same picture. Each channel is multiplied: 0x80
  // by 0xFF stays 0x80, and 0x80 by 0x80 is 128 * 128 / 255, about 64 or 0x40.
  for (bool factor : {false, true}) {
    kiv->pKivGraphics->bTFACTORSupport = factor;
    kiv->pKivGraphics->setGlobalRenderState();
    Context scene;
    addSprite(scene, grey->getSkin(0), -100, 0);             // opaque white: the texture as it is
    addSprite(scene, grey->getSkin(0), 0, 0, 0xFF00FF00);    // green modulates
    addSprite(scene, grey->getSkin(0), 100, 0, 0xFFFF8000);  // and so on per channel
    drawFrame(scene, 0xFF000000);
    Picture p = readBackBuffer();
    EXPECT_PIXEL(p, column(-100), row(0), 0xFF808080u) << "factor " << factor;
    EXPECT_PIXEL(p, column(0), row(0), 0xFF008000u) << "factor " << factor;
    EXPECT_PIXEL(p, column(100), row(0), 0xFF804000u) << "factor " << factor;
  }
}

TEST_F(KivGraphicsScene, TexturesWrapByDefaultAndClampWhenTheStageSaysSo) {
  // Left half red, right half blue, drawn in texel units over twice its width.
  auto halves =
      loadTexture("halves.tga", 256, 256, [](int x, int) { return x < 128 ? 0xFFFF0000u : 0xFF0000FFu; });
  // 512 units over 256 texels give u from -1 to 1, so u is x / 256. Wrapped, x = -64 gives -0.25,
  // read as 0.75 in the blue half, and x = 64 gives 0.25 in the red half. The strip is declared
  // before the scene, so it outlives the scene that draws it.
  Quad strip;
  strip.setTexture(halves.get());
  strip.setPixelUV(true);
  strip.setSize(512, 16);
  Context scene;
  addSprite(scene, &strip, 0, 0);
  drawFrame(scene, 0xFF000000);
  Picture wrapped = readBackBuffer();
  EXPECT_PIXEL(wrapped, column(-200), row(0), 0xFFFF0000u);
  EXPECT_PIXEL(wrapped, column(-64), row(0), 0xFF0000FFu);  // the second copy begins left of the centre
  EXPECT_PIXEL(wrapped, column(64), row(0), 0xFFFF0000u);
  EXPECT_PIXEL(wrapped, column(200), row(0), 0xFF0000FFu);

  // Clamping is set on the device directly. Now u below 0 is held at 0, so the strip is red all
  // the way left of its centre, while x = 200 has u of about 0.78 and stays blue.
  device()->setTextureStageState(0, gfx::StageState::AddressU, gfx::address::Clamp);
  drawFrame(scene, 0xFF000000);
  Picture clamped = readBackBuffer();
  EXPECT_PIXEL(clamped, column(-200), row(0), 0xFFFF0000u);
  EXPECT_PIXEL(clamped, column(-64), row(0), 0xFFFF0000u);  // the first texel's colour carries on
  EXPECT_PIXEL(clamped, column(200), row(0), 0xFF0000FFu);
}

TEST_F(KivGraphicsScene, BothWindingsDrawUnlessBackFacesAreClipped) {
  auto texture = loadTexture("white.tga", 32, 32, white);
  for (bool clip : {false, true}) {
    kiv->pKivGraphics->bBackfaceClip = clip;
    // Without this the None already set at the start could pass for the result of the first round.
    // With clipping off, setGlobalRenderState has to change the mode itself.
    device()->setRenderState(gfx::RenderState::CullMode, gfx::cull::Ccw);  // the device's own default
    kiv->pKivGraphics->setGlobalRenderState();
    Context scene;
    addSprite(scene, texture->getSkin(0), -100, 0);
    addSprite(scene, texture->getSkin(0), 100, 0)->setScale(-1, 1, 1);  // mirrored: wound the other way
    drawFrame(scene, 0xFF000000);
    Picture p = readBackBuffer();
    EXPECT_PIXEL(p, column(-100), row(0), 0xFFFFFFFFu) << "clip " << clip;
    EXPECT_PIXEL(p, column(100), row(0), clip ? 0xFF000000u : 0xFFFFFFFFu) << "clip " << clip;
  }
}

TEST_F(KivGraphicsScene, ScreenshotsInEachFormatReadBackWithTheirPicture) {
  auto whiteTexture = loadTexture("white.tga", 64, 64, white);
  auto red = loadTexture("red.tga", 64, 64, [](int, int) { return 0xFFFF0000u; });
  Context scene;
  addSprite(scene, red->getSkin(0), -200, 100);                       // opaque
  addSprite(scene, whiteTexture->getSkin(0), 200, -100, 0x80FFFFFF);  // half covering
  drawFrame(scene, 0xFF204060);
  // Read before the first screenshot, because the TGA's second rendering replaces what the back
  // buffer holds.
  Picture frame = readBackBuffer();
  KivGraphics* g = kiv->pKivGraphics;

  g->saveScreenshot("shot.bmp", &scene);
  MemoryImageFile bmp("shot.bmp");
  ASSERT_EQ(bmp.width, 800);
  ASSERT_EQ(bmp.height, 600);
  // The pixels are 4 bytes each with the top row first. memcpy avoids reading the byte buffer
  // through a uint32_t pointer, and the cast makes the offset a size_t before it is multiplied.
  auto bmpAt = [&bmp](int x, int y) {
    uint32_t p;
    std::memcpy(&p, bmp.pixels.get() + (static_cast<size_t>(y) * bmp.width + x) * 4, 4);
    return p;
  };
  EXPECT_PIXEL(frame, column(-200), row(100), 0xFFFF0000u);
  EXPECT_TRUE(sameColour(bmpAt(column(-200), row(100)), 0xFFFF0000u));
  EXPECT_TRUE(sameColour(bmpAt(10, 10), 0xFF204060u));
  EXPECT_EQ(bmpAt(column(200), row(-100)), frame.at(column(200), row(-100)));

  g->saveScreenshot("shot.jpg", &scene);
  MemoryImageFile jpg("shot.jpg");
  ASSERT_EQ(jpg.width, 800);
  uint32_t jpgFlat;
  std::memcpy(&jpgFlat, jpg.pixels.get() + (static_cast<size_t>(row(100)) * 800 + column(-200)) * 4, 4);
  // JPEG is lossy, hence the tolerance of 16. The sample is the centre of a flat 64 x 64 square,
  // well away from its edges.
  EXPECT_TRUE(sameColour(jpgFlat, 0xFFFF0000u, 16)) << Colour{jpgFlat};

  // The TGA's alpha comes from a second rendering: nothing drawn is transparent, full cover is
  // opaque, half cover keeps its colour undone from the blend. Our reader takes the rows bottom up.
  std::string before = engine.readFile("VQ4Yorn.log");
  // The last extension picks the format, so this is a TGA in spite of the .bmp in its name. The
  // log was copied just before, so that only the lines of this save are counted below.
  g->saveScreenshot("shot.bmp.tga", &scene);
  MemoryImageFile tga("shot.bmp.tga");
  ASSERT_EQ(tga.width, 800);
  auto tgaAt = [&tga](int x, int y) {
    uint32_t p;
    std::memcpy(&p, tga.pixels.get() + (static_cast<size_t>(tga.height - 1 - y) * tga.width + x) * 4, 4);
    return p;
  };
  EXPECT_EQ(tgaAt(10, 10), 0x00204060u);
  EXPECT_TRUE(sameColour(tgaAt(column(-200), row(100)), 0xFFFF0000u));
  uint32_t half = tgaAt(column(200), row(-100));
  EXPECT_NEAR(static_cast<int>(half >> 24), 128, 3) << Colour{half};
  uint32_t blended = frame.at(column(200), row(-100));
  // 0.003921569 is 1 / 255, so alpha 128 gives f of about 1.99. Half white over the background's
  // red of 0x20 is about 144 in the frame, and 144 * 1.99 is about 287, capped at 255. The result
  // is compared exactly, so the float steps and the truncation here must stay as they are.
  float f = 1.0f / (static_cast<float>(half >> 24) * 0.003921569f);
  for (int shift = 0; shift < 24; shift += 8) {
    int expected = std::min(255, static_cast<int>(static_cast<float>((blended >> shift) & 0xFF) * f));
    EXPECT_EQ(static_cast<int>((half >> shift) & 0xFF), expected) << shift;
  }
  std::string log = engine.readFile("VQ4Yorn.log").substr(before.size());
  EXPECT_EQ(linesOf(log, "KivGraphics::setGlobalRenderState").size(), 2u);  // around the alpha pass
  // The back buffer now holds the alpha pass: white where covered.
  EXPECT_PIXEL(readBackBuffer(), column(-200), row(100), 0xFFFFFFFFu);

  g->saveScreenshot("shot.png", &scene);
  EXPECT_EQ(engine.readFile("shot.png"), "");
}

TEST_F(KivGraphicsScene, ALostDeviceIsRestoredByTheNextFramesWithTheSamePicture) {
  FakeClock clock;
  if (plat::mainWindow() == nullptr) plat::Window::createMain("VQ4YornLossTest", true);
  auto texture = loadTexture("check.tga", 32, 32,
                             [](int x, int y) { return (x / 8 + y / 8) % 2 ? 0xFFFF8000u : 0xFF0080FFu; });
  Context scene;
  scene.clearColour = 0xFF101010;
  Renderable* sprite = addSprite(scene, texture->getSkin(0), 10, 20);
  kiv->runFrame(&scene);
  Picture before = readBackBuffer();

  // Recovery is spread over frames, and the checks depend on that order: the first frame after the
  // loss only discovers it, the second rebuilds the objects, and the third is the one whose
  // picture is compared.
  kiv->pKivGraphics->dxDraw->loseSurfaces();
  kiv->runFrame(&scene);  // its presentation finds the loss
  EXPECT_FALSE(kiv->bActive);
  EXPECT_TRUE(texture->getDxTexture()->isLost());
  EXPECT_EQ(sprite->skin->vertexBuffer.dxVBuffer, nullptr);  // released on the focus loss
  kiv->runFrame(&scene);  // regains the focus and rebuilds the device objects
  EXPECT_TRUE(kiv->bActive);
  EXPECT_FALSE(texture->getDxTexture()->isLost());
  ASSERT_NE(sprite->skin->vertexBuffer.dxVBuffer, nullptr);
  EXPECT_FALSE(sprite->skin->vertexBuffer.dxVBuffer->isLost());
  kiv->runFrame(&scene);
  Picture after = readBackBuffer();
  // The 32 x 32 sprite centred at (10, 20) covers columns -6 to 25 and rows 36 down to 5. The
  // points take in its border, the pixels just inside, the middle, and column 26 and row 4 just
  // outside.
  for (int x : {column(-6), column(-5), column(0), column(9), column(25), column(26)})
    for (int y : {row(36), row(35), row(20), row(5), row(4)})
      EXPECT_EQ(after.at(x, y), before.at(x, y)) << x << ", " << y;
  // Column -5 in row 35 is texel (1, 1): 0 + 0 is even, so blue. Column 3 is texel (9, 1): 1 + 0
  // is odd, so orange. These fixed colours rule out two pictures that agree only because both are
  // blank.
  EXPECT_PIXEL(after, column(-5), row(35), 0xFF0080FFu);
  EXPECT_PIXEL(after, column(3), row(35), 0xFFFF8000u);
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Kiv::onFocusLost(): Note: Application lost focus at "), std::string::npos);
  EXPECT_NE(log.find("Kiv::onFocusGained(): Note: Application regained focus at "), std::string::npos);
}
