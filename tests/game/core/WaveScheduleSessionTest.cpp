// A whole local game played headless over a lossy link with the cheats on: every wave of the
// schedule starts alike on the server and its client, the cheat key clears each formation, hazard
// and boss wave, and the field and bonus waves end when their objects have left.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/input/KivInput.h"
#include "game/core/GameController.h"
#include "game/core/GroupDelay.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/BossVorplet.h"
#include "game/frontend/AnimatedText.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/EffectWarningStrip.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

using S = GameController::State;
constexpr int kKeyF5 = 0x3F, kKeyF8 = 0x42;

GroupDelay* waveGroupOf(GameController* gc) {
  KivBase* layer = gc->getLayer(GameController::ENEMY_LAYER);
  return layer != nullptr ? dynamic_cast<GroupDelay*>(static_cast<KivBase*>(layer->pLast)) : nullptr;
}

// The waves that end by themselves: comets, meteors, snow and the bonus presents.
bool isField(int chapter, int index) {
  if (index == 9 || (chapter == 2 && index == 5)) return false;
  return chapter == 5 || chapter == 10 || index == 5 || index == 8;
}

struct BossWave {
  std::string line2, line3, line9;
  std::vector<const RuntimeClass*> bosses;
  std::vector<float> columns;  // where the giant creatures enter
  bool dangerZone;
};

struct Player {
  Player() : session(7, LossyLink::Faults{0.1, 0.05, 0.02, 0.02}, 4, true), client(session.addClient()) {
    session.setFrameLength(0.05);
    SavedSettings::running->bAllowCheats = true;
  }

  // One frame with the keys held for the server's tick.
  void frame(std::initializer_list<int> keys) {
    for (int k : keys) {
      kiv->pKivInput->keyTable[k] = 0x80;
      kiv->pKivInput->previousKeyTable[k] = 0;
    }
    session.frame();
    for (int k : keys) kiv->pKivInput->keyTable[k] = 0;
  }

  void play() {
    int32_t serverState = 0, clientState = 0;
    int32_t firstId = 0, lastId = 0, pressedFor = -1;
    double end = session.now() + 6000.0;
    while (!(session.server->quitReason == 3 && client.quitReason == 3) && session.now() < end) {
      GameController* s = controllerOf(*session.server);
      GameController* c = controllerOf(client);
      bool running = s != nullptr && s->state == S::WAVE_RUNNING && s->waveNumber != pressedFor;
      bool clear = running && !isField(s->chapter, s->waveIndex);
      if (running) {
        cleared[s->waveNumber] = clear;
        pressedFor = s->waveNumber;
      }
      if (clear)
        frame({kKeyF8});
      else
        frame({});
      s = controllerOf(*session.server);
      c = controllerOf(client);
      if (s != nullptr && s->state != serverState) {
        serverState = s->state;
        if (serverState == S::WAVE_START) {
          waveStart[s->waveNumber] = session.now();
          GroupDelay* group = waveGroupOf(s);
          firstId = group != nullptr ? group->UID : nextId(*session.server);
          lastId = nextId(*session.server) - 1;
          serverWaves[s->waveNumber] = creationsSince(*session.server, firstId);
          frame({kKeyF5});  // a life for every wave, so that the game lasts
        }
        if (serverState == S::WAVE_END)
          waveLength[s->waveNumber - 1] = session.now() - waveStart[s->waveNumber - 1];
      }
      if (c != nullptr && c->state != clientState) {
        clientState = c->state;
        if (clientState == S::WAVE_START) {
          std::vector<Creation> made;
          for (const Creation& k : creationsSince(client, firstId))
            if (k.id <= lastId) made.push_back(k);
          clientWaves[c->waveNumber] = made;
          if (c->waveIndex == 9 || c->chapter == 0) bossWaves[c->chapter] = readBossWave(c);
        }
      }
    }
  }

  BossWave readBossWave(GameController* c) {
    OnRole on(client);
    BossWave b;
    ContextHUD* hud = c->getHud();
    b.line2 = hud->getLine(2)->text;
    b.line3 = hud->getLine(3)->text;
    b.line9 = hud->getLine(9)->text;
    GroupDelay* group = waveGroupOf(c);
    for (KivBase* k = group != nullptr ? group->getQueue()->firstChild() : nullptr; k != nullptr;
         k = k->nextSibling()) {
      b.bosses.push_back(k->getRuntimeClass());
      if (auto* v = dynamic_cast<BossVorplet*>(k)) {
        auto* entry = static_cast<NavGotoBezier*>(v->getNavigator()->firstChild());
        b.columns.push_back(entry->path.evaluate(0.0f).x);
      }
    }
    b.dangerZone = false;
    for (KivBase* e = c->getLayer(GameController::LOW_EFFECT_LAYER)->firstChild(); e != nullptr;
         e = e->nextSibling()) {
      auto* zone = dynamic_cast<EffectDangerZone*>(e);
      if (zone != nullptr && zone->position.x == 0.0f && zone->position.y == -240.0f) b.dangerZone = true;
    }
    return b;
  }

  Session session;
  Client& client;
  std::map<int32_t, std::vector<Creation>> serverWaves, clientWaves;
  std::map<int32_t, double> waveStart, waveLength;
  std::map<int32_t, bool> cleared;
  std::map<int, BossWave> bossWaves;
};

const RuntimeClass* kind(const char* name) {
  return RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name));
}

TEST(WaveScheduleSession, EveryWaveStartsAlikeOnEveryMachineAndIsClearedOrLeavesByItself) {
  Player p;
  p.play();
  ASSERT_EQ(p.session.server->quitReason, 3) << "the game reached its end";
  ASSERT_EQ(p.serverWaves.size(), 121u);
  for (const auto& [wave, made] : p.serverWaves) {
    EXPECT_EQ(made.empty(), wave == 16) << "wave " << wave << " (16 is closed, its group gone at once)";
    EXPECT_EQ(p.clientWaves[wave], made) << "wave " << wave;
  }
  for (const auto& [wave, length] : p.waveLength) {
    int chapter = wave == 0 ? 0 : (wave - 1) / 10 + 1, index = wave == 0 ? 0 : (wave - 1) % 10;
    if (wave == 16) continue;  // closed: its group is empty
    if (isField(chapter, index))
      EXPECT_GT(length, 12.0) << "wave " << wave << " ends when its last object has left";
    else
      EXPECT_TRUE(p.cleared[wave]) << "wave " << wave;
  }

  const struct {
    int chapter;
    BossWave wave;
  } bosses[] = {
      {0, {"Show 'em who's boss!", "", "", {kind("BossVorpletA")}, {0.0f}, false}},
      {1, {"U.V.O.* encounter!", "", "* Unidentified Vorplet Object", {kind("BossUfoA")}, {}, false}},
      {2, {"Blast from the past", "It's the Mother-Hen ship!", "", {kind("BossMotherHen")}, {}, false}},
      {3,
       {"It gets cold in space...", "...let's turn up the heat!", "", {kind("BossClothesA")}, {0.0f}, false}},
      {4, {"Another U.V.O. sighting!", "It's definitely hostile!", "", {kind("BossUfoB")}, {}, false}},
      {5, {"What's this?", "A mysterious ship approaches...", "", {kind("BossSphereship")}, {}, true}},
      {6,
       {"Congratulations, they're twins!",
        "",
        "",
        {kind("BossVorpletB"), kind("BossVorpletB")},
        {-200.0f, 200.0f},
        false}},
      {7, {"Close Encounters", "...of the vorplet kind!", "", {kind("BossUfoC")}, {}, false}},
      {8, {"Is it hot in here?", "... or is it just me?", "", {kind("BossClothesB")}, {0.0f}, false}},
      {9,
       {"Attack of the Clones!",
        "",
        "",
        {kind("BossVorpletC"), kind("BossVorpletC"), kind("BossVorpletC"), kind("BossVorpletC")},
        {-300.0f, -100.0f, 100.0f, 300.0f},
        false}},
      {10, {"U.V.O. approaching!", "", "", {kind("BossUfoD")}, {}, false}},
      {11, {"You can leave your hat on!", "", "", {kind("BossClothesC")}, {0.0f}, false}},
      {12, {"The Zelm-Star\x99!", "Now you'll pay for everything!", "", {kind("BossZelmA")}, {}, false}},
  };
  for (const auto& b : bosses) {
    const BossWave& got = p.bossWaves[b.chapter];
    EXPECT_EQ(got.line2, b.wave.line2) << b.chapter;
    if (!b.wave.line3.empty()) {
      EXPECT_EQ(got.line3, b.wave.line3) << b.chapter;
    }
    if (!b.wave.line9.empty()) {
      EXPECT_EQ(got.line9, b.wave.line9) << b.chapter;
    }
    EXPECT_EQ(got.bosses, b.wave.bosses) << b.chapter;
    EXPECT_EQ(got.columns, b.wave.columns) << b.chapter;
    EXPECT_EQ(got.dangerZone, b.wave.dangerZone) << b.chapter;
  }
}

}  // namespace
