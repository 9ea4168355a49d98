// The processor's cost of a menu frame with the game's own data: the main menu (the drifting stars
// before it, its logo, greeting and buttons, the snow after it) and the graphics options page
// (the stars, its title, panel, eight widgets and back button), each a frame's tick of the screen
// stack and its draw submission, the presenting not timed. Run with PLAT_VIDEO=null for the
// memory device, or under an X server for OpenGL (GraphicsBench's main). "cores" is the machine's
// processor count, as nproc gives it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "game/core/ProfileManager.h"
#include "support/FrontEnd.h"
#include "support/GraphicsFixture.h"

namespace {

void runMenuFrames(benchmark::State& state, Context* (*screen)()) {
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.skipToMainMenu();
  if (Context* page = screen(); page != front.top()) front.stack().push(page);
  front.frame();
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.01;  // a frame at the default limit of 100 a second
  double ticked = 0, submitted = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    front.stack().tickFrame(0.0, 0.0);
    auto tickedAt = std::chrono::steady_clock::now();
    device->beginScene();
    front.stack().renderFrame();
    device->endScene();
    device->flush();
    auto end = std::chrono::steady_clock::now();
    ticked += std::chrono::duration<double>(tickedAt - start).count();
    submitted += std::chrono::duration<double>(end - tickedAt).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    kiv->pKivGraphics->present();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tick_us"] = benchmark::Counter(ticked * 1e6 / n);
  state.counters["submit_us"] = benchmark::Counter(submitted * 1e6 / n);
  state.counters["cores"] = benchmark::Counter(static_cast<double>(std::thread::hardware_concurrency()));
}

void BM_MainMenuFrame(benchmark::State& state) {
  runMenuFrames(state, [] { return static_cast<Context*>(global->pMainMenu); });
}

void BM_GraphicsOptionsFrame(benchmark::State& state) {
  runMenuFrames(state, [] { return global->pGraphicsOptions; });
}

BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicsOptionsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
