// The processor's cost of a frame of skinned quads: the engine's draw calls (render states, world
// transform, vertex-buffer draw per quad) through the device into its back end, then presenting;
// and of a frame of the menus' background.
// Run with PLAT_VIDEO=null for the memory device, or under an X server for OpenGL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "game/frontend/ContextStarfield.h"
#include "game/weapons/SnowFall.h"
#include "platform/App.h"
#include "support/GraphicsFixture.h"

namespace {

// A sheet of 16 sprites of 32 x 32 texels; quads scattered over the field, turned and tinted.
struct Field {
  explicit Field(int quads, int sheets) : engine(kWindowedConfig) {
    for (int s = 0; s < sheets; ++s) {
      std::vector<SkinRect> skins;
      for (int i = 0; i < 16; ++i) skins.push_back({(i % 4) * 32, (i / 4) * 32, 32, 32});
      textures.push_back(loadTexture(
          "sheet" + std::to_string(s) + ".tga", 128, 128,
          [s](int x, int y) { return 0xFF000000u | (x * 2u) << 16 | (y * 2u) << 8 | s * 40u; }, skins));
    }
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < quads; ++i) {
      Texture* t = textures[static_cast<size_t>(i) % textures.size()].get();
      Renderable* r = addSprite(
          scene, t->getSkin(static_cast<int32_t>(next() % 16)), static_cast<float>(next() % 800) - 400.0f,
          static_cast<float>(next() % 600) - 300.0f, 0xFF000000u | (next() << 8 & 0xFFFFFF) | 0x404040u);
      r->setAngle(static_cast<float>(next() % 628) / 100.0f);
    }
  }

  void frame() {
    plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
    device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
    device->beginScene();
    scene.renderFrame();
    device->endScene();
  }

  TestEngine engine;
  std::vector<std::unique_ptr<Texture>> textures;
  Context scene;
};

void runQuads(benchmark::State& state, int sheets, bool readBack) {
  Field field(static_cast<int>(state.range(0)), sheets);
  double submitted = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    field.frame();
    submitted += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (readBack) benchmark::DoNotOptimize(readBackBuffer());
    kiv->pKivGraphics->present();
  }
  const auto& stats = kiv->pKivGraphics->dxDevice->stats();
  state.counters["submit_ms"] =
      benchmark::Counter(submitted * 1000.0 / static_cast<double>(state.iterations()));
  state.counters["batches"] =
      benchmark::Counter(static_cast<double>(stats.batches) / static_cast<double>(stats.scenes));
  field.scene.deleteChildren();
}

// Every quad from one sheet: the device draws each frame's quads as one batch.
void BM_SkinnedQuads(benchmark::State& state) {
  runQuads(state, 1, false);
}
// Each quad from another sheet than the last: no two draws can share a batch.
void BM_SkinnedQuadsEachTextureChanged(benchmark::State& state) {
  runQuads(state, 8, false);
}
// The picture read back every frame, as the tests do: the drawing itself is paid for.
void BM_SkinnedQuadsReadBack(benchmark::State& state) {
  runQuads(state, 1, true);
}

// The menus' background as the main menu shows it: the drifting star field drawn before a screen
// that draws nothing of its own, the 128 snowflakes after it. Star and flake pictures of the data
// set's sizes (a 512 x 254 tile, a 32 x 32 flake); what is timed is a frame's tick and its draw
// submission, not the presenting.
void BM_MenuBackgroundWithSnow(benchmark::State& state) {
  TestEngine engine(kWindowedConfig);
  std::unique_ptr<Texture> stars =
      loadTexture("stars.tga", 512, 256,
                  [](int x, int y) { return (x * 7 + y * 13) % 61 == 0 ? 0xFFFFFFFFu : 0xFF000008u; },
                  {{0, 0, 512, 254}});
  stars->getSkin(0)->setAnchor(1);
  std::unique_ptr<Texture> flake = loadTexture(
      "flake.tga", 32, 32, [](int x, int y) { return (x + y) % 4 == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
  kiv->pResourceManager->addResource("starfield:0", stars->getSkin(0), false);
  kiv->pResourceManager->addResource("snowFlake:0", flake->getSkin(0), false);
  {
    ContextStarfield starfield;
    Context snow;
    snow.addLast(new SnowFall(snow.pCamera, 1.0f));
    Context menu;
    menu.pBefore = &starfield;
    menu.pAfter = &snow;
    plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
    kiv->timer.previousTime = 0.0;
    kiv->timer.lastTime = 0.01;  // a frame at the default limit of 100 a second
    double ticked = 0, submitted = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      menu.tick(0.0, 0.0);
      auto tickedAt = std::chrono::steady_clock::now();
      device->beginScene();
      menu.renderFrame();
      device->endScene();
      device->flush();
      auto end = std::chrono::steady_clock::now();
      ticked += std::chrono::duration<double>(tickedAt - start).count();
      submitted += std::chrono::duration<double>(end - tickedAt).count();
      kiv->pKivGraphics->present();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tick_ms"] = benchmark::Counter(ticked * 1000.0 / n);
    state.counters["submit_ms"] = benchmark::Counter(submitted * 1000.0 / n);
    state.counters["frame_ms"] = benchmark::Counter((ticked + submitted) * 1000.0 / n);
  }
}

BENCHMARK(BM_SkinnedQuads)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedQuadsEachTextureChanged)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedQuadsReadBack)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuBackgroundWithSnow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("PLAT_MSGBOX", "log", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  const char* video = std::getenv("PLAT_VIDEO");
  if (video == nullptr || std::string(video) != "null") {
    plat::Window* window = plat::Window::createMain("VQ4YornGraphicsBench", true);
    if (window->nativeHandle() == nullptr) return 1;
    window->show();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
