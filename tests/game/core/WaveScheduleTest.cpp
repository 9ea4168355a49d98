// Every wave of the game built from its schedule on a server without a network: two roles seeded
// alike make the same objects, and each wave brings the enemies its builder gives.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/GameController.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

namespace {

struct Built {
  std::vector<std::vector<Creation>> waves;
  std::vector<int32_t> enemies;
};

// Every wave in turn, each cleared before the next.
Built buildEveryWave(uint32_t seed) {
  ServerWorld world;
  // Alike as two machines of one session are at a wave's start: the same draws and ids to come.
  world.server.netRandom.seed(seed);
  world.server.idCounter = 100000;
  Built out;
  for (int chapter = 0; chapter < GameController::CHAPTERS; ++chapter) {
    for (int index = 0; index < world.gc->wavesPerChapter[chapter]; ++index) {
      int32_t first = nextId(world.server);
      startWaveOf(*world.gc, chapter, index);
      out.waves.push_back(creationsSince(world.server, first));
      out.enemies.push_back(world.gc->waveStats.enemiesSpawned);
      world.gc->getLayer(GameController::ENEMY_LAYER)->clear();
    }
  }
  return out;
}

// By chapter, waves 0 to 9, counted by hand from the builders: the block of 32, rows of 2 x 4 x 8,
// columns of 3 x 8 x 4, 60 rocks or presents, the comets of 20 + 20 i / 9, and the hand-made waves
// and bosses (a saucer boss alone, its arms that cannot be killed not counted; the final shell with
// its four rayguns).
const std::vector<int32_t> kEnemies[GameController::CHAPTERS] = {
    {1},
    {32, 64, 20, 64, 12, 60, 96, 60, 60, 1},
    {32, 48, 60, 64, 12, 0, 96, 48, 60, 1},
    {32, 50, 20, 64, 18, 60, 96, 90, 60, 1},
    {32, 30, 60, 64, 80, 60, 96, 66, 60, 1},
    {20, 22, 24, 26, 28, 31, 33, 35, 37, 1},
    {32, 72, 25, 64, 30, 60, 96, 120, 60, 2},
    {32, 65, 84, 64, 45, 60, 96, 72, 60, 1},
    {32, 40, 16, 64, 80, 60, 96, 35, 60, 1},
    {32, 96, 90, 64, 24, 60, 96, 102, 60, 4},
    {60, 60, 60, 60, 60, 60, 60, 60, 60, 1},
    {32, 120, 72, 64, 56, 60, 96, 50, 60, 1},
    {32, 40, 60, 64, 112, 60, 96, 200, 60, 1},  // the shell; its rayguns are not counted
};

TEST(WaveSchedule, EveryWaveIsBuiltAlikeOnTwoRolesSeededAlikeWithTheEnemiesOfItsBuilder) {
  Built a = buildEveryWave(77);
  Built b = buildEveryWave(77);
  ASSERT_EQ(a.waves.size(), 121u);
  ASSERT_EQ(b.waves.size(), a.waves.size());
  size_t wave = 0;
  for (int chapter = 0; chapter < GameController::CHAPTERS; ++chapter) {
    for (size_t index = 0; index < kEnemies[chapter].size(); ++index, ++wave) {
      EXPECT_EQ(a.waves[wave], b.waves[wave]) << "chapter " << chapter << " wave " << index;
      EXPECT_EQ(a.enemies[wave], kEnemies[chapter][index]) << "chapter " << chapter << " wave " << index;
    }
  }
  // Another seed moves what is drawn (the huddles' places, the fields' rocks) but not how many.
  Built c = buildEveryWave(78);
  EXPECT_EQ(c.enemies, a.enemies);
  EXPECT_NE(c.waves[13], a.waves[13]) << "wave 13's shapes face where the seed says";
}

}  // namespace
