/*
 * Moves, bends and draws a gun arm, and sends its orders to every kind of arm. Each public order
 * is issued as a remote call whose local_ counterpart does the work; firing is virtual, so a
 * derived arm supplies its own shot. An aiming order stores the point and sets two smoothed
 * values, the bend relative to the mount and the gun's absolute heading, which tick then advances.
 * The arm strip is built in netPostReplicate, once the flag that picks its picture is known.
 */
#include "game/enemies/UfoTentacle.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/QuadArc.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(UfoTentacle, Enemy, Hashed, &RuntimeClass::make<UfoTentacle>);

KIV_RPC_CLASS(RPC_UfoTentacle_construct, 3, UfoTentacle, &UfoTentacle::local_construct, AsVector2, float,
              bool);
KIV_RPC_CLASS(RPC_UfoTentacle_pointTowards, 3, UfoTentacle, &UfoTentacle::local_pointTowards, AsVector2,
              float);
KIV_RPC_CLASS(RPC_UfoTentacle_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_UfoTentacle_construct);
KIV_REGISTER_RPC(RPC_UfoTentacle_pointTowards);
KIV_REGISTER_RPC(RPC_UfoTentacle_fire);

// It cannot be killed, so as a spawned enemy it would keep every saucer wave's kill ratio down.
UfoTentacle::UfoTentacle() {
  bCountsAsEnemy = false;
  // The strip is created with new for this arm alone, so the renderable has to own it.
  arm.bOwnsSkin = true;
}

UfoTentacle::~UfoTentacle() = default;

// The cast relies on the arm being given no skin but the QuadArc made in netPostReplicate.
QuadArc* UfoTentacle::armArc() const {
  return static_cast<QuadArc*>(arm.skin);
}

void UfoTentacle::netPostReplicate() {
  Enemy::netPostReplicate();
  // The previous strip goes first, so that running this again does not leave it behind.
  arm.deleteSkin();
  auto* arc = new QuadArc();
  arc->segments = enemysupport::detail() >= 1 ? 16 : 8;
  arc->setSegments();
  arc->copyUV(kiv->pResourceManager->get<Quad>(bFlag ? "tentacle:0" : "tentacle:1"));
  arc->setAnchor(4);
  // Takes over the current bend, which may have come from the wire, so the new strip does not
  // start out straight.
  arc->setBend(bend.value);
  arm.setSkin(arc);
}

void UfoTentacle::construct(const Vec3& offset, float newMountAngle, bool newFlag) {
  RPC_UfoTentacle_construct(this, AsVector2{offset}, newMountAngle, newFlag).issue();
}

// As the clients receive it, as the shot is.
void UfoTentacle::pointTowards(const Vec3& point, float speed) {
  RPC_UfoTentacle_pointTowards(this, AsVector2{Navigator::asSent(point)}, Navigator::asSent(speed)).issue();
}

// Of what the clients receive, so that the server's shot flies as theirs.
void UfoTentacle::fire(const Vec3& at, float angle) {
  RPC_UfoTentacle_fire(this, AsVector2{Navigator::asSent(at)}, Navigator::asSent(finiteHeading(angle)))
      .issue();
}

UfoTentacle::Vec3 UfoTentacle::muzzle(const Vec3& at, float angle, float length) {
  return at + Vec3{std::cos(angle), std::sin(angle), 0.0f} * length;
}

void UfoTentacle::local_construct(const Vec3& offset, float newMountAngle, bool newFlag) {
  Enemy::local_construct();
  bFlag = newFlag;
  mountAngle = newMountAngle;
  getNavigator()->jumpTo(offset, 0.0f, 1.0f);
  enemysupport::addHitSphere(this, Vec3{-16.0f, 0.0f, 0.0f}, 16.0f);
}

void UfoTentacle::local_pointTowards(const Vec3& point, float speed) {
  // Kept because the gun is aimed again on each tick as the mount moves; the bend target below is
  // set only when an order arrives.
  targetPoint = point;
  bend.speed = speed;
  aim.speed = speed;
  const Vec3& at = getNavigator()->worldPosition;
  float a = headingTowards(at, point, aim.target);
  bend.setTarget(angleDifference(mountAngle, a), 0.0f);
  aim.setTarget(a, 0.0f);
}

void UfoTentacle::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  // The navigator goes first: the heading, the arm and the gun below all start from its world
  // position.
  nav->tick(time, dt);
  bend.tick(time, dt);
  const Vec3& at = nav->worldPosition;
  aim.retarget(headingTowards(at, targetPoint, aim.target));
  aim.tick(time, dt);
  // Without a strip the gun sits at the mount itself; with one, a strip 120 wide puts it at x = 50
  // in the arm's frame.
  Vec3 gun = at;
  if (QuadArc* arc = armArc()) {
    arc->setBend(bend.value);
    Vec3 mount{0.0f, 0.0f, mountAngle};
    arm.set(nullptr, &at, &mount, nullptr);
    // 10 short of the bent arm's tip.
    gun = arm.local2world(Vec3{arc->width / 2.0f - 10.0f, 0.0f, 0.0f});
  }
  Vec3 rot{0.0f, 0.0f, aim.value};
  set(nullptr, &gun, &rot, nullptr);
  Enemy::tick(time, dt);
}

void UfoTentacle::render() {
  arm.render();
  Enemy::render();
}

void UfoTentacle::serialize(Packet& packet) {
  Enemy::serialize(packet);
  // Flag, mount and target pass through copies, so a failed read leaves those members as they
  // were.
  bool flag = bFlag;
  float mount = mountAngle;
  Vec3 target = targetPoint;
  packet.doBool(flag);
  packet.doFloat(mount);
  packet.doVector2(target);
  bend.serialize(packet);
  aim.serialize(packet);
  if (packet.isWriting || packet.hasFailed()) return;
  bFlag = flag;
  mountAngle = mount;
  targetPoint = target;
}
