// The processor's cost of the heads-up display in a network game of four: one frame's tick and
// draw submission of the local player's display with five bonus banners on screen, the
// scoreboard, the five message lines, the score, the counters and the heat and boss bars. Run with
// PLAT_VIDEO=null for the memory device, or under an X server for OpenGL (GraphicsBench's main).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "game/core/GameController.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/BonusBanner.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"

namespace {

struct HudGame {
  HudGame()
      : engine(kWindowedConfig), session(clock, engine, 9, LossyLink::Faults{}, 4, false, NetRole::GAME_LAN) {
    for (const char* name : {"Ann", "Bob", "Cy", "Dee"}) session.addClient(Session::playerNamed(name));
    session.runUntil([&] { return session.allConnected() && rootOf(client())->countPlayers() == 4; }, 10.0);
    {
      OnRole on(*session.server);
      playerOf(*session.server, client().hostUID)->addScore(1234567);
    }
    session.run(1.0);
    OnRole on(client());
    GameController* gc = rootOf(client())->getGameController();
    hud = gc->getHud();
    // A boss wave a third worn down: the bar and its figure show.
    gc->state = GameController::WAVE_RUNNING;
    gc->chapter = 3;
    gc->waveIndex = 9;
    gc->waveStats.enemyHealthSpawned = 3000;
    gc->waveStats.damageDealt = 1000;
    const char* lines[][2] = {{"1", "Wave 39"},
                              {"2", "Boss Fight!"},
                              {"3", "Get ready"},
                              {"8", "Use your mouse or keyboard"},
                              {"9", "(UP, DOWN, LEFT, RIGHT) to fly around!"}};
    for (const auto& l : lines) hud->getLine(std::atoi(l[0]))->setText(l[1], 1e9);
  }
  Client& client() { return *session.clients.front(); }

  FakeClock clock;
  TestEngine engine;
  Session session;
  ContextHUD* hud = nullptr;
};

void BM_HudFrame(benchmark::State& state) {
  HudGame game;
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  double tickSeconds = 0.0, drawSeconds = 0.0;
  for (auto _ : state) {
    // One more than is shown, so that five stay on screen as the oldest scroll away.
    while (game.hud->banners.getCount() < ContextHUD::SHOWN_BANNERS + 1)
      game.hud->addBanner(new BonusBanner("Multi-kill", "1,200", 0x80FF00FF));
    OnRole on(game.client());
    auto start = std::chrono::steady_clock::now();
    game.hud->tick(0.0, 0.0);
    auto ticked = std::chrono::steady_clock::now();
    device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
    device->beginScene();
    game.hud->render();
    device->endScene();
    auto drawn = std::chrono::steady_clock::now();
    tickSeconds += std::chrono::duration<double>(ticked - start).count();
    drawSeconds += std::chrono::duration<double>(drawn - ticked).count();
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
    kiv->pKivGraphics->present();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tick_us"] = benchmark::Counter(tickSeconds * 1e6 / n);
  state.counters["draw_us"] = benchmark::Counter(drawSeconds * 1e6 / n);
  const auto& stats = device->stats();
  state.counters["draws"] =
      benchmark::Counter(static_cast<double>(stats.draws) / static_cast<double>(stats.scenes));
}

BENCHMARK(BM_HudFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
