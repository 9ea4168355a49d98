/*
 * Flies a boss along curves within its roaming area, beating its wings, laying eggs and shedding
 * feathers when hit. local_construct sets the entry flight, health and hit spheres from values
 * that tune may have changed, so tune has to come before construct. After that tick drives it: the
 * server picks a new destination whenever the last flight has ended, and phase, running from 0 to
 * 1, sets the bob, stretch and wing bend. A hit sets hurt to 1, which fades over half a second and
 * meanwhile shakes the body and changes the head.
 */
#include "game/enemies/BossVorplet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/QuadArc.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectFeather.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(BossVorplet, Enemy, Hashed, &RuntimeClass::make<BossVorplet>);

KIV_RPC_CLASS(RPC_BossVorplet_construct, 3, BossVorplet, &BossVorplet::local_construct, float);
KIV_RPC_CLASS(RPC_BossVorplet_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_BossVorplet_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_RPC_CLASS(RPC_BossVorplet_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_REGISTER_RPC(RPC_BossVorplet_construct);
KIV_REGISTER_RPC(RPC_BossVorplet_onDamageTaken);
KIV_REGISTER_RPC(RPC_BossVorplet_onDeath);
KIV_REGISTER_RPC(RPC_BossVorplet_attack);

using namespace enemysupport;

BossVorplet::BossVorplet() : phase(crtFraction()), headTexture(findTexture("vorpletBossHeadYorn")) {
  setSkin(findSkin("vorpletBoss:0"));
  resistantKinds = 8;
  weakKinds = 2 | 16;
  firstAttackDelay = 3.0;
  // Low detail halves the strips that make up each bent wing.
  int32_t segments = detail() >= 1 ? 16 : 8;
  for (Renderable& wing : wings) {
    auto* arc = new QuadArc();
    arc->segments = segments;
    arc->setSegments();
    wing.setSkin(arc);
    // Each wing owns an arc of its own, so bending it leaves the skin held by the resource manager
    // alone.
    wing.bOwnsSkin = true;
  }
  dressWing(0, "vorpletBossWing:0");
  dressWing(1, "vorpletBossWing:0");
  wings[1].setScale(-1.0f, 1.0f, 1.0f);
  pairSprites[0].setSkin(findSkin("vorpletBoss:1"));
  pairSprites[1].setSkin(pairSprites[0].getSkin());
  pairSprites[1].setScale(-1.0f, 1.0f, 1.0f);
  head.setSkin(headTexture->getSkin(0));
  head.setPosition(0.0f, -2.0f, 0.0f);
}

BossVorplet::~BossVorplet() = default;

// The cast holds as long as the wings keep the arcs made in the constructor.
QuadArc* BossVorplet::wingArc(int i) const {
  return static_cast<QuadArc*>(wings[i].skin);
}

void BossVorplet::dressWing(int i, const char* skinName) {
  QuadArc* arc = wingArc(i);
  // Only the texture coordinates are taken over, so a wing can be dressed again without losing its
  // arc.
  arc->copyUV(kiv->pResourceManager->get<Quad>(skinName));
  arc->setAnchor(4);
  wings[i].updateXform();
}

// The last frame is held until hurt falls under 0.8, about a tenth of a second. With five skins,
// hurt = 0.4 gives half of 4, frame 2.
int32_t BossVorplet::headFrame() const {
  int32_t last = headTexture->getSkinCount() - 1;
  return static_cast<int32_t>(lerpClamped(0.0f, static_cast<float>(last), 1.25f * hurt));
}

void BossVorplet::tune(int32_t points, int32_t newHealth, float speed, float eggMin, float eggMax,
                       float newSize, double pauseMin, double pauseMax, double first, float bottom) {
  basePoints = points;
  bossHealth = newHealth;
  pathSpeed = speed;
  eggSpeedMin = eggMin;
  eggSpeedMax = eggMax;
  sizeFactor = newSize;
  attackMinPause = pauseMin;
  attackMaxPause = pauseMax;
  firstAttackDelay = first;
  roamBottom = bottom;
}

void BossVorplet::construct(float x) {
  RPC_BossVorplet_construct(this, x).issue();
}

void BossVorplet::local_construct(float x) {
  Enemy::local_construct();
  float height = fieldHeight();
  flyBezier(this, pathSpeed, false,
            {{Vec3{x, 0.75f * height, 0.0f}, Vec3{0.0f, -200.0f, 0.0f}},
             {Vec3{x, 0.25f * height, 0.0f}, Vec3{0.0f, -200.0f, 0.0f}}});
  setHealth(bossHealth);
  // Replaces the constructor's local random phase with a draw from the role's netRandom, so that
  // the wing beat can agree between machines.
  phase = currentNetRole->netRandom.getF(1.0f);
  addHitSphere(this, Vec3{0.0f, -32.0f, 0.0f}, 50.0f * sizeFactor);
  addHitSphere(this, Vec3{64.0f, 0.0f, 0.0f}, 32.0f * sizeFactor);
  addHitSphere(this, Vec3{-64.0f, 0.0f, 0.0f}, 32.0f * sizeFactor);
}

void BossVorplet::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  // crtFraction is not the network's random sequence, so the destination is picked on the server
  // alone.
  onServer([this, nav] {
    if (nav->getCurrentCommand() != nullptr) return;
    float y = roamBottom + crtFraction() * (roamTop - roamBottom);
    float x = roamLeft + crtFraction() * (roamRight - roamLeft);
    const Vec3& from = nav->position;
    Vec3 to{x, y, 0.0f};
    // The new curve leaves along the present heading, which avoids a kink where two flights meet.
    float a = nav->worldHeading;
    // A destination where it stands keeps the way it faces.
    flyBezierAsSent(this, pathSpeed, false,
                    {{from, Vec3{200.0f * std::cos(a), 200.0f * std::sin(a), 0.0f}},
                     {to, directionTowards(from, to, a) * 200.0f}});
  });
  basePosition = nav->worldPosition;
  // One wing beat takes two seconds.
  phase = static_cast<float>(std::fmod(phase + 0.5 * dt, 1.0));
  float a = kTwoPi * phase;
  // The beat stretches the width by up to 1/32, and a hit adds two fading wobbles while hurt runs
  // from 1 to 0. Height is divided by the same k, so the area stays constant.
  float k = 1.0f + 0.03125f * std::cos(a) + 0.05f * hurt * std::sin(4.0f * kPi * hurt);
  Vec3 p{basePosition.x, basePosition.y - 16.0f * std::cos(a), basePosition.z};
  Vec3 sc{k * sizeFactor, sizeFactor / k, 1.0f};
  // Leans by up to 11.25 degrees, one way flying right and the other flying left, and upright when
  // moving straight up or down.
  Vec3 rot{0.0f, 0.0f, -(kPi / 16.0f) * std::cos(nav->worldHeading)};
  set(nullptr, &p, &rot, &sc);
  onClients([this, a, time, dt] {
    // The bend swings between -45 and 56.25 degrees, using the same cosine as the bob, so the body
    // is lowest when the wings are bent furthest. hurt adds a quick quiver of up to 0.25 radians.
    float w = (std::cos(a) + 1.0f) / 2.0f * (9.0f * kPi / 16.0f) - kPi / 4.0f +
              0.25f * hurt * std::cos(64.0f * static_cast<float>(time));
    for (int i = 0; i < 2; ++i) wingArc(i)->setBend(w);
    // Opposite angles keep this pair symmetrical, as one is mirrored by its scale; the wings are
    // mirrored too but share one bend.
    pairSprites[0].setAngle(-0.125f * w);
    pairSprites[1].setAngle(0.125f * w);
    head.setSkin(headTexture->getSkin(headFrame()));
    // Faded only after the bend and the head have used it, so a hit shows at full strength first.
    hurt = std::max(0.0f, hurt - 2.0f * static_cast<float>(dt));
  });
  Enemy::tick(time, dt);
}

void BossVorplet::updateXform() {
  Enemy::updateXform();
  // The parts hang on the body's world transform, so this must follow the base call that updates
  // it.
  for (Renderable* part : {&wings[0], &wings[1], &pairSprites[0], &pairSprites[1], &head})
    part->setPostXform(world);
}

// What every enemy draws begins with the body, so the head comes after it.
void BossVorplet::render() {
  for (Renderable* part : {&wings[0], &wings[1], &pairSprites[0], &pairSprites[1]}) part->render();
  Enemy::render();
  head.render();
}

void BossVorplet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vec3 base = basePosition;
  float ph = phase;
  packet.doVector2(base);
  packet.doFloat(ph);
  // Both values wait in locals, so a failed read leaves the position and phase as they were. hurt
  // is not sent, being only for show.
  if (packet.isWriting || packet.hasFailed()) return;
  basePosition = base;
  phase = ph;
}

// From up to 50 below its centre and 50 to either side, as large as it is; the draws in this order.
void BossVorplet::local_attack(const Vec3& at, int32_t) {
  NetRandom& random = currentNetRole->netRandom;
  float dx = random.getF(100.0f) - 50.0f;
  float dy = random.getF(50.0f) - 50.0f;
  float speed = eggSpeedMin + random.getF(eggSpeedMax - eggSpeedMin);
  Vec3 from{at.x + dx * sizeFactor, at.y + dy * sizeFactor, at.z};
  // The angle of -pi/2 points straight down.
  Egg::lay(from, -kPi / 2.0f, speed, true, false);
  playAt("eggDrop", from, -0.25f, 0.25f);
}

void BossVorplet::local_onDamageTaken(const Vec3& at, bool fatal) {
  Enemy::local_onDamageTaken(at, fatal);
  onClients([this, &at, fatal] {
    hurt = 1.0f;
    double now = gameTime();
    // At most one burst of feathers per tenth of a second, however fast the hits come. A burst may
    // be empty: it has 0 to 2 feathers, or 0 to 1 at low detail.
    if (now > lastFeatherTime + 0.1) {
      float angle = std::atan2(at.y - position.y, at.x - position.x);
      int n = plat::sys::crtRand() % (detail() >= 1 ? 3 : 2);
      for (int i = 0; i < n; ++i) {
        // Feathers fly into the half circle facing away from the hit: struck on the right, angle
        // 0, they leave between 90 and 270 degrees, to the left.
        float direction = angle + kPi / 2.0f + crtFraction() * kPi;
        float distance = 50.0f + crtFraction() * 150.0f;
        addEffect(GameController::EFFECT_LAYER, new EffectFeather(at.x, at.y, at.z, direction, distance));
      }
      lastFeatherTime = now;
    }
    // A fatal hit skips the cry, because dieBig has sounds of its own.
    if (!fatal) playThrottled(lastPluckTime, "vorpPluck", 6, at, -0.25f, -0.1f);
  });
}

void BossVorplet::local_onDeath(GameObject* killer) {
  dieBig(killer);
}

void BossVorplet::dieBig(GameObject* killer) {
  Enemy::local_onDeath(killer);
  clearEnemyShots();
  onClients([this] {
    const Vec3& p = position;
    // The effects' ranges and sizes grow with the boss, while their counts, their times and the
    // shake stay the same.
    float s = sizeFactor;
    addEffect(GameController::EFFECT_LAYER,
              new EffectSmoke(20, p.x, p.y, p.z, 50.0f * s, 500.0f * s, 0.0f, kTwoPi, 0.25, 0.5, 5.0f * s,
                              10.0f * s, 0xFFFFFFFF));
    addEffect(GameController::EFFECT_LAYER,
              new EffectSparks(20, p.x, p.y, p.z, 300.0f * s, 500.0f * s, 0.0f, kTwoPi, 0, 0.4, 5.0f * s));
    addEffect(GameController::EFFECT_LAYER,
              new EffectExplosion(10, p.x, p.y, p.z, 50.0f * s, 200.0f * s, 0.0f, kTwoPi, 0.3, 0.6, 3.0f * s,
                                  6.0f * s, 0xFFFF8080));
    playAt("explosionBoss", p, 0.0f, 0.0f);
    playAt("vorpBossDie", p, 0.0f, 0.0f);
    if (GameController* gc = GameController::current()) gc->shake(0.05, 2.0);
  });
}
