// What every filler of a wave shares: the field's half sizes, the session's shared random numbers,
// and the one way of making each thing a wave holds (groups, creatures, flights, messages and
// zones). A builder runs inside the controller's state-change call on every machine alike, so
// every machine makes the same objects in the same order, under the same ids, with the same draws;
// nothing here asks which machine it runs on.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/net/NetRole.h"
#include "platform/Math.h"

class Enemy;
class EnemyGroup;
class GameController;
class GroupDelay;
class GroupFirstN;
class GroupRandomMotion;
class NavGotoBezier;
class NavGotoLinear;
class Vorplet;

class WaveBuilder {
 public:
  using Vec3 = plat::math::Vec3;
  // A point of a curve and the handle it is left along.
  using CurvePoint = std::pair<Vec3, Vec3>;

  explicit WaveBuilder(GameController& controller);
  virtual ~WaveBuilder() = default;

  // The session's field: half width and height and the quarter width, integer divisions.
  float w = 400.0f, h = 300.0f, q = 200.0f;
  float fovWidth = 800.0f, fovHeight = 600.0f;

 protected:
  // From the session's generator, in the order they are called.
  float random(float x);
  int randomInt(int n);

  // Allocated and registered with the running role.
  template <class T>
  T* allocate() {
    auto* object = new T();
    role.registerObject(object, 0);
    return object;
  }
  // Allocated, registered, constructed and post-replicated.
  EnemyGroup* plainGroup();
  GroupDelay* delayGroup(double first, double minDelay, double maxDelay);
  GroupFirstN* firstNGroup(int n);
  GroupRandomMotion* wanderingGroup(float speed);
  // skin below 0: the star system's own.
  Vorplet* vorplet(bool banked, int skin = -1);
  template <class T>
  static T* finish(T* enemy) {
    enemy->callNetPostReplicate();
    return enemy;
  }

  static void place(Enemy* enemy, const Vec3& at, float angle, float weight);
  // Speed along the curve, or (rate) the share of it flown per second.
  static NavGotoBezier* bezier(Enemy* enemy, float speed, bool rate, std::initializer_list<CurvePoint> points,
                               bool endInFormation = false);
  static NavGotoLinear* straight(Enemy* enemy, float speed, const Vec3& to);
  static void diesAtEndOfPath(Enemy* enemy);
  // Back and forth between two points at 25 a second for as long as the group lives.
  static void sway(EnemyGroup* group, float x1, float x2);

  // "Wave %d" on line 1 and the title on line 2.
  void announce(const std::string& title);
  void message(int line, const std::string& text, double duration = 3.0);
  void dangerZone(const Vec3& at, float size);
  void safeZone(const Vec3& at, float size);

  GameController& gc;
  NetRole& role;
};
