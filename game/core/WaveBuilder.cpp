/*
 * Gives wave code short calls that create groups and enemies, steer them through their navigators
 * and pass messages and zones to the game controller. New objects are allocated, constructed with
 * their parameters and then handed to finish, in that order. Random values come from the role's
 * netRandom.
 */
#include "game/core/WaveBuilder.h"

#include "engine/core/Kiv.h"
#include "game/core/EnemyGroup.h"
#include "game/core/GameController.h"
#include "game/core/GroupDelay.h"
#include "game/core/GroupFirstN.h"
#include "game/core/GroupRandomMotion.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/core/RootObject.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/Vorplet.h"

// A role must be running, since its pointer is dereferenced here.
WaveBuilder::WaveBuilder(GameController& controller) : gc(controller), role(*currentNetRole) {
  if (RootObject* root = RootObject::current()) {
    fovWidth = static_cast<float>(root->fovWidth);
    fovHeight = static_cast<float>(root->fovHeight);
    // The halves are integer divisions made before the conversion: 800 by 600 gives w 400, h 300
    // and q 200, and a width of 801 still gives w 400.
    w = static_cast<float>(root->fovWidth / 2);
    h = static_cast<float>(root->fovHeight / 2);
    q = static_cast<float>(root->fovWidth / 2 / 2);
  }
}

// Each draw advances the role's generator, so adding or reordering draws changes the values that
// later ones get.
float WaveBuilder::random(float x) {
  return role.netRandom.getF(x);
}

int WaveBuilder::randomInt(int n) {
  return role.netRandom.getI(n);
}

EnemyGroup* WaveBuilder::plainGroup() {
  auto* g = allocate<EnemyGroup>();
  g->construct();
  return finish(g);
}

GroupDelay* WaveBuilder::delayGroup(double first, double minDelay, double maxDelay) {
  auto* g = allocate<GroupDelay>();
  g->construct(first, minDelay, maxDelay);
  return finish(g);
}

GroupFirstN* WaveBuilder::firstNGroup(int n) {
  auto* g = allocate<GroupFirstN>();
  g->construct(n);
  return finish(g);
}

GroupRandomMotion* WaveBuilder::wanderingGroup(float speed) {
  auto* g = allocate<GroupRandomMotion>();
  // At 800 by 600 the last four values are -320, 320, -30 and 225.
  g->construct(speed, false, 200.0f, -0.8f * w, 0.8f * w, -0.1f * h, 0.75f * h);
  return finish(g);
}

Vorplet* WaveBuilder::vorplet(bool banked, int skin) {
  auto* v = allocate<Vorplet>();
  v->construct();
  finish(v);
  if (banked) v->setBank(true);
  // A negative skin leaves the one that construct set; 0 is a real choice.
  if (skin >= 0) v->setSkinEnum(skin);
  return v;
}

void WaveBuilder::place(Enemy* enemy, const Vec3& at, float angle, float weight) {
  enemy->getNavigator()->jumpTo(at, angle, weight);
}

NavGotoBezier* WaveBuilder::bezier(Enemy* enemy, float speed, bool rate,
                                   std::initializer_list<CurvePoint> points, bool endInFormation) {
  NavGotoBezier* c = enemysupport::flyBezier(enemy, speed, rate, points);
  // Without the flag the curve keeps the end weight that flyBezier left.
  if (endInFormation) c->parentWeightEnd = 1.0f;
  return c;
}

NavGotoLinear* WaveBuilder::straight(Enemy* enemy, float speed, const Vec3& to) {
  return enemysupport::flyStraight(enemy, speed, false, to);
}

void WaveBuilder::diesAtEndOfPath(Enemy* enemy) {
  enemy->getNavigator()->setKillWhenDone(true);
}

void WaveBuilder::sway(EnemyGroup* group, float x1, float x2) {
  // Looping repeats the two moves queued below, so the group keeps going between x1 and x2.
  group->getNavigator()->setLooping(true);
  straight(group, 25.0f, Vec3{x1, 0.0f, 0.0f});
  straight(group, 25.0f, Vec3{x2, 0.0f, 0.0f});
}

void WaveBuilder::announce(const std::string& title) {
  message(1, Kiv::format("Wave %d", gc.waveNumber));
  message(2, title);
}

void WaveBuilder::message(int line, const std::string& text, double duration) {
  gc.setMessage(line, 0, text, duration);
}

void WaveBuilder::dangerZone(const Vec3& at, float size) {
  // The last argument alone separates a danger zone, false, from a safe one, true.
  gc.createZone(at, size, false);
}

void WaveBuilder::safeZone(const Vec3& at, float size) {
  gc.createZone(at, size, true);
}
