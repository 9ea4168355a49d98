// The waves of creatures in formation: blocks, rows, columns, rings and shapes that fly in and
// hold, streams that cross the field, and swarms of kamikazes. Each builder returns the group it
// made at the top, which the caller puts into the wave group.
#pragma once

#include "game/core/WaveBuilder.h"

class FormationWaves : public WaveBuilder {
 public:
  using WaveBuilder::WaveBuilder;

  // An 8 by 4 block that enters low at one side and sweeps up the other; mirrored enters at the
  // right.
  EnemyGroup* createClassicInvasion(bool mirrored);
  // Four rows, each formed count times, the next only when the last is gone.
  EnemyGroup* createRowRelay(int count);
  // Eight columns of four, each formed count times.
  EnemyGroup* createColumnRelay(int count);
  // Up to four spinning rings, each formed repeats times.
  EnemyGroup* createGreatBall(int circles, int repeats);
  GroupFirstN* createHarmonics(int count);
  GroupDelay* createFallingRows(int rows, float delay, float speed, float sweep);
  GroupFirstN* createSurrounded(int count, float speed);
  GroupFirstN* createAcrobatics(int count, float speed, bool flipX, bool flipY);
  GroupDelay* createReinforcements(int count, float speed);
  GroupFirstN* createVorpletSwarm(int count, int active);
  GroupFirstN* createTerminators(int count, int active);
  GroupFirstN* createGeometry(int shapes, int active, float speed);
  GroupFirstN* createSquareDancing(int shapes, int active, float speed, int columns, int rows);
  GroupFirstN* createHuddle(int shapes, int active, int members, float radius);

 private:
  // Turning on the spot for as long as the group lives.
  void spin(EnemyGroup* group, float speed);
  // The skin of the next shape: three on, or 1 once that reaches 24.
  static int nextShapeSkin(int skin);
  // Where a wandering shape starts: one of three columns, half way up, facing a random way.
  void placeShape(EnemyGroup* shape, int i);
};
