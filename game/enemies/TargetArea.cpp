/*
 * Tests a sphere attached to a game object against points, other spheres, beams and sectors. The
 * sphere's centre is its offset carried through the parent's world matrix, and updateWorldPosition
 * keeps the previous centre as well, so that the swept tests can cover the path between two steps.
 * Changes to an area are issued as RPCs, and serialize carries its whole state to a machine that
 * receives it. A hit is passed on to the parent, which decides the damage.
 */
#include "game/enemies/TargetArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Skin.h"
#include "game/core/GameObject.h"

KIV_REGISTER_CLASS(TargetArea, KivBase, Hashed, &RuntimeClass::make<TargetArea>);

KIV_RPC_CLASS(RPC_TargetArea_construct, 3, TargetArea, &TargetArea::local_construct, GameObject*, AsVector2,
              float);
KIV_RPC_CLASS(RPC_TargetArea_setActive, 3, TargetArea, &TargetArea::local_setActive, bool);
KIV_RPC_CLASS(RPC_TargetArea_setPrimary, 3, TargetArea, &TargetArea::local_setPrimary, bool);
KIV_RPC_CLASS(RPC_TargetArea_setDamageScale, 3, TargetArea, &TargetArea::local_setDamageScale, float);
KIV_REGISTER_RPC(RPC_TargetArea_construct);
KIV_REGISTER_RPC(RPC_TargetArea_setActive);
KIV_REGISTER_RPC(RPC_TargetArea_setPrimary);
KIV_REGISTER_RPC(RPC_TargetArea_setDamageScale);

using plat::math::Vec3;

namespace {

constexpr float kHalfPi = kPi / 2.0f;

float squaredDistance(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return plat::math::dot(d, d);
}

// The offset of a point from an origin along a direction and across it, z left out.
struct Along {
  float along, across;
};

// The across part is positive to the left of the direction: at angle 0, an offset of (3, 4) gives
// along 3 and across 4.
Along project(const Vec3& d, float angle) {
  return {d.x * std::cos(angle) + d.y * std::sin(angle),
          d.x * std::cos(angle + kHalfPi) + d.y * std::sin(angle + kHalfPi)};
}

}  // namespace

TargetArea::TargetArea() = default;

GameObject* TargetArea::getParent() const {
  // The cast holds because local_construct and serialize both set the parent from a GameObject
  // pointer.
  return static_cast<GameObject*>(parent.get());
}

void TargetArea::construct(GameObject* newParent, const Vec3& newOffset, float newRadius) {
  RPC_TargetArea_construct(this, newParent, AsVector2{newOffset}, newRadius).issue();
}

void TargetArea::setActive(bool value) {
  RPC_TargetArea_setActive(this, value).issue();
}

void TargetArea::setPrimary(bool value) {
  RPC_TargetArea_setPrimary(this, value).issue();
}

void TargetArea::setDamageScale(float value) {
  RPC_TargetArea_setDamageScale(this, value).issue();
}

void TargetArea::local_construct(GameObject* newParent, const Vec3& newOffset, float newRadius) {
  parent.set(newParent);
  offset = newOffset;
  radius = newRadius;
  updateWorldPosition();
}

void TargetArea::updateWorldPosition() {
  // Must run once per step: a second call would make both centres equal and lose the path that the
  // swept tests rely on. Without a parent the centre stays where it is.
  previousCentre = centre;
  if (GameObject* p = getParent()) centre = plat::math::transformCoord(offset, p->world);
}

void TargetArea::serialize(Packet& packet) {
  KivBase::serialize(packet);
  GameObject* p = getParent();
  packet.doPointer2(p);
  packet.doBool(bActive);
  packet.doBool(bPrimary);
  Vec3 o = offset;
  packet.doVector2(o);
  packet.doFloat(radius);
  // The scale travels exactly, as four raw bytes.
  uint8_t raw[4];
  std::memcpy(raw, &damageScale, 4);
  packet.doBytes(raw, 4);
  Vec3 c = centre;
  packet.doVector2(c);
  if (packet.isWriting) return;
  float scale;
  std::memcpy(&scale, raw, 4);
  // A NaN or infinite scale fails the packet; parent, offset, scale and centre are taken over only
  // after this check.
  if (!std::isfinite(scale)) packet.markFailed();
  if (packet.hasFailed()) return;
  parent.set(p);
  offset = o;
  damageScale = scale;
  // Both centres are set alike, so the first swept test does not run from a stale place.
  centre = previousCentre = c;
}

bool TargetArea::containsPoint(const Vec3& point, float extraRadius) const {
  float r = radius + extraRadius;
  return squaredDistance(point, centre) < r * r;
}

bool TargetArea::sweptContainsPoint(const Vec3& point, float extraRadius) const {
  float moved = squaredDistance(previousCentre, centre);
  float step = 2.0f * radius;
  // A move shorter than the diameter needs only the end position. The test for zero is for a
  // radius of 0, where the first comparison cannot be true.
  if (moved < step * step || moved == 0.0f) return containsPoint(point, extraRadius);
  if (radius == 0.0f) return false;
  // Enough samples to keep them less than a diameter apart, so that neighbours overlap. With
  // radius 10 and a move of 50, floor(2.5 + 1) gives 3 samples, about 16.7 apart, going back from
  // the present centre. The previous centre itself is not sampled.
  double samples = std::floor(std::sqrt(moved) / step + 1.0f);
  // Capped before the cast, because converting a double too large for the integer type is
  // undefined.
  int64_t n = samples < 2147483647.0 ? static_cast<int64_t>(samples) : 2147483647;
  float dt = 1.0f / static_cast<float>(n);
  float reach = extraRadius + radius;
  float r2 = reach * reach;
  Vec3 back = previousCentre - centre;
  float t = 0.0f;
  for (int64_t i = 0; i < n; ++i) {
    Vec3 c = centre + back * t;
    if (squaredDistance(point, c) < r2) return true;
    t += dt;
  }
  return false;
}

bool TargetArea::sweptContainsPoint(const Vec3& point, const Vec3& previousPoint, float extraRadius) const {
  float reach = radius + extraRadius;
  if (squaredDistance(point, previousPoint) < 4.0f * reach * reach) return containsPoint(point, extraRadius);
  // In the sphere's frame the point runs from `now`, at the end of the step, back to now + back.
  Vec3 now = point - centre;
  Vec3 back = (previousPoint - point) - (previousCentre - centre);
  float moved = plat::math::dot(back, back);
  // The point of the path closest to the centre, held within the step. For now = (30, 4) and back
  // = (-60, 0), t is 1800 / 3600 = 0.5 and the nearest point is (0, 4), a hit for any reach above
  // 4. Without relative motion t is 0, which also avoids dividing by zero.
  float t = moved > 0.0f ? std::clamp(-plat::math::dot(now, back) / moved, 0.0f, 1.0f) : 0.0f;
  Vec3 nearest = now + back * t;
  return plat::math::dot(nearest, nearest) < reach * reach;
}

bool TargetArea::overlaps(const TargetArea& other) const {
  return other.containsPoint(centre, radius);
}

bool TargetArea::sweptOverlaps(const TargetArea& other) const {
  // Only this area is swept; the other is taken at its present centre.
  return sweptContainsPoint(other.centre, other.radius);
}

bool TargetArea::hitByBeam(const Vec3& origin, float angle, float length, float halfWidth, float* outDistance,
                           float* outAngle) const {
  Vec3 d = centre - origin;
  Along a = project(d, angle);
  if (a.along < -radius || a.along > length + radius) return false;
  // The beam starts inside the sphere: the distance is 0 and the angle points from the centre back
  // to the origin.
  if (a.along < radius && plat::math::dot(d, d) < radius * radius) {
    if (outDistance != nullptr) *outDistance = 0.0f;
    if (outAngle != nullptr) *outAngle = std::atan2(d.y, d.x) + kPi;
    return true;
  }
  if (a.along < 0.0f) return false;
  float side = std::fabs(a.across);
  if (side >= halfWidth + radius) return false;
  // How far off centre the beam strikes: 0 is head on, 1 is at the rim or where only the beam's
  // width touches.
  float t = std::clamp(side / radius, 0.0f, 1.0f);
  if (outDistance != nullptr) {
    // A parabola stands in for the round front: with along 100, radius 20 and the centre 10 to the
    // side, t is 0.5 and the distance 80 + 5 = 85.
    float distance = (a.along - radius) + radius * t * t;
    *outDistance = distance;
    if (distance > length) return false;
  }
  if (outAngle != nullptr) {
    // The outward direction at the struck point turns from straight back along the beam to a right
    // angle at the rim; t = 0.5 bends it by 22.5 degrees, mirrored for the other side.
    float bend = t * t * kHalfPi;
    if (a.across < 0.0f) bend = -bend;
    *outAngle = angle + kPi + bend;
  }
  return true;
}

bool TargetArea::hitBySector(const Vec3& origin, float angle, float spread, bool alsoPrevious) const {
  Along a = project(centre - origin, angle);
  if (a.along < 0.0f) return false;
  // The half width of the sector at this distance, widened by the radius: a spread of 60 degrees
  // at 100 along reaches 50 plus the radius to either side.
  if (a.along * std::sin(spread / 2.0f) > std::fabs(a.across) - radius) return true;
  if (!alsoPrevious) return false;
  Along was = project(previousCentre - origin, angle);
  // Opposite signs mean that the centre crossed the sector's middle line since the last step,
  // which catches a fast object that is outside the sector at both ends.
  return was.along >= 0.0f && was.across * a.across < 0.0f;
}

// Returns what the parent's takeDamage returns, or 0 without a parent. The area passes itself
// along, so the parent can tell which sphere was struck.
int TargetArea::hit(GameObject* attacker, int amount, int damageKinds, const Vec3& position) {
  GameObject* p = getParent();
  if (p == nullptr) return 0;
  return p->takeDamage(attacker, amount, static_cast<uint32_t>(damageKinds), position, this);
}

void TargetArea::debugDraw() {
  auto* skin = static_cast<Skin*>(kiv->pResourceManager->find("debugCircle:0", true));
  uint32_t colour = 0xFF40FF00;
  // Later tests override earlier ones: a dormant parent wins over inactive, inactive over a zero
  // damage scale, and that over primary. A zero scale flickers between two colours on alternate
  // frames.
  if (bPrimary) colour = 0xFFFFFF00;
  if (damageScale == 0.0f) colour = (kiv->frames & 1) != 0 ? 0xFFFFFF00 : 0xFFFF0000;
  if (!bActive) colour = 0xFF800000;
  GameObject* p = getParent();
  if (p != nullptr && p->bDormant) colour = 0xFF000000;
  Renderable circle;
  circle.bSkipVisibility = true;
  circle.colour = colour;
  // Scales the picture so that half its width equals the radius: width 64 and radius 16 give 0.5.
  // A skin without width gives 0 instead of a division by zero.
  float s = skin->width > 0.0f ? radius / (skin->width * 0.5f) : 0.0f;
  Vec3 scaleXY{s, s, 1.0f};
  circle.set(skin, &centre, nullptr, &scaleXY);
  circle.render();
  // The figure of a scale other than 1 is printed in the tiny font, which comes with the fonts.
}
