/*
 * Gives the enemies shared helpers that work on global state: the running controller's layers, the
 * current net role, the game clock and the run-time library's generator. Effects go through
 * addEffect or addEffectFirst, which take over the object they are given. Sounds pass through
 * playAt, which stays silent on the server. Hit spheres and flights are built in a fixed order,
 * registered first and attached to their owner or navigator last. The two flavours of flight share
 * one template and differ only in how they round their numbers.
 */
#include "game/enemies/EnemySupport.h"

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "game/core/Enemy.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectFeather.h"
#include "platform/Sys.h"

namespace enemysupport {

Skin* findSkin(const std::string& name) {
  return kiv->pResourceManager->get<Skin>(name);
}

Texture* findTexture(const std::string& name) {
  return kiv->pResourceManager->get<Texture>(name);
}

int detail() {
  return SavedSettings::running != nullptr ? SavedSettings::running->detailLevel : 1;
}

// A draw of 32767 gives 0.99997, which a float holds exactly, so the result is not rounded up to
// 1.
float crtFraction() {
  return static_cast<float>(plat::sys::crtRand() / 32768.0);
}

double gameTime() {
  return kiv->getTime();
}

uint32_t randomColor() {
  // k runs from 1 to 6, leaving out 0 (no full channel) and 7 (white). Bit 0 is red and bit 2 is
  // blue: k = 5 gives full red and blue, with green at 0, 32, 64, 96 or 128. Each dark channel
  // costs one more draw, so a call uses two or three numbers of the generator.
  int k = plat::sys::crtRand() % 6 + 1;
  uint32_t colour = 0xFF000000u;
  for (int bit = 0; bit < 3; ++bit) {
    uint32_t channel = (k & (1 << bit)) != 0 ? 255u : static_cast<uint32_t>(32 * (plat::sys::crtRand() % 5));
    colour |= channel << (16 - 8 * bit);
  }
  return colour;
}

bool drawsHere() {
  NetRole* role = currentNetRole;
  return role != nullptr && !role->isServer;
}

// Takes ownership: without a controller or layer the effect is deleted at once, so a caller must
// not touch the pointer afterwards.
void addEffect(GameController::Layer layer, KivBase* effect) {
  GameController* gc = GameController::current();
  KivBase* node = gc != nullptr ? gc->getLayer(layer) : nullptr;
  if (node == nullptr) {
    delete effect;
    return;
  }
  node->addLast(effect);
}

void addEffectFirst(GameController::Layer layer, KivBase* effect) {
  GameController* gc = GameController::current();
  KivBase* node = gc != nullptr ? gc->getLayer(layer) : nullptr;
  if (node == nullptr) {
    delete effect;
    return;
  }
  node->addFirst(effect);
}

KivBase* featherAt(const Vec3& at) {
  float angle = kTwoPi * crtFraction();
  float distance = (1.0f + crtFraction()) * 25.0f;
  return new EffectFeather(at.x, at.y, at.z, angle, distance);
}

void clearEnemyShots() {
  GameController* gc = GameController::current();
  KivBase* shots = gc != nullptr ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  if (shots != nullptr) shots->clear();
}

void playAt(const std::string& sound, const Vec3& position, float lowest, float highest) {
  // Checked before the lookup, so the server does not ask the resource manager for sounds.
  if (!drawsHere()) return;
  playSoundLocalAt(kiv->pResourceManager->get<Sound>(sound), position, lowest, highest);
}

void playThrottled(double& last, const char* stem, int n, const Vec3& position, float lowest, float highest) {
  double now = gameTime();
  // The gap must be more than half a second: after a sound at 10.0, a hit at 10.5 is still silent.
  // Hits turned away here leave the timer alone, so steady fire keeps sounding instead of putting
  // the next sound off.
  if (!(now > last + 0.5)) return;
  playAt(n > 0 ? oneOf(stem, n) : std::string(stem), position, lowest, highest);
  last = now;
}

// Needs n above 0, since it divides by it; playThrottled uses the bare stem otherwise. With n = 3
// a draw of 5 gives "<stem>3".
std::string oneOf(const char* stem, int n) {
  return Kiv::format("%s%d", stem, 1 + plat::sys::crtRand() % n);
}

TargetArea* addHitSphere(GameObject* owner, const Vec3& offset, float radius) {
  auto* area = new TargetArea();
  // Registered before construct, which issues an RPC on the area.
  currentNetRole->registerObject(area, 0);
  area->construct(owner, offset, radius);
  area->callNetPostReplicate();
  owner->targetAreas.addLast(area);
  return area;
}

namespace {

// The rounding is applied to the speed and to every point and tangent. The points are added before
// the navigator receives the curve, so it is not handed an empty one.
template <class Round>
NavGotoBezier* makeBezier(Enemy* enemy, float speed, bool rate,
                          std::initializer_list<std::pair<Vec3, Vec3>> points, Round round) {
  auto* c = new NavGotoBezier();
  currentNetRole->registerObject(c, 0);
  c->construct(round(speed), rate);
  c->callNetPostReplicate();
  for (const auto& p : points) c->addPoint(round(p.first), round(p.second));
  enemy->getNavigator()->add(c);
  return c;
}

template <class Round>
NavGotoLinear* makeStraight(Enemy* enemy, float speed, bool rate, const Vec3& to, Round round) {
  auto* c = new NavGotoLinear();
  currentNetRole->registerObject(c, 0);
  c->construct(round(speed), rate, round(to));
  c->callNetPostReplicate();
  enemy->getNavigator()->add(c);
  return c;
}

// Generic lambdas, because makeBezier and makeStraight call them with both a float and a Vec3.
const auto kExact = [](const auto& value) { return value; };
const auto kAsSent = [](const auto& value) { return Navigator::asSent(value); };

}  // namespace

NavGotoBezier* flyBezier(Enemy* enemy, float speed, bool rate,
                         std::initializer_list<std::pair<Vec3, Vec3>> points) {
  return makeBezier(enemy, speed, rate, points, kExact);
}

NavGotoLinear* flyStraight(Enemy* enemy, float speed, bool rate, const Vec3& to) {
  return makeStraight(enemy, speed, rate, to, kExact);
}

NavGotoBezier* flyBezierAsSent(Enemy* enemy, float speed, bool rate,
                               std::initializer_list<std::pair<Vec3, Vec3>> points) {
  return makeBezier(enemy, speed, rate, points, kAsSent);
}

NavGotoLinear* flyStraightAsSent(Enemy* enemy, float speed, bool rate, const Vec3& to) {
  return makeStraight(enemy, speed, rate, to, kAsSent);
}

float fieldWidth() {
  RootObject* root = RootObject::current();
  return static_cast<float>(root != nullptr ? root->fovWidth : 800);
}

float fieldHeight() {
  RootObject* root = RootObject::current();
  return static_cast<float>(root != nullptr ? root->fovHeight : 600);
}

Vec3 randomFieldPoint() {
  // Maps [0, 1) to nine tenths of the half height either way: with a height of 600, a draw of 0
  // gives -270 and a draw of 0.5 gives 0.
  float y = fieldHeight() * (1.8f * crtFraction() - 0.9f) * 0.5f;
  float x = fieldWidth() * (1.8f * crtFraction() - 0.9f) * 0.5f;
  return Vec3{x, y, 0.0f};
}

bool isLeaving(const Vec3& p, const Vec3& v, float margin) {
  // The field is centred on the origin, and its size is cut to whole units before halving: 801
  // gives 400. A zero speed on an axis counts as leaving, so something that has stopped beyond the
  // edge qualifies too.
  float hw = static_cast<float>(static_cast<int>(fieldWidth()) / 2) + margin;
  float hh = static_cast<float>(static_cast<int>(fieldHeight()) / 2) + margin;
  return (p.x > hw && v.x >= 0.0f) || (p.x < -hw && v.x <= 0.0f) || (p.y > hh && v.y >= 0.0f) ||
         (p.y < -hh && v.y <= 0.0f);
}

}  // namespace enemysupport
