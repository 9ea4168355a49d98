// Whole games of a local session with empty waves, played headless on the engine clock: the
// server and its client in one process over a lossy loopback link.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/TargetArea.h"
#include "game/enemies/Vorplet.h"
#include "game/frontend/ContextHUD.h"
#include "support/GameWorld.h"
#include "support/Session.h"

namespace {

using S = GameController::State;
using Vec3 = plat::math::Vec3;

struct Step {
  int32_t state;
  double time;
  int32_t waveNumber;
};

// The states each machine's controller went through, with the time it entered them.
struct Recorder {
  NetRole* role;
  std::vector<Step> steps;
  void look(double now) {
    GameController* gc = controllerOf(*role);
    if (gc == nullptr || gc->state == 0) return;
    if (steps.empty() || steps.back().state != gc->state) steps.push_back({gc->state, now, gc->waveNumber});
  }
  std::vector<int32_t> states() const {
    std::vector<int32_t> out;
    for (const Step& s : steps) out.push_back(s.state);
    return out;
  }
};

struct Game {
  Game(FakeClock& clock, TestEngine& engine, uint32_t seed)
      : session(clock, engine, seed, LossyLink::Faults{}, 4, true),
        client(session.addClient(Session::playerNamed("Ann"))) {
    session.setFrameLength(0.05);
    server.role = session.server.get();
    remote.role = &client;
  }
  void frame() {
    if (beforeServerTick) beforeServerTick();
    session.frame();
    if (emptyWaves) emptyTheWave();
    server.look(session.now());
    remote.look(session.now());
  }
  bool runUntil(const std::function<bool()>& done, double maxSeconds) {
    return runFramesUntil(done, maxSeconds, [this] { frame(); });
  }
  GameController* serverGc() { return controllerOf(*session.server); }
  // Whatever a wave brings is taken away on every machine as soon as it comes, as the cheat key
  // does, so every wave ends when it runs.
  void emptyTheWave() {
    GameController* controller = serverGc();
    KivBase* enemies = controller != nullptr ? controller->getLayer(GameController::ENEMY_LAYER) : nullptr;
    if (enemies == nullptr || enemies->firstChild() == nullptr) return;
    OnRole on(*session.server);
    enemies->clear();
  }
  GameController* clientGc() { return controllerOf(client); }
  std::string clientLine(int line) {
    OnRole on(client);
    return clientGc()->getHud()->getLine(line)->text;
  }
  PlayerInfo* serverPlayer() { return playerOf(*session.server, client.hostUID); }
  bool ended() { return session.server->quitReason == 3 && client.quitReason == 3; }

  // Up to the greeting of the wave, what came before it taken away.
  bool reachWave(int32_t number) {
    return runUntil(
        [&] {
          GameController* gc = serverGc();
          return gc != nullptr && gc->waveNumber == number && gc->state == S::WAVE_GREETING;
        },
        600.0);
  }
  // Creatures of the wave made on the server as its builders make them, so that every machine
  // counts them as it hears of them.
  std::vector<Vorplet*> spawnVorplets(int count) {
    OnRole on(*session.server);
    std::vector<Vorplet*> made;
    for (int i = 0; i < count; ++i) {
      auto* v = new Vorplet();
      session.server->registerObject(v, 0);
      v->construct();
      v->callNetPostReplicate();
      v->getNavigator()->jumpTo(Vec3{-200.0f + 40.0f * static_cast<float>(i), 100.0f, 0.0f}, 0.0f, 0.0f);
      serverGc()->getLayer(GameController::ENEMY_LAYER)->add(v);
      made.push_back(v);
    }
    return made;
  }
  // Each shot down by the player's ship on the server.
  void shootDown(const std::vector<Vorplet*>& creatures, PlayerInfo* by) {
    OnRole on(*session.server);
    auto* ship = static_cast<GameObject*>(by->ship.get());
    for (Vorplet* v : creatures) v->firstTargetArea()->hit(ship, 100000, 2, v->position);
  }
  int32_t scoreOf(NetRole& role, uint32_t owner) { return playerOf(role, owner)->score; }
  // A second client, once it holds the game and both players.
  bool seesBothPlayers(Client& late) {
    return runUntil(
        [&] {
          return session.allConnected() && controllerOf(late) != nullptr && rootOf(late)->countPlayers() == 2;
        },
        30.0);
  }

  Session session;
  Client& client;
  Recorder server, remote;
  bool emptyWaves = true;
  std::function<void()> beforeServerTick;
};

// 1 to 4, every wave from its start to its end, a checkpoint after each, the warp at each star
// system's end, and after the last the completed game, its ending and the end.
std::vector<int32_t> wholeGame() {
  std::vector<int32_t> flow = {S::NEW_GAME, S::STORY, S::APPROACH, S::SYSTEM_START};
  const int waves[GameController::CHAPTERS] = {1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  for (int c = 0; c < GameController::CHAPTERS; ++c) {
    for (int i = 0; i < waves[c]; ++i) {
      flow.insert(flow.end(), {S::WAVE_START, S::WAVE_GREETING, S::WAVE_RUNNING, S::WAVE_END});
      if (i + 1 < waves[c])
        flow.push_back(S::CHECKPOINT);
      else if (c < 12)
        flow.insert(flow.end(), {S::SYSTEM_CLEARED, S::CHECKPOINT, S::WARP, S::ARRIVAL, S::STORY, S::APPROACH,
                                 S::SYSTEM_START});
      else
        flow.insert(flow.end(), {S::CHECKPOINT, S::GAME_COMPLETED, S::ENDING_STORY, S::END});
    }
  }
  return flow;
}

// The time from entering one state to entering the next, for every pair of states in that order
// that the condition picks; within a frame of what was asked, as the countdown may start in the
// frame in which it was set.
void expectDelays(const std::vector<Step>& steps, int32_t from, int32_t to, double delay, const char* what) {
  int seen = 0;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i].state != from || steps[i + 1].state != to) continue;
    ++seen;
    double took = steps[i + 1].time - steps[i].time;
    EXPECT_NEAR(took, delay, 0.051) << what << " at wave " << steps[i].waveNumber;
  }
  EXPECT_GT(seen, 0) << what;
}

}  // namespace

TEST(GameControllerSession, AWholeGameRunsFromThePrologueToTheEndAlikeOnServerAndClient) {
  FakeClock clock;
  TestEngine engine;
  Game g(clock, engine, 11);
  ProfileData& profile = ProfileManager::running->getCurrent();
  std::string unlockLine;
  ASSERT_TRUE(g.runUntil(
      [&] {
        if (unlockLine.empty() && g.clientGc() != nullptr && g.clientGc()->state == S::GAME_COMPLETED)
          unlockLine = g.clientLine(9);
        return g.ended();
      },
      3000.0));

  EXPECT_EQ(g.server.states(), wholeGame());
  EXPECT_EQ(g.remote.states(), g.server.states()) << "the client follows every state";
  const std::vector<Step>& steps = g.server.steps;
  struct Delay {
    int32_t from, to;
    double delay;
    const char* what;
  };
  const Delay delays[] = {
      {S::APPROACH, S::SYSTEM_START, 3.0, "approach"},
      {S::SYSTEM_START, S::WAVE_START, 4.0, "star system start"},
      {S::WAVE_START, S::WAVE_GREETING, 3.0, "wave start"},
      {S::WAVE_GREETING, S::WAVE_RUNNING, 0.1, "greeting"},
      {S::SYSTEM_CLEARED, S::CHECKPOINT, 3.0, "system cleared"},
      {S::ARRIVAL, S::STORY, 2.0, "arrival"},
      {S::GAME_COMPLETED, S::ENDING_STORY, 10.0, "game completed"},
  };
  for (const Delay& d : delays) expectDelays(steps, d.from, d.to, d.delay, d.what);
  // After a wave: 1.5 s, or 3 s before a boss wave, a star system's end and the game's end.
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i].state != S::WAVE_END) continue;
    int32_t next = steps[i].waveNumber;  // the wave end has counted on already
    bool bossNext = next % 10 == 0;
    double delay = steps[i + 1].state == S::CHECKPOINT && !bossNext && next != 121 ? 1.5 : 3.0;
    double took = steps[i + 1].time - steps[i].time;
    EXPECT_NEAR(took, delay, 0.051) << "before wave " << next;
  }
  double warps[] = {5.0, 7.0};
  int warp = 0;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i].state != S::WARP) continue;
    double took = steps[i + 1].time - steps[i].time;
    EXPECT_NEAR(took, warps[warp == 0 ? 0 : 1], 0.051) << "warp " << warp;
    ++warp;
  }
  EXPECT_EQ(warp, 12);

  GameController* gc = g.serverGc();
  EXPECT_EQ(gc->chapter, GameController::COMPLETED);
  EXPECT_EQ(gc->waveNumber, 121);
  EXPECT_FLOAT_EQ(gc->gameProgress, 1.0f);
  EXPECT_EQ(g.clientGc()->waveNumber, 121);
  EXPECT_EQ(profile.statistics.gamesPlayed, 1);
  EXPECT_EQ(profile.statistics.gamesCompleted, 1);
  EXPECT_DOUBLE_EQ(profile.statistics.time, gc->gameStats.time) << "the game's statistics go to the profile";
  EXPECT_GT(gc->gameStats.time, 121 * 4.6) << "every wave's time summed";
  EXPECT_FALSE(profile.bSavegame[0]) << "a completed game leaves no checkpoint";
  EXPECT_FALSE(profile.bSavegame[1]);
  // No life and no missile lost in any star system after the prologue, nor in the whole game; the
  // easiest difficulty; nothing of what empty waves cannot give.
  const int32_t medals[ProfileData::MEDALS] = {0, 0, 0, 0, 0, 12, 12, -1, 1, 1, 1, 0, 0};
  for (int i = 0; i < ProfileData::MEDALS; ++i) {
    if (medals[i] < 0) continue;
    EXPECT_EQ(profile.medals[i], medals[i]) << "medal " << i;
  }
  const bool earned[ProfileData::UNLOCKABLES] = {false, false, false, false, true, false, false};
  for (int i = 0; i < ProfileData::UNLOCKABLES; ++i) EXPECT_EQ(profile.unlockEarned[i], earned[i]) << i;
  EXPECT_EQ(unlockLine, "New unlockables are now available!");
  int32_t lives = g.serverPlayer()->lives;
  EXPECT_GE(g.serverPlayer()->score, 25000 * lives) << "every life left is worth 25000 at the end";
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(log.find("Saving progress: WAVE (1)"), std::string::npos) << "none after the prologue";
  EXPECT_NE(log.find("Saving progress: WAVE (2)"), std::string::npos);
  EXPECT_NE(log.find("Saving progress: PLANET (2)"), std::string::npos);
  EXPECT_NE(log.find("Saving progress: WAVE (120)"), std::string::npos);
}

TEST(GameControllerSession, ALostGameEndsAndTheCheckpointsStartTheNextGames) {
  FakeClock clock;
  TestEngine engine;
  ProfileData& profile = ProfileManager::running->getCurrent();
  {
    Game g(clock, engine, 12);
    ASSERT_TRUE(g.runUntil(
        [&] {
          return g.clientGc() != nullptr && g.clientGc()->waveNumber == 13 &&
                 g.clientGc()->state == S::WAVE_RUNNING;
        },
        600.0));
    EXPECT_EQ(worldDifference(*g.session.server, g.client), "") << "both machines hold the same game";
  }
  ASSERT_TRUE(profile.bSavegame[0]);
  ASSERT_TRUE(profile.bSavegame[1]);
  {
    // The wave checkpoint comes first: its star system is announced again, then its wave runs.
    Game g(clock, engine, 13);
    ASSERT_TRUE(g.runUntil([&] { return rootOf(*g.session.server)->countPlayers() == 1; }, 5.0));
    double joined = g.session.now();
    ASSERT_TRUE(
        g.runUntil([&] { return g.clientGc() != nullptr && g.clientGc()->state == S::WAVE_START; }, 30.0));
    EXPECT_EQ(g.server.states(), (std::vector<int32_t>{S::SYSTEM_START, S::WAVE_START}));
    EXPECT_NEAR(g.server.steps[0].time - joined, 3.0, 0.051)
        << "3 s after the player came (the game waits for one)";
    GameController* gc = g.clientGc();
    EXPECT_EQ(gc->waveNumber, 13);
    EXPECT_EQ(gc->chapter, 2);
    EXPECT_EQ(gc->waveIndex, 2);
    // The wave's builder titles it over what the star system's start showed.
    EXPECT_EQ(g.clientLine(1), "Wave 13");
    EXPECT_EQ(g.clientLine(2), "Vorplet Geometry");
    // The last life goes: game over, its screen, the fade and the end.
    {
      OnRole on(*g.session.server);
      g.serverPlayer()->addScore(3000000);
      g.serverPlayer()->setLives(0);
    }
    ASSERT_TRUE(g.runUntil([&] { return g.ended(); }, 60.0));
    std::vector<int32_t> states = g.server.states();
    std::vector<int32_t> tail(states.end() - 4, states.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{S::GAME_OVER, S::GAME_OVER_SCREEN, S::GAME_OVER_FADE, S::END}));
    EXPECT_EQ(g.remote.states(), g.server.states());
    expectDelays(g.server.steps, S::GAME_OVER, S::GAME_OVER_SCREEN, 3.0, "game over");
    expectDelays(g.server.steps, S::GAME_OVER_SCREEN, S::GAME_OVER_FADE, 10.0, "game-over screen");
    expectDelays(g.server.steps, S::GAME_OVER_FADE, S::END, 2.0, "fade");
    EXPECT_EQ(g.clientLine(2), "Game Over!");
    EXPECT_EQ(profile.statistics.gamesPlayed, 1);
    EXPECT_EQ(profile.statistics.gamesCompleted, 0);
    EXPECT_EQ(ProfileManager::running->newestHighScore, 0) << "the game enters the high scores";
    EXPECT_EQ(SavedSettings::running->highScores[0].level, 14)
        << "the wave that ran has ended before the game is over";
  }
  EXPECT_FALSE(profile.bSavegame[0]) << "a lost game drops the wave checkpoint";
  ASSERT_TRUE(profile.bSavegame[1]) << "and keeps the star system's";
  {
    Game g(clock, engine, 14);
    ASSERT_TRUE(
        g.runUntil([&] { return g.clientGc() != nullptr && g.clientGc()->state == S::WAVE_START; }, 30.0));
    GameController* gc = g.clientGc();
    EXPECT_EQ(gc->waveNumber, 11);
    EXPECT_EQ(gc->chapter, 2);
    EXPECT_EQ(gc->waveIndex, 0);
  }
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Restored wave progress..."), std::string::npos);
  EXPECT_NE(log.find("Starting from planet checkpoint..."), std::string::npos);
}

// A player who joins during a wave has not counted what it spawned before; the server alone sees
// the whole wave, so the clean sweep is its decision, and every machine ends the wave with the same
// scores.
TEST(GameControllerSession, TheCleanSweepIsTheServersAlsoForAPlayerWhoJoinedDuringTheWave) {
  FakeClock clock;
  TestEngine engine;
  Game g(clock, engine, 21);
  ASSERT_TRUE(g.reachWave(16));  // closed for renovation: what it holds is what the test puts there
  g.emptyWaves = false;
  std::vector<Vorplet*> wave = g.spawnVorplets(10);
  Client& bob = g.session.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(g.seesBothPlayers(bob));
  ASSERT_EQ(g.serverGc()->state, S::WAVE_RUNNING);
  EXPECT_EQ(controllerOf(bob)->waveStats.enemiesSpawned, 0) << "the joiner never saw them come";
  g.shootDown(wave, g.serverPlayer());
  ASSERT_TRUE(g.runUntil(
      [&] { return g.serverGc()->waveNumber == 17 && controllerOf(bob)->waveNumber == 17; }, 10.0));
  g.session.run(1.0);

  uint32_t players[] = {g.client.hostUID, bob.hostUID};
  EXPECT_EQ(g.scoreOf(*g.session.server, bob.hostUID), 500) << "10 kills of the clean sweep for Bob too";
  for (uint32_t owner : players) {
    int32_t score = g.scoreOf(*g.session.server, owner);
    EXPECT_EQ(g.scoreOf(g.client, owner), score) << "Ann's machine";
    EXPECT_EQ(g.scoreOf(bob, owner), score) << "Bob's machine";
  }
}

// Each machine has a profile of its own; the server's difficulty is the session's, so damage and
// points come out alike everywhere, for a player who joins later too.
TEST(GameControllerSession, TheServersDifficultyHoldsOnEveryMachineWhateverItsOwnProfileSays) {
  FakeClock clock;
  TestEngine engine;
  ProfileData& profile = ProfileManager::running->getCurrent();
  profile.difficulty = 2;
  Game g(clock, engine, 22);
  g.beforeServerTick = [&] { profile.difficulty = 2; };
  g.session.beforeClientTick = [&](Client&) { profile.difficulty = 0; };
  ASSERT_TRUE(g.reachWave(1));
  g.emptyWaves = false;
  std::vector<Vorplet*> first = g.spawnVorplets(2);
  Client& bob = g.session.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(g.seesBothPlayers(bob));
  for (Client* c : {&g.client, &bob}) EXPECT_EQ(controllerOf(*c)->difficulty, 2) << c->settings.playerName;
  g.shootDown(first, g.serverPlayer());
  g.session.run(1.0);

  uint32_t ann = g.client.hostUID;
  for (Client* c : {&g.client, &bob}) {
    for (uint32_t owner : {ann, bob.hostUID}) {
      EXPECT_EQ(g.scoreOf(*c, owner), g.scoreOf(*g.session.server, owner)) << c->settings.playerName;
      EXPECT_EQ(playerOf(*c, owner)->extraLifeStep, playerOf(*g.session.server, owner)->extraLifeStep);
    }
  }
}
