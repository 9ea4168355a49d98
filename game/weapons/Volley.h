// The volley tables of the weapons that fire free-flying bullets, and the one way a volley is
// fired: each bullet allocated, registered, constructed, post-replicated and added to the players'
// bullet layer in table order, so that every machine gives it the same network id.
//
// A row lists shots. A single shot lies at (x + side·p + sweep·s, y) from the shot position and
// heads π/2 + (turn + sweepTurn·s)·u, with u = π/64; a pair is two shots, first the right one at
// (+x, y) heading π/2 − (turn + sweepTurn·s)·u, then the left one mirrored. p is the weapon's side
// (−1 or +1) and s its sweep (−1, 0, +1, 0), both from its shot counter.
#pragma once

#include <cstdint>

#include "platform/Math.h"

class Bullet;
class PlayerInfo;
class Weapon;

struct VolleyShot {
  int8_t kind;  // the bullet class, an index into the weapon's classes
  bool pair;
  float x, side, sweep;
  float y;
  int8_t turn, sweepTurn;
};

struct VolleyRow {
  int count;
  VolleyShot shots[5];
};

class Volley {
 public:
  using Vec3 = plat::math::Vec3;
  // A new bullet of one of the weapon's classes, and its construct call.
  using Make = Bullet* (*)(int kind);
  using Construct = void (*)(Bullet* bullet, PlayerInfo* owner, const Vec3& at, float heading);
  static constexpr int ROWS = 12;

  // Levels 0 to 9 have a row each, 10 to 19 share row 10 and every level from 20 up row 11; a
  // level below 0 has none (-1).
  static int rowOf(int32_t level);
  // From the shot counter: the sweep −1, 0, +1, 0, ... and the side −1 for an even count, else +1.
  static int sweepOf(int32_t counter);
  static int sideOf(int32_t counter);
  // The counter after one more volley; it wraps instead of overflowing.
  static int32_t nextCount(int32_t counter);

  // The row of the weapon's level from its table of ROWS, fired in table order at the shot position.
  static void fire(const Weapon& weapon, const VolleyRow (&rows)[ROWS], const Vec3& at, int side, int sweep,
                   Make make, Construct construct);
  // The shot's sound at the position, on the machines that play sounds; its frequency factor rises
  // with the level from 1 + lowest at level 0 to 1 + highest at `top` and above.
  static void sound(const char* name, const Vec3& at, int32_t level, float lowest, float highest, float top);
};
