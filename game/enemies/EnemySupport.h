// The small things every creature of the waves does alike: look up its pictures and sounds, put
// an effect into one of the controller's layers on the machines that draw, time its sounds by the
// game clock, draw the run-time library's numbers for its looks, and make its hit spheres and its
// own flights the one way that gives equal ids on every machine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/core/GameController.h"
#include "platform/Math.h"

class Enemy;
class GameObject;
class KivBase;
class NavGotoBezier;
class NavGotoLinear;
class Skin;
class Texture;
class TargetArea;

namespace enemysupport {

using Vec3 = plat::math::Vec3;

Skin* findSkin(const std::string& name);
Texture* findTexture(const std::string& name);
// The saved "Detail" option (1 without settings).
int detail();
// The run-time library's generator over [0, 1).
float crtFraction();
double gameTime();
// Opaque, one or two channels full and the others dark, from the run-time library's generator.
uint32_t randomColor();

// True on a machine that draws: not the server.
bool drawsHere();
// On a machine that is not the server, with the executing-on-server flag cleared for the call.
template <class F>
void onClients(F&& f);
// On the server, with the executing-on-client flag cleared, so what it issues is sent.
template <class F>
void onServer(F&& f);

// An effect appended to a layer of the running controller; deleted when there is none.
void addEffect(GameController::Layer layer, KivBase* effect);
void addEffectFirst(GameController::Layer layer, KivBase* effect);
// A creature's feather knocked loose at the point: a random direction, 25 to 50 units out.
KivBase* featherAt(const Vec3& at);
// Every enemy shot and egg in flight disappears, on every machine.
void clearEnemyShots();
// At the position, at a frequency factor between 1 + lowest and 1 + highest; clients only.
void playAt(const std::string& sound, const Vec3& position, float lowest, float highest);
// A hit's sound, at most every half second of the game clock (last holds when it was heard): one
// of "<stem>1" .. "<stem>n", or the stem itself for n 0.
void playThrottled(double& last, const char* stem, int n, const Vec3& position, float lowest, float highest);
// One of "<stem>1" .. "<stem>n", chosen by the run-time library's generator.
std::string oneOf(const char* stem, int n);

// A hit sphere of the object: registered, constructed, post-replicated and attached.
TargetArea* addHitSphere(GameObject* owner, const Vec3& offset, float radius);
// Made, registered, constructed, post-replicated and queued on the enemy's navigator.
NavGotoBezier* flyBezier(Enemy* enemy, float speed, bool rate,
                         std::initializer_list<std::pair<Vec3, Vec3>> points);
NavGotoLinear* flyStraight(Enemy* enemy, float speed, bool rate, const Vec3& to);
// The same for a flight that the server alone decides and sends: made of its speed, points and
// tangents as the wire carries them, so that the server's own copy flies exactly as the clients'.
NavGotoBezier* flyBezierAsSent(Enemy* enemy, float speed, bool rate,
                               std::initializer_list<std::pair<Vec3, Vec3>> points);
NavGotoLinear* flyStraightAsSent(Enemy* enemy, float speed, bool rate, const Vec3& to);
// Outside the half field beyond the margin and moving further out.
bool isLeaving(const Vec3& position, const Vec3& velocity, float margin);
// The session's field, width and height.
float fieldWidth();
float fieldHeight();
// A point of the inner nine tenths of the field, from the run-time library's generator (y drawn
// first): where a diving enemy goes when it finds no ship to aim at.
Vec3 randomFieldPoint();

}  // namespace enemysupport

#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"

template <class F>
void enemysupport::onClients(F&& f) {
  NetRole* role = currentNetRole;
  if (role == nullptr || role->isServer) return;
  ClearedFlag clientOnly(role->bExecutesOnServer);
  f();
}

template <class F>
void enemysupport::onServer(F&& f) {
  NetRole* role = currentNetRole;
  if (role == nullptr || !role->isServer) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  f();
}
