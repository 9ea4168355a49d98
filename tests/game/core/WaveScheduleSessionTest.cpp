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
#include "game/frontend/ContextBackground.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/EffectWarningStrip.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

using S = GameController::State;
// Indices into the input's key table. play() presses F8 once for each running wave that must be
// cleared, and F5 in the frame after the server starts a wave.
constexpr int kKeyF5 = 0x3F, kKeyF8 = 0x42;

// Looks only at the last child of the enemy layer, so it finds the wave's group only while nothing
// newer stands behind it. The result is null when there is no layer, no child or a last child of
// another type, and callers must expect that.
GroupDelay* waveGroupOf(GameController* gc) {
  KivBase* layer = gc->getLayer(GameController::ENEMY_LAYER);
  return layer != nullptr ? dynamic_cast<GroupDelay*>(static_cast<KivBase*>(layer->pLast)) : nullptr;
}

// The waves that end by themselves: comets, meteors, snow and the bonus presents.
bool isField(int chapter, int index) {
  // Exceptions come first: index 9 is a boss even in chapters 5 and 10, and chapter 2 index 5 is
  // the closed wave 16, which the index == 5 rule below would otherwise take for a field.
  if (index == 9 || (chapter == 2 && index == 5)) return false;
  return chapter == 5 || chapter == 10 || index == 5 || index == 8;
}

// Holds both the expected row of the table and what readBossWave() finds on the client. The bosses
// and columns stand in queue order, and that order is compared too.
struct BossWave {
  std::string line2, line3, line9;  // what each line shows as the wave starts ("" for nothing)
  std::vector<const RuntimeClass*> bosses;
  std::vector<float> columns;  // where the giant creatures enter
  bool dangerZone;
  int32_t music;
  bool scrolling;
  double footnoteSeconds = 0.0;  // how long line 9 shows from the wave's start
};

// What the line shows: its text while its characters are there, else nothing.
std::string shown(AnimatedText* line) {
  // The text alone is not enough, since a line keeps its string after its characters have faded.
  return line->firstChild() != nullptr ? line->text : std::string();
}

struct Player {
  Player() : session(7, LossyLink::Faults{0.1, 0.05, 0.02, 0.02}, 4, true), client(session.addClient()) {
    session.setFrameLength(0.05);
    SavedSettings::running->bAllowCheats = true;
  }

  // One frame with the keys held for the server's tick.
  void frame(std::initializer_list<int> keys) {
    for (int k : keys) {
      kiv->pKivInput->keyTable[k] = 0x80;
      // With the previous state cleared, the key reads as newly pressed, even if the frame before
      // pressed it as well.
      kiv->pKivInput->previousKeyTable[k] = 0;
    }
    session.frame();
    // Released at once, so that a later frame does not see the key still down.
    for (int k : keys) kiv->pKivInput->keyTable[k] = 0;
  }

  // Runs frames until server and client have both quit with reason 3, or 6000 on the session's
  // clock have passed. Before each frame it decides on the clearing key; after it, it compares
  // both states with those last seen and records what a change brings.
  void play() {
    int32_t serverState = 0, clientState = 0;
    int32_t firstId = 0, lastId = 0, pressedFor = -1;
    double end = session.now() + 6000.0;
    while (!(session.server->quitReason == 3 && client.quitReason == 3) && session.now() < end) {
      GameController* s = controllerOf(*session.server);
      GameController* c = controllerOf(client);
      // pressedFor lets each wave through once, in the first frame it is seen running. It starts
      // at -1 because wave numbers start at 0.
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
      // Fetched again because the frame may have made or removed a controller.
      s = controllerOf(*session.server);
      c = controllerOf(client);
      if (s != nullptr && s->state != serverState) {
        serverState = s->state;
        if (serverState == S::WAVE_START) {
          waveStart[s->waveNumber] = session.now();
          GroupDelay* group = waveGroupOf(s);
          // The ids from the group's own to the last one given out belong to the wave. With a
          // group of id 480 and 500 next, that is 480 to 499; with no group it is 500 to 499, an
          // empty range.
          firstId = group != nullptr ? group->UID : nextId(*session.server);
          lastId = nextId(*session.server) - 1;
          // Read before the extra frame below, so that nothing made in that frame counts as part
          // of the wave.
          serverWaves[s->waveNumber] = creationsSince(*session.server, firstId);
          frame({kKeyF5});  // a life for every wave, so that the game lasts
        }
        // By now waveNumber has moved on: when wave 5 ends it is 6, so the length is filed under 6
        // - 1.
        if (serverState == S::WAVE_END)
          waveLength[s->waveNumber - 1] = session.now() - waveStart[s->waveNumber - 1];
      }
      if (c != nullptr && c->state != clientState) {
        clientState = c->state;
        if (clientState == S::WAVE_START) {
          std::vector<Creation> made;
          // The client gets here later than the server and may already hold newer objects, so ids
          // past lastId are dropped. The range is still this wave's only if the server has not
          // started another one meanwhile.
          for (const Creation& k : creationsSince(client, firstId))
            if (k.id <= lastId) made.push_back(k);
          clientWaves[c->waveNumber] = made;
          // Chapter 0 has a single wave, its boss, at index 0.
          if (c->waveIndex == 9 || c->chapter == 0) {
            bossWaves[c->chapter] = readBossWave(c);
            footnote = {c->chapter, session.now()};
          }
        }
      }
      if (footnote.first >= 0 && c != nullptr) {
        OnRole on(client);
        if (!shown(c->getHud()->getLine(9)).empty())
          bossWaves[footnote.first].footnoteSeconds = session.now() - footnote.second;
        else if (session.now() > footnote.second)
          footnote.first = -1;
      }
    }
  }

  // Must run as the client enters WAVE_START, while the bosses still wait in the group's queue.
  // footnoteSeconds is left at 0.0 for play() to fill.
  BossWave readBossWave(GameController* c) {
    OnRole on(client);
    BossWave b;
    ContextHUD* hud = c->getHud();
    b.line2 = shown(hud->getLine(2));
    b.line3 = shown(hud->getLine(3));
    b.line9 = shown(hud->getLine(9));
    b.music = c->musicId;
    // Tests the target velocity, not the current one, so stars that are still slowing down already
    // count as stopped.
    b.scrolling = !(c->getBackground()->velocity.target == plat::math::Vec3{});
    GroupDelay* group = waveGroupOf(c);
    for (KivBase* k = group != nullptr ? group->getQueue()->firstChild() : nullptr; k != nullptr;
         k = k->nextSibling()) {
      b.bosses.push_back(k->getRuntimeClass());
      if (auto* v = dynamic_cast<BossVorplet*>(k)) {
        // The cast is unchecked: the first child of such a boss's navigator has to be its entry
        // path. The path's point at 0 is its start, whose x is the column.
        auto* entry = static_cast<NavGotoBezier*>(v->getNavigator()->firstChild());
        b.columns.push_back(entry->path.evaluate(0.0f).x);
      }
    }
    b.dangerZone = false;
    for (KivBase* e = c->getLayer(GameController::LOW_EFFECT_LAYER)->firstChild(); e != nullptr;
         e = e->nextSibling()) {
      auto* zone = dynamic_cast<EffectDangerZone*>(e);
      // Only a zone centred at exactly (0, -240) counts; other warnings in this layer are ignored.
      if (zone != nullptr && zone->position.x == 0.0f && zone->position.y == -240.0f) b.dangerZone = true;
    }
    return b;
  }

  Session session;
  // Declared after session because members are initialised in this order and the client comes from
  // the session.
  Client& client;
  std::map<int32_t, std::vector<Creation>> serverWaves, clientWaves;
  std::map<int32_t, double> waveStart, waveLength;
  std::map<int32_t, bool> cleared;
  std::map<int, BossWave> bossWaves;
  // The boss wave whose line 9 is being timed, and when it started on the client.
  std::pair<int, double> footnote{-1, 0.0};
};

// The bosses are compared as pointers, so the expected classes come from the same registry as
// those the objects report.
const RuntimeClass* kind(const char* name) {
  return RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name));
}

TEST(WaveScheduleSession, EveryWaveStartsAlikeOnEveryMachineAndIsClearedOrLeavesByItself) {
  Player p;
  p.play();
  ASSERT_EQ(p.session.server->quitReason, 3) << "the game reached its end";
  // One wave in chapter 0 and ten in each of the twelve others.
  ASSERT_EQ(p.serverWaves.size(), 121u);
  for (const auto& [wave, made] : p.serverWaves) {
    EXPECT_EQ(made.empty(), wave == 16) << "wave " << wave << " (16 is closed, its group gone at once)";
    // A wave the client never started reads as an empty list here and fails against the server's.
    EXPECT_EQ(p.clientWaves[wave], made) << "wave " << wave;
  }
  for (const auto& [wave, length] : p.waveLength) {
    // Turns the running number back into chapter and index: wave 16 gives 15 / 10 + 1 = 2 and 15 %
    // 10 = 5, wave 120 gives 12 and 9.
    int chapter = wave == 0 ? 0 : (wave - 1) / 10 + 1, index = wave == 0 ? 0 : (wave - 1) % 10;
    if (wave == 16) continue;  // closed: its group is empty
    if (isField(chapter, index))
      EXPECT_GT(length, 12.0) << "wave " << wave << " ends when its last object has left";
    else
      EXPECT_TRUE(p.cleared[wave]) << "wave " << wave;
  }

  // The announcement's lines (nothing where the schedule has none), the bosses, the giant
  // creatures' columns, the danger zone, the music, whether the stars still scroll, and how long
  // the footnote shows.
  const struct {
    int chapter;
    BossWave wave;
  } bosses[] = {
      {0, {"Show 'em who's boss!", "", "", {kind("BossVorpletA")}, {0.0f}, false, 4, false, 0.0}},
      {1,
       {"U.V.O.* encounter!",
        "",
        "* Unidentified Vorplet Object",
        {kind("BossUfoA")},
        {},
        false,
        4,
        false,
        5.0}},
      {2,
       {"Blast from the past",
        "It's the Mother-Hen ship!",
        "",
        {kind("BossMotherHen")},
        {},
        false,
        4,
        false,
        0.0}},
      {3,
       {"It gets cold in space...",
        "...let's turn up the heat!",
        "",
        {kind("BossClothesA")},
        {0.0f},
        false,
        4,
        false,
        0.0}},
      {4,
       {"Another U.V.O. sighting!",
        "It's definitely hostile!",
        "",
        {kind("BossUfoB")},
        {},
        false,
        4,
        false,
        0.0}},
      {5,
       {"What's this?",
        "A mysterious ship approaches...",
        "",
        {kind("BossSphereship")},
        {},
        true,
        4,
        false,
        0.0}},
      {6,
       {"Congratulations, they're twins!",
        "",
        "",
        {kind("BossVorpletB"), kind("BossVorpletB")},
        {-200.0f, 200.0f},
        false,
        4,
        false,
        0.0}},
      {7, {"Close Encounters", "...of the vorplet kind!", "", {kind("BossUfoC")}, {}, false, 4, false, 0.0}},
      {8,
       {"Is it hot in here?",
        "... or is it just me?",
        "",
        {kind("BossClothesB")},
        {0.0f},
        false,
        4,
        false,
        0.0}},
      {9,
       {"Attack of the Clones!",
        "",
        "",
        {kind("BossVorpletC"), kind("BossVorpletC"), kind("BossVorpletC"), kind("BossVorpletC")},
        {-300.0f, -100.0f, 100.0f, 300.0f},
        false,
        4,
        false,
        0.0}},
      {10, {"U.V.O. approaching!", "", "", {kind("BossUfoD")}, {}, false, 4, false, 0.0}},
      {11, {"You can leave your hat on!", "", "", {kind("BossClothesC")}, {0.0f}, false, 4, false, 0.0}},
      {12,
       {"The Zelm-Star\x99!",
        "Now you'll pay for everything!",
        "",
        {kind("BossZelmA")},
        {},
        false,
        5,
        false,
        0.0}},
  };
  for (const auto& b : bosses) {
    SCOPED_TRACE(b.chapter);
    const BossWave& got = p.bossWaves[b.chapter];
    EXPECT_EQ(got.line2, b.wave.line2);
    EXPECT_EQ(got.line3, b.wave.line3);
    EXPECT_EQ(got.line9, b.wave.line9);
    EXPECT_EQ(got.bosses, b.wave.bosses);
    EXPECT_EQ(got.columns, b.wave.columns);
    EXPECT_EQ(got.dangerZone, b.wave.dangerZone);
    EXPECT_EQ(got.music, b.wave.music);
    EXPECT_EQ(got.scrolling, b.wave.scrolling);
    // Its seconds and the fades around them, to the frame.
    EXPECT_GE(got.footnoteSeconds, b.wave.footnoteSeconds);
    // The 5 second footnote must last from 5.0 to just under 6.1; where none is expected, the time
    // must stay at 0.
    EXPECT_LT(got.footnoteSeconds, b.wave.footnoteSeconds > 0.0 ? b.wave.footnoteSeconds + 1.1 : 0.001);
  }
}

}  // namespace
