/*
 * These tests drive one GameController through its serialization, damage, career, wave, message
 * and cheat code, then read the results back from its fields, its layers and the running profile.
 * A test builds a world, sets the controller's fields directly, makes one call or lets the world
 * run for a moment, and compares. Rows of a table mostly get a fresh world, so that nothing
 * earned, hit or spawned in one row reaches the next. The profile, the settings and the key tables
 * are reached through global pointers, so a test changes them only after its world has been built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/net/Packet.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/TargetArea.h"
#include "game/frontend/ContextBackground.h"
#include "game/frontend/ContextBlender.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/Collectible.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/Weapon.h"
#include "support/FatalError.h"
#include "support/NavigationWorld.h"
#include "support/ServerWorld.h"
#include "support/TestRole.h"
#include "support/WaveLog.h"

namespace {

using Vec3 = plat::math::Vec3;
using S = GameController::State;

// Counts the blows that reach it.
struct Target : GameObject {
  // The blow ends here without reaching the base class, so the amount of damage never matters and
  // a target can be hit any number of times.
  int takeDamage(GameObject*, int, uint32_t, const Vec3&, TargetArea*) override {
    ++blows;
    return 1;
  }
  int blows = 0;
};

// Registers the sphere before constructing it and hangs it on the parent's own list only. The
// caller must still add a TargetAreaLink to the controller's enemyAreaList, which lets a test
// choose the order of the spheres there.
TargetArea* sphereOn(ServerWorld& w, GameObject* parent) {
  auto* a = new TargetArea();
  w.server.registerObject(a, 0);
  a->construct(parent, Vec3{0.0f, 0.0f, 0.0f}, 10.0f);
  parent->targetAreas.addLast(a);
  return a;
}

// Up in the previous table and down in the current one makes the key look newly pressed rather
// than held. The world has to run afterwards for the controller to see it.
void press(int code) {
  kiv->pKivInput->previousKeyTable[code] = 0;
  kiv->pKivInput->keyTable[code] = 0x80;
}

}  // namespace

// Writes the controller into a packet and reads it into a second one, as a joining machine would.
// Chapter and difficulty are checked on reading: the writer sends whatever the fields hold, and
// the reader marks the packet as failed.
TEST(GameController, ItsLayersAndCountersReachAJoinerAndADifficultyOrChapterOutOfRangeDoesNot) {
  ServerWorld w;
  ASSERT_NE(w.gc->getHud(), nullptr);
  for (int l = 0; l < GameController::LAYER_COUNT; ++l)
    ASSERT_NE(w.gc->getLayer(static_cast<GameController::Layer>(l)), nullptr);
  EXPECT_EQ(w.gc->getWorld()->firstChild(), w.gc->getLayer(GameController::PICKUP_LAYER)) << "drawn first";
  EXPECT_EQ(static_cast<KivBase*>(w.gc->getWorld()->pLast), w.gc->getLayer(GameController::EFFECT_LAYER));

  w.gc->waveNumber = 57;
  w.gc->chapter = 6;
  w.gc->waveIndex = 5;
  w.gc->difficulty = 2;
  w.gc->gameProgress = 0.475f;
  w.gc->waveStats.enemyHealthSpawned = 9000;
  w.gc->waveStats.damageDealt = 1234;
  struct Case {
    int32_t chapter, difficulty;
    bool reads;
  };
  // Chapter 13, the state after the last chapter, is valid here although a savegame refuses it,
  // since somebody may join a game that has just been won. The rows beside it test the first value
  // outside each end: 14 and -1 for the chapter, 3 and -1 for the difficulty.
  for (const Case& c : {Case{6, 2, true}, Case{13, 0, true}, Case{14, 0, false}, Case{-1, 0, false},
                        Case{6, 3, false}, Case{6, -1, false}}) {
    w.gc->chapter = c.chapter;
    w.gc->difficulty = c.difficulty;
    Packet p(512);
    w.gc->serialize(p);
    auto in = Packet::forReading(p.getBuffer(), p.getLength());
    GameController copy;
    // A joiner holds the children already, unlinked.
    KivBase* parts[] = {w.gc->getBackground(), w.gc->getWorld(), w.gc->getHud()};
    // Reading links the named children into the copy. Both controllers live in one process and
    // share these objects, so the children must leave the original first.
    for (KivBase* part : parts) w.gc->BasicLink::remove(part);
    copy.serialize(*in);
    EXPECT_EQ(in->hasFailed(), !c.reads) << c.chapter << " " << c.difficulty;
    // A failed read may or may not have linked a part, so the owner is checked before removal.
    // Adding the parts in array order restores background, world and HUD for the next row.
    for (KivBase* part : parts) {
      if (part->pOwner == &copy) copy.BasicLink::remove(part);
      w.gc->addLast(part);
    }
    // After a refusal the contents of the copy carry no promise, so they are not compared.
    if (!c.reads) continue;
    EXPECT_EQ(copy.waveNumber, 57);
    EXPECT_EQ(copy.chapter, c.chapter);
    EXPECT_EQ(copy.difficulty, c.difficulty);
    EXPECT_EQ(copy.gameProgress, 0.475f) << "exactly";
    EXPECT_EQ(copy.waveStats.damageDealt, 1234);
    // The layers hang below the world object, so finding the same ship layer shows that the copy
    // resolved it from the children it received.
    EXPECT_EQ(copy.getLayer(GameController::SHIP_LAYER), w.gc->getLayer(GameController::SHIP_LAYER));
    EXPECT_EQ(copy.getHud(), w.gc->getHud());
  }
}

// Payload type 0 carries the statistics and type 1 leaves them out; the position in the game
// travels with both. The second half spoils one record in several ways and expects the reader to
// refuse it without storing the wave number.
TEST(GameController, TheSavegamePayloadRoundTripsAndADamagedOneIsRefused) {
  ServerWorld w;
  GameController& from = *w.gc;
  from.waveNumber = 57;
  from.chapter = 6;
  from.waveIndex = 6;
  from.difficulty = 2;
  from.gameProgress = 0.475f;
  // 5/11 has no exact binary form, so the exact comparison below would reveal any loss of
  // precision on the way.
  from.chapterProgress = 5.0f / 11.0f;
  from.cheatsUsed = 1;
  from.planetStats.enemiesKilled = 321;
  // 2^40 does not fit in 32 bits, so a score cut to an int would come back as 0.
  from.gameStats.score = int64_t{1} << 40;
  for (int type : {0, 1}) {
    Packet out(1024);
    from.serializeProgress(type, out);
    GameController to;
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    to.serializeProgress(type, *in);
    ASSERT_FALSE(in->hasFailed()) << type;
    // Reading must end exactly where writing ended; a field present on one side only would leave
    // the position short of the length.
    EXPECT_EQ(in->getPosition(), in->getLength()) << type;
    EXPECT_EQ(to.waveNumber, 57);
    EXPECT_EQ(to.chapter, 6);
    EXPECT_EQ(to.waveIndex, 6);
    EXPECT_EQ(to.difficulty, 2);
    EXPECT_EQ(to.gameProgress, 0.475f);
    EXPECT_EQ(to.chapterProgress, 5.0f / 11.0f);
    EXPECT_EQ(to.cheatsUsed, 1);
    EXPECT_EQ(to.planetStats.enemiesKilled, type == 0 ? 321 : 0)
        << "the statistics only with the wave checkpoint";
    EXPECT_EQ(to.gameStats.score, type == 0 ? int64_t{1} << 40 : 0);
  }

  struct Damage {
    const char* what;
    std::function<void(GameController&)> spoil;
    bool truncate;
  };
  const Damage damages[] = {
      {"cut short", [](GameController&) {}, true},
      {"a chapter past the last", [](GameController& g) { g.chapter = 13; }, false},
      {"a wave the chapter has not", [](GameController& g) { g.waveIndex = 10; }, false},
      {"a wave of the prologue past its one", [](GameController& g) { g.chapter = 0, g.waveIndex = 1; },
       false},
      {"a wave number past the last", [](GameController& g) { g.waveNumber = 121; }, false},
      {"a difficulty outside 0 to 2", [](GameController& g) { g.difficulty = 3; }, false},
      {"progress that is not a number",
       [](GameController& g) { g.gameProgress = std::numeric_limits<float>::quiet_NaN(); }, false},
  };
  for (const Damage& d : damages) {
    GameController bad;
    // A valid record to start from: with ten waves to a chapter, index 9 of chapter 2 is wave 20,
    // just as index 6 of chapter 6 is wave 57 above. Each spoiler then breaks it, so a refusal
    // comes from that damage alone.
    bad.waveNumber = 20, bad.chapter = 2, bad.waveIndex = 9;
    d.spoil(bad);
    Packet out(1024);
    bad.serializeProgress(0, out);
    // Only the stated length shrinks, by three; the buffer stays whole. The reader therefore has
    // to respect the length it is given and fail on the last data.
    auto in = Packet::forReading(out.getBuffer(), d.truncate ? out.getLength() - 3 : out.getLength());
    GameController to;
    // A marker value: the damaged records hold 20 or 121, so a 5 left at the end proves that
    // nothing was stored before the checks were done.
    to.waveNumber = 5;
    to.serializeProgress(0, *in);
    EXPECT_TRUE(in->hasFailed()) << d.what;
    EXPECT_EQ(to.waveNumber, 5) << d.what << ": nothing of it is taken";
  }
}

// The walk over enemyAreaList compares each usable sphere's owner with the enemy it hit last, not
// with all enemies hit so far. For owners 0, 1, 0 enemy 0 therefore takes two blows. Inactive
// spheres and dormant enemies are passed over without becoming the last one hit, so with enemy 1
// dormant the same list gives enemy 0 a single blow.
TEST(GameController, DamageToAllEnemiesHitsEachOnceThroughTheFirstOfARunOfItsSpheres) {
  struct Case {
    const char* what;
    // The owner of each sphere in list order (0 or 1) and whether the sphere is active.
    std::vector<std::pair<int, bool>> spheres;
    bool secondDormant;
    int blows[2];
  };
  const Case cases[] = {
      {"adjacent spheres of one enemy", {{0, true}, {0, true}, {1, true}}, false, {1, 1}},
      {"a sphere passed over does not break the run", {{0, true}, {0, false}, {0, true}}, false, {1, 0}},
      {"a run broken by another enemy", {{0, true}, {1, true}, {0, true}}, false, {2, 1}},
      {"a dormant enemy between keeps the run", {{0, true}, {1, true}, {0, true}}, true, {1, 0}},
      {"only inactive spheres", {{0, false}, {1, false}}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    ServerWorld w;
    Target* enemy[2];
    for (Target*& e : enemy) {
      e = new Target();
      w.server.registerObject(e, 0);
      w.root->addLast(e);
    }
    // The links are added in the order of the row, which is the order in which the controller
    // walks them.
    for (auto [owner, active] : c.spheres) {
      TargetArea* a = sphereOn(w, enemy[owner]);
      a->bActive = active;
      w.gc->enemyAreaList.addLast(new TargetAreaLink(a));
    }
    enemy[1]->bDormant = c.secondDormant;
    w.gc->damageAllEnemies(nullptr, 500, 2, Vec3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(enemy[0]->blows, c.blows[0]) << c.what;
    EXPECT_EQ(enemy[1]->blows, c.blows[1]) << c.what;
  }
}

// Zero lives normally end the game, but not once the last wave is over. The first block is the
// control: the same loss in chapter 2 does lead to GAME_OVER.
TEST(GameController, AGameWonStaysWonWhenTheLastLifeGoesAfterTheLastWave) {
  {
    // With lives left the same moment is a game over.
    ServerWorld lost;
    PlayerInfo* bob = lost.join("Bob");
    lost.gc->waveIndex = 3;
    lost.gc->chapter = 2;
    // The state is set before the lives are taken, so the loss is noticed while the wave is
    // ending, as in the second half.
    lost.gc->setState(S::WAVE_END, 0.0);
    bob->setLives(0);
    lost.run(0.02);
    EXPECT_EQ(lost.gc->state, S::GAME_OVER);
  }
  ServerWorld w;
  PlayerInfo* ann = w.join("Ann");
  ProfileData& profile = ProfileManager::running->getCurrent();
  w.gc->chapter = 12;
  w.gc->waveIndex = 9;
  w.gc->waveNumber = 120;
  // Entering WAVE_END after wave 120 moves the chapter on to COMPLETED at once, before any time
  // passes. The two queries below must therefore cope with a chapter that has no waves.
  w.gc->setState(S::WAVE_END, 0.0);
  EXPECT_EQ(w.gc->chapter, GameController::COMPLETED);
  EXPECT_FALSE(w.gc->isLastWave()) << "no table entry past the last chapter";
  EXPECT_FALSE(w.gc->isSecondToLastWave());
  ann->setLives(0);
  ASSERT_TRUE(ann->outOfGame);
  // The loss of the last life must change nothing during the first second. WAVE_END then runs its
  // course, and GAME_COMPLETED is reached within three seconds more.
  w.run(1.0);
  EXPECT_EQ(w.gc->state, S::WAVE_END) << "no game over";
  w.run(3.0);
  EXPECT_EQ(w.gc->state, S::GAME_COMPLETED);
  // One game played and one completed: had the loss also been recorded as a game over, the first
  // count would be higher.
  EXPECT_EQ(profile.statistics.gamesPlayed, 1);
  EXPECT_EQ(profile.statistics.gamesCompleted, 1) << "recorded once, as won";
}

// Medals are awarded from the wave and star system statistics together with two flags, for a
// finished star system and a completed game. Each row names the full set of medals expected, so an
// extra medal fails the test as surely as a missing one.
TEST(GameController, MedalsAndUnlockablesComeAtTheirConditions) {
  struct Case {
    const char* what;
    std::function<void(GameController&)> set;
    bool finished, completed;
    std::vector<int> medals;
  };
  // Rows come in pairs around a limit: 30 kills at once earn medal 0 and 29 do not, 9 of 10 coins
  // earn medal 1 and 8 do not. A perfect 9 of 9 shots still earns nothing because there were too
  // few.
  const Case cases[] = {
      {"a multi-kill of 30", [](GameController& g) { g.waveStats.largestMultikill = 30; }, false, false, {0}},
      {"29 is not enough", [](GameController& g) { g.waveStats.largestMultikill = 29; }, false, false, {}},
      {"nine of ten coins",
       [](GameController& g) { g.waveStats.coinsSpawned = 10, g.waveStats.coinsCollected = 9; },
       false,
       false,
       {1}},
      {"eight of ten coins",
       [](GameController& g) { g.waveStats.coinsSpawned = 10, g.waveStats.coinsCollected = 8; },
       false,
       false,
       {}},
      {"nine of nine shots are too few",
       [](GameController& g) { g.waveStats.shotsFired = 9, g.waveStats.shotsImpacted = 9; },
       false,
       false,
       {}},
      {"ten of ten food",
       [](GameController& g) { g.waveStats.foodSpawned = 10, g.waveStats.foodCollected = 10; },
       false,
       false,
       {3}},
      {"the prologue's end gives no star system medals",
       [](GameController& g) { g.chapter = 1; },
       true,
       false,
       {}},
      {"a clean star system",
       [](GameController& g) {
         // Nine of ten enemies killed, no life lost, no missile used and no power-up taken
         // although two appeared: together these give medals 4 to 7. The next row breaks these
         // conditions at once and gets none.
         g.chapter = 4;
         g.planetStats.enemiesSpawned = 10, g.planetStats.enemiesKilled = 9;
         g.planetStats.powerupsSpawned = 2;
       },
       true,
       false,
       {4, 5, 6, 7}},
      {"a star system with a life and a missile lost and a power-up taken",
       [](GameController& g) {
         g.chapter = 4;
         g.planetStats.livesLost = 1, g.planetStats.missilesUsed = 1;
         g.planetStats.powerupsSpawned = 2, g.planetStats.powerupsCollected = 1;
       },
       true,
       false,
       {}},
      {"a completed game at difficulty 2",
       [](GameController& g) {
         // The lost life and the used missile keep star system medals out of the result, leaving
         // those for completing the game.
         g.chapter = 13, g.difficulty = 2;
         g.planetStats.livesLost = 1, g.planetStats.missilesUsed = 1;
       },
       true,
       true,
       {8, 9, 12}},
  };
  for (const Case& c : cases) {
    ServerWorld w;
    w.join("Ann");
    ProfileData& profile = ProfileManager::running->getCurrent();
    c.set(*w.gc);
    w.gc->server_awardCareerMedals(c.finished, c.completed);
    std::vector<int> won;
    // Indices are collected in ascending order, so the expected lists must be sorted as well.
    for (int i = 0; i < ProfileData::MEDALS; ++i) {
      if (profile.medals[i] > 0) won.push_back(i);
    }
    EXPECT_EQ(won, c.medals) << c.what;
  }
  {
    // Network games keep no career.
    ServerWorld lan(NetRole::GAME_LAN);
    lan.join("Ann");
    // 40 is well above the 30 that earns medal 0 in a local game, so only the network role can be
    // the reason for its absence.
    lan.gc->waveStats.largestMultikill = 40;
    lan.gc->server_awardCareerMedals(false, false);
    EXPECT_EQ(ProfileManager::running->getCurrent().medals[0], 0);
  }

  struct Unlock {
    int difficulty;
    std::vector<int> before, after;
  };
  // At difficulty 0 one call earns one item: 4 first, then 5, and nothing more once 4, 5 and 1 are
  // held. At difficulty 1 a profile with nothing earns both 0 and 4 in one call. The order of the
  // first list is free, but the second must be ascending.
  const Unlock unlocks[] = {
      {0, {}, {4}},
      {0, {4}, {4, 5}},
      {0, {4, 5, 1}, {1, 4, 5}},
      {1, {}, {0, 4}},
      {2, {4, 5, 1, 0}, {0, 1, 3, 4, 5}},
  };
  for (const Unlock& u : unlocks) {
    ServerWorld w;
    w.join("Ann");
    ProfileData& profile = ProfileManager::running->getCurrent();
    for (int i : u.before) profile.unlockEarned[i] = true;
    w.gc->difficulty = u.difficulty;
    w.gc->showUnlockablesMessage();
    std::vector<int> earned;
    for (int i = 0; i < ProfileData::UNLOCKABLES; ++i) {
      if (profile.unlockEarned[i]) earned.push_back(i);
    }
    EXPECT_EQ(earned, u.after) << "difficulty " << u.difficulty;
  }
}

// How many power-ups are handed out depends on the chapter, the wave and the weapon level held.
// Entering WAVE_START creates them at once, together with the enemies, so the layers can be
// inspected without running the world.
TEST(GameController, AWaveStartHandsOutThePowerUpsAShipLacks) {
  struct Case {
    int chapter, waveIndex, level, given;
  };
  // The first two rows differ only in the wave: a level 2 weapon is enough at the start of chapter
  // 6 but earns three power-ups at its last wave. A level 20 weapon gets none even in the last
  // wave of the game.
  const Case cases[] = {{6, 0, 2, 0}, {6, 9, 2, 3}, {2, 0, 0, 0}, {12, 9, 20, 0}, {4, 3, 0, 1}};
  for (const Case& c : cases) {
    ServerWorld w;
    PlayerInfo* ann = w.join("Ann");
    auto* ship = static_cast<PlayerObject*>(ann->ship.get());
    ship->installWeapon(0, c.level);
    w.gc->chapter = c.chapter;
    w.gc->waveIndex = c.waveIndex;
    int32_t score = ann->score;
    w.gc->setState(S::WAVE_START, 0.0);
    int given = 0;
    for (KivBase* p = w.gc->getLayer(GameController::PICKUP_LAYER)->firstChild(); p != nullptr;
         p = p->nextSibling()) {
      // This has to stop the test on a wrong type, because the casts below rely on it.
      ASSERT_TRUE(p->getRuntimeClass()->isKindOf(&CollectiblePowerup::classRecord));
      EXPECT_EQ(static_cast<Collectible*>(p)->meantFor.get(), ann);
      EXPECT_GT(static_cast<Collectible*>(p)->position.y, 300.0f) << "above the field";
      ++given;
    }
    EXPECT_EQ(given, c.given) << "chapter " << c.chapter << " wave " << c.waveIndex;
    EXPECT_EQ(w.gc->waveStats.powerupsSpawned, 0) << "handed out before the wave's statistics start";
    EXPECT_EQ(ann->score, score) << "the Charity bonus gives no points";
    EXPECT_NE(w.gc->getLayer(GameController::ENEMY_LAYER)->firstChild(), nullptr) << "the wave group";
  }
}

TEST(GameController, MessageCallsRefuseUnknownTextsLinesAndMusic) {
  NavigationWorld w;
  struct Case {
    const char* name;
    std::function<void(Packet&)> write;
    bool refused;
  };
  // Builds the writer of a message call's arguments, in the order in which the call reads them:
  // line, text id, text, duration. The values are copied to locals because the packet takes them
  // by reference and the captures are const.
  auto message = [](int32_t id, int32_t onLine = 2) {
    return [id, onLine](Packet& p) {
      int32_t line = onLine, text = id;
      std::string s = "x";
      double d = 3.0;
      p.doInt(line);
      p.doInt(text);
      p.doCString(s, 256);
      p.doDoubleAsHalf(d);
    };
  };
  auto music = [](int32_t id) {
    return [id](Packet& p) {
      int32_t v = id;
      p.doInt(v);
    };
  };
  GameController gc;
  w.server.registerObject(&gc, 0);
  const Case cases[] = {
      {"RPC_GameController_setMessage", message(0), false},
      {"RPC_GameController_setMessage", message(400), false},
      {"RPC_GameController_setMessage", message(401), true},
      {"RPC_GameController_setMessage", message(0, 9), false},
      {"RPC_GameController_setMessage", message(0, 4), true},
      {"RPC_GameController_playMusic", music(7), false},
      {"RPC_GameController_playMusic", music(8), true},
      {"RPC_GameController_playMusic", music(-1), true},
  };
  for (const Case& c : cases) {
    bool refused = false;
    // The call is found and returned even when its arguments are refused, so the refusal comes
    // back separately through the flag.
    ASSERT_NE(readCall(c.name, &gc, c.write, &refused), nullptr) << c.name;
    EXPECT_EQ(refused, c.refused) << c.name;
  }
  // The controller lives on the stack and is destroyed before the world, so the server must let go
  // of it first.
  w.server.unregisterObject(&gc);
}

// A wrong line in a direct local call is a programming error and fatal, whereas the same line
// arriving in a packet is merely refused. Text id 0 means that the given string is shown.
TEST(GameController, MessagesGoToTheirLinesAndAnUnknownLineStopsTheProgram) {
  ServerWorld world;
  EXPECT_NE(fatalMessage([&] { world.gc->local_setMessage(4, 0, "x", 1.0); }).find("Unknown messenger."),
            std::string::npos);
  ContextHUD* hud = world.gc->getHud();
  world.gc->local_setMessage(2, 184, "ignored", 3.0);
  EXPECT_EQ(hud->getLine(2)->text, "Prologue") << "a language id wins over the text";
  world.gc->local_setMessage(2, 0, "", 3.0);
  EXPECT_EQ(hud->getLine(2)->text, "") << "an empty text blanks the line";
}

// The bar needs a running wave, some enemy health spawned, and either a boss wave, index 9 here,
// or unlock 3 in a local game. The unlock does not count in a LAN game, but the boss wave does.
TEST(GameController, TheHealthBarShowsInBossWavesOrEverWaveWithItsUnlockInLocalGames) {
  struct Case {
    int32_t gameType;
    int waveIndex;
    bool unlocked;
    int32_t state;
    bool shown;
  };
  const Case cases[] = {
      {NetRole::GAME_LOCAL, 9, false, S::WAVE_RUNNING, true},
      {NetRole::GAME_LOCAL, 3, false, S::WAVE_RUNNING, false},
      {NetRole::GAME_LOCAL, 3, true, S::WAVE_RUNNING, true},
      {NetRole::GAME_LAN, 3, true, S::WAVE_RUNNING, false},
      {NetRole::GAME_LAN, 9, false, S::WAVE_RUNNING, true},
      {NetRole::GAME_LOCAL, 9, false, S::WAVE_END, false},
  };
  for (const Case& c : cases) {
    ServerWorld w(c.gameType);
    ProfileManager::running->getCurrent().unlockEnabled[3] = c.unlocked ? 1 : 0;
    w.gc->chapter = 3;
    w.gc->waveIndex = c.waveIndex;
    w.gc->state = c.state;
    w.gc->waveStats.enemyHealthSpawned = 100;
    EXPECT_EQ(w.gc->showHealthBar(), c.shown) << c.gameType << " " << c.waveIndex << " " << c.unlocked;
    // With no health spawned there is no whole to measure the damage against, so the bar stays
    // hidden even in rows that showed it.
    w.gc->waveStats.enemyHealthSpawned = 0;
    EXPECT_FALSE(w.gc->showHealthBar()) << "nothing to show";
  }
}

TEST(GameController, CheatKeysWorkInLocalAndLanGamesWithTheOptionOn) {
  struct Case {
    int32_t gameType;
    bool allowed;
    bool works;
  };
  const Case cases[] = {{NetRole::GAME_LOCAL, true, true},
                        {NetRole::GAME_LAN, true, true},
                        {NetRole::GAME_INTERNET, true, false},
                        {NetRole::GAME_LOCAL, false, false}};
  for (const Case& c : cases) {
    ServerWorld w(c.gameType);
    PlayerInfo* ann = w.join("Ann");
    SavedSettings::running->bAllowCheats = c.allowed;
    // The starting values are remembered because the test checks only the change, not what a new
    // player is given.
    int32_t lives = ann->lives, missiles = ann->missiles;
    auto* enemy = new Enemy();
    w.server.registerObject(enemy, 0);
    enemy->construct();
    w.gc->getLayer(GameController::ENEMY_LAYER)->add(enemy);
    // All three keys go down before the world runs. F5 and F6 each add one, F8 empties the enemy
    // layer, and cheatsUsed still ends at 1 rather than 3: it marks that cheats were used and does
    // not count them.
    for (int key : {0x3F, 0x40, 0x42}) press(key);
    w.run(0.01);
    EXPECT_EQ(ann->lives, lives + (c.works ? 1 : 0)) << "F5, game type " << c.gameType;
    EXPECT_EQ(ann->missiles, missiles + (c.works ? 1 : 0)) << "F6";
    EXPECT_EQ(w.gc->getLayer(GameController::ENEMY_LAYER)->firstChild() == nullptr, c.works) << "F8";
    EXPECT_EQ(w.gc->cheatsUsed, c.works ? 1 : 0);
  }
}

// The weapon the ship holds goes one level up, as it is: no fresh weapon that would forget its
// firing state.
TEST(GameController, InDebugModeF7RaisesEveryShipsOwnWeaponAndDropsAPowerUpAndAGift) {
  ServerWorld w;
  PlayerInfo* ann = w.join("Ann");
  PlayerInfo* bob = w.join("Bob");
  SavedSettings::running->bAllowCheats = true;
  // F7 is tried with both conditions met: cheats allowed in the settings and the debug mode on.
  // The last line of the test switches debug mode off again.
  kiv->bNotDebug = false;
  struct Held {
    PlayerObject* ship;
    int32_t level, weaponId;
  };
  std::vector<Held> held;
  // Ann's weapon goes from level 5 to 6, while Bob's is already at the top and must stay there
  // instead of passing the limit.
  for (auto [player, level] : {std::pair{ann, 5}, std::pair{bob, CollectiblePowerup::TOP_LEVEL}}) {
    auto* ship = static_cast<PlayerObject*>(player->ship.get());
    ship->installWeapon(3, level);
    // The weapon's UID is noted after installation; a replacement would be registered under
    // another one and show up below.
    held.push_back({ship, level, ship->getWeapon()->UID});
  }
  press(0x41);
  w.run(0.01);
  for (const Held& h : held) {
    ASSERT_NE(h.ship->getWeapon(), nullptr);
    EXPECT_EQ(h.ship->getWeapon()->UID, h.weaponId) << "the same weapon";
    EXPECT_EQ(h.ship->getWeapon()->powerLevel, std::min(h.level + 1, CollectiblePowerup::TOP_LEVEL));
  }
  // Two ships are in play, yet one of each is expected: the drop happens once for the key press,
  // not once for each player.
  int powerups = 0, gifts = 0;
  for (KivBase* p = w.gc->getLayer(GameController::PICKUP_LAYER)->firstChild(); p != nullptr;
       p = p->nextSibling()) {
    powerups += p->getRuntimeClass()->isKindOf(&CollectiblePowerup::classRecord) ? 1 : 0;
    gifts += p->getRuntimeClass()->isKindOf(&CollectibleGift::classRecord) ? 1 : 0;
  }
  EXPECT_EQ(powerups, 1);
  EXPECT_EQ(gifts, 1);
  EXPECT_EQ(w.gc->cheatsUsed, 1);
  kiv->bNotDebug = true;
}

// The controller reaches a client whole with the server's state; the construct body, should a
// client ever run it, leaves the difficulty to that state rather than to the client's own profile.
TEST(GameController, OnlyTheServersProfileGivesTheDifficulty) {
  ServerWorld w;
  ProfileData& profile = ProfileManager::running->getCurrent();
  profile.difficulty = 1;
  {
    OnRole on(w.server);
    auto* gc = new GameController();
    w.server.registerObject(gc, 0);
    SharedBody body(w.server);
    gc->local_construct();
    EXPECT_EQ(gc->difficulty, 1);
  }
  TestRole client(false);
  auto* gc = new GameController();
  client.registerObject(gc, 0);
  // The values differ on purpose: 2 from the state, 0 in the profile now and 1 on the server
  // before, so the final value tells where it came from.
  gc->difficulty = 2;  // as the server's state said
  profile.difficulty = 0;
  {
    SharedBody body(client);
    gc->local_construct();
  }
  EXPECT_EQ(gc->difficulty, 2) << "the client keeps the server's";
}

// The list starts with three general lines, followed by three blocks of fourteen counters. The
// first block shows the wave's statistics and the last the whole game's.
TEST(GameController, TheDebugFiguresPrintEveryCounterAndTheWholeScore) {
  ServerWorld w;
  w.gc->gameStats.score = int64_t{5} << 40;
  w.gc->waveStats.enemiesKilled = 12;
  w.gc->waveStats.time = 1.5;
  std::vector<GameController::Figure> figures = w.gc->debugFigures();
  ASSERT_EQ(figures.size(), 3u + 3u * 14u);
  EXPECT_EQ(figures[0].text, "wave time: 1.500");
  EXPECT_EQ(figures[3].text, "score: 0");
  EXPECT_EQ(figures[3].y, -100.0f);
  // The first block begins at index 3, so 15 and 16 are its last two entries. Lines are 10 apart:
  // thirteen steps below -100 give the -230 checked here.
  EXPECT_EQ(figures[15].text, "enemiesKilled: 12");
  EXPECT_EQ(figures[16].text, "largestMultikill: 0");
  EXPECT_EQ(figures[16].y, -230.0f);
  // Index 31 is 3 + 2 * 14, the first entry of the third block, and 5 * 2^40 is 5497558138880.
  EXPECT_EQ(figures[31].text, "score: 5497558138880") << "all 64 bits";
  EXPECT_EQ(figures[31].x, -150.0f);
}
