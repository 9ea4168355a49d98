/*
 * Turns a weapon's power level into a row of its table and the row into bullets. The weapon passes
 * its table and two functions, one that allocates a bullet of a kind and one that constructs it,
 * so this code needs no knowledge of the bullet classes. The counter helpers give the weapon the
 * side and sweep to pass in.
 */
#include "game/weapons/Volley.h"

#include "engine/core/MathHelpers.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr float kHalfPi = kPi / 2.0f;
constexpr float kU = kPi / 64.0f;

void launch(KivBase* layer, Bullet* bullet, PlayerInfo* owner, const Volley::Vec3& at, float heading,
            Volley::Construct construct) {
  currentNetRole->registerObject(bullet, 0);
  construct(bullet, owner, at, heading);
  bullet->callNetPostReplicate();
  layer->add(bullet);
}

}  // namespace

int Volley::rowOf(int32_t level) {
  if (level < 0) return -1;
  // Level 7 gives row 7, level 14 row 10 and level 25 row 11, so the index stays below ROWS.
  if (level < 10) return level;
  return level < 20 ? 10 : 11;
}

int Volley::sweepOf(int32_t counter) {
  // The low two bits 0, 1, 2, 3 become -1, 0, 1, 2, and the 2 is folded back to 0.
  int s = (counter & 3) - 1;
  return s == 2 ? 0 : s;
}

int Volley::sideOf(int32_t counter) {
  return (counter & 1) == 0 ? -1 : 1;
}

int32_t Volley::nextCount(int32_t counter) {
  // The largest value wraps to the smallest, whose low two bits are 0, so the sweep goes on
  // without a jump.
  return static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
}

void Volley::sound(const char* name, const Vec3& at, int32_t level, float lowest, float highest, float top) {
  float pitch = remapClamped(lowest, highest, 0.0f, top, static_cast<float>(level));
  enemysupport::playAt(name, at, pitch, pitch);
}

void Volley::fire(const Weapon& weapon, const VolleyRow (&rows)[ROWS], const Vec3& at, int side, int sweep,
                  Make make, Construct construct) {
  int r = rowOf(weapon.powerLevel);
  if (r < 0) return;
  const VolleyRow& row = rows[r];
  GameController* gc = GameController::current();
  KivBase* layer = gc != nullptr ? gc->getLayer(GameController::PLAYER_SHOT_LAYER) : nullptr;
  if (layer == nullptr) return;
  PlayerInfo* owner = weapon.findOwner();
  for (int i = 0; i < row.count; ++i) {
    const VolleyShot& shot = row.shots[i];
    float x = shot.x + shot.side * static_cast<float>(side) + shot.sweep * static_cast<float>(sweep);
    // With turn 2, sweepTurn 2 and sweep +1 this is 4 · π/64 = π/16.
    float turn = static_cast<float>(shot.turn + shot.sweepTurn * sweep) * kU;
    if (!shot.pair) {
      launch(layer, make(shot.kind), owner, Vec3{at.x + x, at.y + shot.y, at.z}, kHalfPi + turn, construct);
      continue;
    }
    launch(layer, make(shot.kind), owner, Vec3{at.x + x, at.y + shot.y, at.z}, kHalfPi - turn, construct);
    launch(layer, make(shot.kind), owner, Vec3{at.x - x, at.y + shot.y, at.z}, kHalfPi + turn, construct);
  }
}
