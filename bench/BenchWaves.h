// A session of four players whose first wave is the one asked for, run until that wave has been
// going a while: the scene of the wave, volley and boss benchmarks; the clock they time it by, and
// what they measure of a client (what it receives beside the line rates, the draw submission).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "bench/BenchEngine.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Server.h"
#include "game/core/GameController.h"
#include "game/core/RootObject.h"
#include "game/frontend/ContextBlender.h"
#include "support/Session.h"

inline GameController* benchControllerOf(NetRole& role) {
  auto* root = dynamic_cast<RootObject*>(role.root);
  return root != nullptr ? root->getGameController() : nullptr;
}

inline std::unique_ptr<Session> sessionInWave(int waveNumber, double into) {
  auto s =
      std::make_unique<Session>(benchEngine->clock, benchEngine->engine, 3, LossyLink::Faults{}, 4, true);
  for (const char* name : {"Ann", "Bob", "Cy", "Dee"}) s->addClient(Session::playerNamed(name));
  s->setFrameLength(0.05);
  int chapter = (waveNumber - 1) / 10 + 1, index = (waveNumber - 1) % 10;
  // Every machine's controller counts the coming wave as that one.
  auto everyoneWaits = [&] {
    if (benchControllerOf(*s->server) == nullptr ||
        benchControllerOf(*s->server)->state != GameController::SYSTEM_START)
      return false;
    for (auto& c : s->clients) {
      GameController* gc = benchControllerOf(*c);
      if (gc == nullptr || gc->state != GameController::SYSTEM_START) return false;
    }
    return true;
  };
  s->runUntil(everyoneWaits, 120.0);
  GameController* all[5] = {benchControllerOf(*s->server)};
  for (size_t i = 0; i < s->clients.size(); ++i) all[i + 1] = benchControllerOf(*s->clients[i]);
  for (GameController* gc : all) {
    gc->chapter = chapter;
    gc->waveIndex = index;
    gc->waveNumber = waveNumber;
  }
  s->runUntil([&] { return benchControllerOf(*s->server)->state == GameController::WAVE_RUNNING; }, 30.0);
  s->run(into);
  return s;
}

inline double microsecondsOf(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One frame of the session at 20 Hz (one network step), as Session::frame runs it, timing the
// server's tick and the first client's.
struct FrameTimes {
  double server, firstClient;
};
inline FrameTimes timedFrame(Session& s) {
  ++kiv->frames;
  s.fakeClock.advance(0.05);
  kiv->timer.wait();
  double t = kiv->getTime(), dt = kiv->getFrameTime();
  FrameTimes times{microsecondsOf([&] { s.server->tick(t, dt); }), 0.0};
  s.pump();
  for (size_t i = 0; i < s.clients.size(); ++i) {
    double took = microsecondsOf([&] { s.clients[i]->tick(t, dt); });
    s.pump();
    if (i == 0) times.firstClient = took;
  }
  return times;
}

// What the connection has received so far, the open record of its statistics with the closed.
inline int64_t bytesIn(const NetConnection& c) {
  const auto& history = c.getStatsHistory();
  return int64_t{c.totalStats.bytesIn} + (history.empty() ? 0 : history.back()->bytesIn);
}

// What it has sent so far, likewise.
inline int64_t bytesOut(const NetConnection& c) {
  const auto& history = c.getStatsHistory();
  return int64_t{c.totalStats.bytesOut} + (history.empty() ? 0 : history.back()->bytesOut);
}

// The line rates of the four connection types of the network settings, in bytes a second.
struct ConnectionBudget {
  const char* name;
  double bytesPerSecond;
};
constexpr ConnectionBudget kConnectionBudgets[4] = {
    {"56k", 56000.0 / 8.0}, {"ISDN", 64000.0 / 8.0}, {"ADSL", 512000.0 / 8.0}, {"T1", 1544000.0 / 8.0}};

// Microseconds of the submission of the client's play field. A clear of the whole frame comes
// first, as each frame of the game starts with one: the windowless device then drops what it has
// not rasterised yet, so that only the submission is timed.
inline double playFieldSubmission(Client& client) {
  NetRole* saved = currentNetRole;
  currentNetRole = &client;
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
  device->beginScene();
  double took = microsecondsOf([&] { benchControllerOf(client)->getWorld()->render(); });
  device->endScene();
  currentNetRole = saved;
  return took;
}
