/*
 * Chains cubic segments and answers a distance along them with a point and an angle. The length
 * total that addPoint keeps bounds or wraps the distance, and the search adds up segment lengths
 * to find the piece and the parameter within it. On the wire go only points and tangents besides
 * the total, so a reader computes each segment's samples and length anew.
 */
#include "game/core/BezierPath.h"

#include <cmath>
#include <cstdint>

#include "engine/core/ErrorManager.h"
#include "engine/net/Packet.h"
#include "game/core/BezierSegment.h"

using plat::math::Vec3;

namespace {

// A point on the wire is two half floats.
constexpr int kPointBytes = 4;

}  // namespace

BezierSegment* BezierPath::lastSegment() const {
  return static_cast<BezierSegment*>(segments.pLast);
}

void BezierPath::addPoint(const Vec3& point, const Vec3& tangent) {
  BezierSegment* segment;
  // Tested before the list: while a start point waits the list is still empty, and the branch
  // below would overwrite the start with the second point.
  if (bHasStart) {
    segment = new BezierSegment(startPoint, startTangent, point, tangent);
    bHasStart = false;
  } else if (segments.pFirst == nullptr) {
    startPoint = point;
    startTangent = tangent;
    bHasStart = true;
    return;
  } else {
    BezierSegment* last = lastSegment();
    segment = new BezierSegment(last->p1, last->t1, point, tangent);
  }
  segments.addLast(segment);
  length += segment->length;
}

Vec3 BezierPath::evaluate(float s, float* angle) const {
  KIV_AT_LINE(182, KIV_ASSERT_AS(segments.pFirst != nullptr, "!segments.isEmpty()"));
  float u = 0.0f;
  BezierSegment* segment = findSegment(s, &u);
  if (angle != nullptr) *angle = segment->angleAt(u);
  return segment->pointAt(u);
}

Vec3 BezierPath::evaluateFraction(float f, float* angle) const {
  return evaluate(f * length, angle);
}

BezierSegment* BezierPath::findSegment(float s, float* u) const {
  if (bLooping) {
    s = std::fmod(s, length);
  } else {
    if (s < 0.0f) s = 0.0f;
    if (s > length) s = length;
  }
  float sum = 0.0f;
  for (KivBase* child = segments.firstChild(); child != nullptr; child = child->nextSibling()) {
    auto* segment = static_cast<BezierSegment*>(child);
    sum += segment->length;
    if (sum > s) {
      // Segments of length 4 and 6 with s = 7: the sum reaches 10 in the second, and u = 1 - 3 / 6
      // = 0.5.
      if (u != nullptr) *u = 1.0f - (sum - s) / segment->length;
      return segment;
    }
  }
  // Reached when s equals the total, since the loop wants a sum strictly above s, or when rounding
  // leaves the sum short.
  if (u != nullptr) *u = 1.0f;
  return lastSegment();
}

void BezierPath::serialize(Packet& packet) {
  bool looping = bLooping;
  float total = length;
  int32_t count = segments.getCount();
  packet.doBool(looping);
  packet.doFloat(total);
  packet.doInt(count);
  if (packet.isWriting) {
    if (count == 0) return;
    // Copies: the wire drops z, and a built segment never changes.
    auto* first = static_cast<BezierSegment*>(segments.firstChild());
    Vec3 p = first->p0, t = first->t0;
    packet.doVector2(p);
    packet.doVector2(t);
    for (KivBase* child = first; child != nullptr; child = child->nextSibling()) {
      auto* segment = static_cast<BezierSegment*>(child);
      p = segment->p1;
      t = segment->t1;
      packet.doVector2(p);
      packet.doVector2(t);
    }
    return;
  }
  if (packet.hasFailed()) return;
  int64_t left = packet.getLength() - packet.getPosition();
  // Three segments need four points with a tangent each, 4 * 2 * 4 = 32 bytes. The product is
  // taken in 64 bits, and the test comes before the old segments are deleted, so a refused count
  // neither overflows nor costs the path it had.
  if (count < 1 || left < (static_cast<int64_t>(count) + 1) * 2 * kPointBytes) {
    packet.markFailed();
    return;
  }
  segments.deleteChildren();
  bHasStart = false;
  Vec3 p0, t0;
  packet.doVector2(p0);
  packet.doVector2(t0);
  for (int32_t i = 0; i < count; ++i) {
    Vec3 p1, t1;
    packet.doVector2(p1);
    packet.doVector2(t1);
    segments.addLast(new BezierSegment(p0, t0, p1, t1));
    p0 = p1;
    t0 = t1;
  }
  bLooping = looping;
  // The sender's total is kept; the rebuilt segments may add up to slightly less or more, as their
  // points went through half floats.
  length = total;
}
