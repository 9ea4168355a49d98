/*
 * Runs the basic creature: flight, wing beat, blinking, eggs, hits and death. Construction sets
 * health, rolls for the special skin and adds the hit sphere; netPostReplicate then sets attack
 * pauses, points and drops, and turns the skin number into an actual skin. Each tick takes the
 * place from the navigator, adds the bob and the jolt of a hit, and gives body and wings the same
 * transform. Skin and bank travel in the packet, and the skin number must stay within the
 * texture's range.
 */
#include "game/enemies/Vorplet.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectSmoke.h"

KIV_REGISTER_CLASS(Vorplet, Enemy, Hashed, &RuntimeClass::make<Vorplet>);

KIV_RPC_CLASS(RPC_Vorplet_construct, 3, Vorplet, &Vorplet::local_construct);
KIV_RPC_CLASS_CHECKED(RPC_Vorplet_setSkinEnum, 3, Vorplet, &Vorplet::local_setSkinEnum, int32_t);
KIV_RPC_CLASS(RPC_Vorplet_setBank, 3, Vorplet, &Vorplet::local_setBank, bool);
KIV_RPC_CLASS(RPC_Vorplet_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_Vorplet_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_RPC_CLASS(RPC_Vorplet_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_REGISTER_RPC(RPC_Vorplet_construct);
KIV_REGISTER_RPC(RPC_Vorplet_setSkinEnum);
KIV_REGISTER_RPC(RPC_Vorplet_setBank);
KIV_REGISTER_RPC(RPC_Vorplet_onDamageTaken);
KIV_REGISTER_RPC(RPC_Vorplet_onDeath);
KIV_REGISTER_RPC(RPC_Vorplet_attack);

// The skin picks a body skin of the texture.
bool RPC_Vorplet_setSkinEnum::isAcceptable(uint32_t) const {
  int32_t skin = std::get<0>(args);
  return skin >= 0 && skin < Vorplet::SKINS;
}

using namespace enemysupport;

namespace {

// Indexed by chapter: chapter 4 gives skin 9. The last two entries equal SPECIAL_SKIN, so
// creatures there also keep their skin against later changes.
constexpr int32_t kSkinForSystem[GameController::CHAPTERS + 1] = {0,  0,  3,  6, 9, 12, 12,
                                                                  15, 18, 21, 0, 0, 24, 24};

}  // namespace

Vorplet::Vorplet()
    : blinkDuration(0.05f + 0.2f * crtFraction()),
      wingPhase(crtFraction()),
      wingTexture(findTexture("vorpletWings")) {
  // The lids show while blinkTimer is below this duration. Usually that is the last 0.05 to 0.25
  // seconds of a 0.2 to 2 second cycle; about one creature in twenty gets 1.5 and looks sleepy.
  if (crtFraction() < 0.05f) blinkDuration = 1.5f;
  wings.bSkipVisibility = true;
  eyelids.bSkipVisibility = true;
  eyelids.setSkin(findSkin("vorpletBlink:0"));
}

Vorplet::~Vorplet() = default;

// Without a controller, or with a chapter outside the table, the result is skin 0.
int32_t Vorplet::getSkinForSystem() {
  GameController* gc = GameController::current();
  int chapter = gc != nullptr ? gc->chapter : 0;
  return chapter >= 0 && chapter <= GameController::CHAPTERS ? kSkinForSystem[chapter] : 0;
}

void Vorplet::construct() {
  RPC_Vorplet_construct(this).issue();
}

void Vorplet::setSkinEnum(int32_t skin) {
  RPC_Vorplet_setSkinEnum(this, skin).issue();
}

void Vorplet::setBank(bool bank) {
  RPC_Vorplet_setBank(this, bank).issue();
}

void Vorplet::local_construct() {
  Enemy::local_construct();
  setHealth(levelScaled(100, 100));
  int32_t skin = getSkinForSystem();
  if (currentNetRole->netRandom.getI(200) == 0) {
    setDrop(DROP_GOLD, 1.0f, 3);
    skin = SPECIAL_SKIN;
  }
  setSkinEnum(skin);
  addHitSphere(this, Vec3{0.0f, -8.0f, 0.0f}, 16.0f * sizeFactor);
  wingPhase = currentNetRole->netRandom.getF(1.0f);
}

void Vorplet::local_setSkinEnum(int32_t skin) {
  // The special skin is final: once worn, a later order, such as a wave choosing its own skin,
  // changes nothing.
  if (skinEnum == SPECIAL_SKIN) return;
  skinEnum = skin;
  updateSkinEnum();
}

void Vorplet::updateSkinEnum() {
  KIV_ASSERT_AS(skinEnum >= 0 && skinEnum < SKINS, "Unknown skin.");
  setSkin(findTexture("vorpletBody")->getSkin(skinEnum));
}

void Vorplet::netPostReplicate() {
  Enemy::netPostReplicate();
  attackMinPause = 3.0;
  attackMaxPause = 30.0;
  basePoints = levelScaled(1000, 100);
  GameController* gc = GameController::current();
  float p = gc != nullptr ? gc->gameProgress : 0.0f;
  // The chance grows with progress p: 1 in 45 at p = 0, 1 in 30 at p = 1. The gift below goes from
  // 1 in 50 to 1 in 30.
  setDrop(DROP_POWERUP, 1.0f / (45.0f - 15.0f * p), 1);
  setDrop(DROP_GIFT, 1.0f / (50.0f - 20.0f * p), 1);
  setDrop(DROP_FOOD_LARGE, 1.0f / 70.0f, 1);
  setDrop(DROP_FOOD_SMALL, 0.05f, 1);
  setDrop(DROP_FOOD_0, 0.8f, 1);
  // serialize stores only the number, so a creature that came over the wire gets its matching skin
  // here.
  updateSkinEnum();
}

void Vorplet::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  if (nav != nullptr) nav->tick(time, dt);
  wingPhase = static_cast<float>(std::fmod(wingSpeed * dt + wingPhase, 1.0));
  // Folds the phase into a there-and-back sweep, so the wing frames run up and then down again.
  // With 9 frames, phase 0.25 gives frame 4, 0.5 gives frame 8 and 0.75 gives frame 4 again.
  float u = wingPhase < 0.5f ? wingPhase : 1.0f - wingPhase;
  int frames = wingTexture->getSkinCount();
  auto frame = static_cast<int32_t>(static_cast<float>(frames - 1) * 2.0f * u);
  float c = std::cos(kTwoPi * wingPhase);
  Vec3 at = nav != nullptr ? nav->worldPosition : position;
  Vec3 p{at.x, at.y - 4.0f * c + hitBounce.value, at.z};
  float s = 1.0f + c / 32.0f;
  // Width grows by the factor by which height shrinks, so the body stretches without changing its
  // area. At phase 0, s is 1.03125 and the body is at its lowest and widest.
  Vec3 sc{s * sizeFactor, sizeFactor / s, 1.0f};
  float heading = nav != nullptr ? nav->worldHeading : 0.0f;
  // Banking leans by at most half a radian: -0.5 at heading 0, upright at a quarter turn.
  // Otherwise the body turns with its flight, and a heading of a quarter turn means no rotation.
  Vec3 rot{0.0f, 0.0f, bBank ? -0.5f * std::cos(heading) : heading - kPi / 2.0f};
  set(nullptr, &p, &rot, &sc);
  if (drawsHere()) wings.set(wingTexture->getSkin(frame), &p, &rot, &sc);
  blinkTimer -= dt;
  if (blinkTimer <= 0.0) blinkTimer = 0.2 + 1.8 * crtFraction();
  // Advanced after its value was used above, so a new jolt is shown before it begins to fade.
  hitBounce.tick(time, dt);
  Enemy::tick(time, dt);
}

void Vorplet::render() {
  wings.render();
  Enemy::render();
  if (detail() >= 1 && blinkDuration > blinkTimer) {
    // The lids take the body's transform only when drawn, so tick need not move them.
    eyelids.set(nullptr, &position, &rotation, &scale);
    eyelids.render();
  }
}

void Vorplet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t skin = skinEnum;
  bool bank = bBank;
  packet.doInt(skin);
  packet.doBool(bank);
  if (packet.isWriting || packet.hasFailed()) return;
  // Checked before anything is stored, because updateSkinEnum treats a number out of range as
  // fatal.
  if (skin < 0 || skin >= SKINS) {
    packet.markFailed();
    return;
  }
  skinEnum = skin;
  bBank = bank;
}

void Vorplet::local_attack(const Vec3& at, int32_t) {
  layEgg(at, 10.0f);
}

// Faster eggs as the game goes on: 50 to 100 units a second at its start, up to 50 to 300 at its end.
void Vorplet::layEgg(const Vec3& at, float below) {
  GameController* gc = GameController::current();
  float p = gc != nullptr ? gc->gameProgress : 0.0f;
  float speed = 50.0f + currentNetRole->netRandom.getF(200.0f * p + 50.0f);
  // The heading of minus a quarter turn points straight down.
  Egg::lay(Vec3{at.x, at.y - below, at.z}, -kPi / 2.0f, speed, true, false);
  playAt("eggDrop", at, -0.25f, 0.25f);
}

void Vorplet::local_onDamageTaken(const Vec3& at, bool fatal) {
  Enemy::local_onDamageTaken(at, fatal);
  // A killing blow gets no jolt or pluck, as local_onDeath brings its own smoke and sound.
  if (fatal) return;
  hitBounce.setValue(8.0f);
  hitBounce.setTarget(0.0f, 0.0f);
  playThrottled(lastPluckTime, "vorpPluck", 6, at, 0.0f, 0.2f);
}

void Vorplet::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(4, p.x, p.y, p.z, 10.0f, 50.0f, 0.0f, kTwoPi,
                                                            1.0 / 2.0, 1.0 / 1.0, 1.0f, 2.0f, 0xFFFFFFFF));
    if (detail() >= 1) addEffect(GameController::EFFECT_LAYER, featherAt(p));
    playAt(oneOf("vorpDie", 6), p, 0.0f, 0.2f);
  });
}
