#include <gtest/gtest.h>

#include <memory>

#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"
#include "game/core/BezierPath.h"
#include "game/core/BezierSegment.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

using plat::math::Vec3;

namespace {

BezierSegment* segmentAt(const BezierPath& path, int i) {
  return static_cast<BezierSegment*>(path.segments.getAt(i));
}

void expectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Right 100, then up 50, along straight segments (zero handles).
struct Corner {
  TestEngine engine;
  BezierPath path;
  Corner() {
    path.addPoint({0, 0, 0}, {});
    path.addPoint({100, 0, 0}, {});
    path.addPoint({100, 50, 0}, {});
  }
};

TEST(BezierPath, PointsJoinIntoSegments) {
  TestEngine engine;
  BezierPath path;
  path.addPoint({5, 5, 0}, {1, 2, 0});
  EXPECT_TRUE(path.bHasStart);
  EXPECT_EQ(path.segments.getCount(), 0);
  EXPECT_EQ(path.length, 0.0f);
  std::string m = fatalMessage([&] { path.evaluate(0.0f); });
  EXPECT_NE(m.find("Error: Assertion failed.\n Statement: !segments.isEmpty()"), std::string::npos) << m;
  EXPECT_NE(m.find("Function: BezierPath::evaluate()"), std::string::npos) << m;
  EXPECT_NE(m.find("File: game\\BezierPath"), std::string::npos) << m;

  path.addPoint({50, 5, 0}, {0, 30, 0});
  path.addPoint({90, 40, 0}, {20, 0, 0});
  EXPECT_FALSE(path.bHasStart);
  ASSERT_EQ(path.segments.getCount(), 2);
  BezierSegment* a = segmentAt(path, 0);
  BezierSegment* b = segmentAt(path, 1);
  EXPECT_EQ(a->p0, (Vec3{5, 5, 0}));
  EXPECT_EQ(a->t0, (Vec3{1, 2, 0}));
  EXPECT_EQ(a->p1, (Vec3{50, 5, 0}));
  EXPECT_EQ(a->t1, (Vec3{0, 30, 0}));
  EXPECT_EQ(b->p0, a->p1);  // a point's tangent ends one segment and starts the next
  EXPECT_EQ(b->t0, a->t1);
  EXPECT_EQ(b->p1, (Vec3{90, 40, 0}));
  EXPECT_FLOAT_EQ(path.length, a->length + b->length);

  float angle = 0.0f;
  EXPECT_EQ(path.evaluateFraction(0.0f, &angle), (Vec3{5, 5, 0}));
  EXPECT_FLOAT_EQ(wrapAngle(angle), wrapAngle(a->sampleAngles[0]));  // the blend may add a turn
  EXPECT_EQ(path.evaluateFraction(1.0f, &angle), (Vec3{90, 40, 0}));
  EXPECT_EQ(angle, 0.0f);  // the last handle points along +x
}

TEST(BezierPath, EvaluationByDistance) {
  Corner c;
  EXPECT_NEAR(c.path.length, 150.0f, 1e-3f);
  // On a straight segment with zero handles the parameter is not the distance: u = 0.25 lies at
  // 100 (3u^2 - 2u^3) = 15.625.
  const struct {
    float s;
    Vec3 point;
    float angle;
  } rows[] = {
      {-10, {0, 0, 0}, 0},
      {0, {0, 0, 0}, 0},
      {25, {15.625f, 0, 0}, 0},
      {50, {50, 0, 0}, 0},
      {101, {100, 0.0592f, 0}, kPi / 2},
      {125, {100, 25, 0}, kPi / 2},
      {150, {100, 50, 0}, kPi / 2},
      {400, {100, 50, 0}, kPi / 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.s);
    float angle = -1.0f;
    expectNear(c.path.evaluate(r.s, &angle), r.point);
    EXPECT_NEAR(angle, r.angle, 1e-4f);
  }
  expectNear(c.path.evaluateFraction(0.5f), {84.375f, 0, 0}, 1e-2f);  // 75: u = 0.75 on the first

  float u = -1.0f;
  EXPECT_EQ(c.path.findSegment(110.0f, &u), segmentAt(c.path, 1));
  EXPECT_NEAR(u, 0.2f, 1e-4f);
  EXPECT_EQ(c.path.findSegment(99.0f, &u), segmentAt(c.path, 0));
  EXPECT_NEAR(u, 0.99f, 1e-4f);
}

TEST(BezierPath, LoopingDistancesWrap) {
  Corner c;
  c.path.bLooping = true;
  expectNear(c.path.evaluate(175.0f), {15.625f, 0, 0});
  expectNear(c.path.evaluate(275.0f), {100, 25, 0});
  expectNear(c.path.evaluate(300.0f), {0, 0, 0});
  expectNear(c.path.evaluate(-25.0f), {0, 0, 0});  // the remainder keeps its sign: before the start
}

TEST(BezierPath, SerialisationRebuildsTheChain) {
  TestEngine engine;
  BezierPath sent;
  sent.bLooping = true;
  sent.addPoint({-200, 100, 3}, {50, 0, 0});
  sent.addPoint({0, -40, 0}, {64, -64, 5});
  sent.addPoint({300, 20, 0}, {0, 128, 0});
  Packet out(256);
  sent.serialize(out);
  EXPECT_EQ(segmentAt(sent, 0)->p0.z, 3.0f);  // the writer's path keeps its depth

  // What the reader must rebuild: the same points in the plane.
  BezierPath flat;
  flat.addPoint({-200, 100, 0}, {50, 0, 0});
  flat.addPoint({0, -40, 0}, {64, -64, 0});
  flat.addPoint({300, 20, 0}, {0, 128, 0});

  BezierPath got;
  got.addPoint({1, 1, 1}, {});  // a waiting start is dropped
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  got.serialize(*in);
  ASSERT_FALSE(in->hasFailed());
  EXPECT_EQ(in->getPosition(), out.getLength());
  EXPECT_TRUE(got.bLooping);
  EXPECT_FALSE(got.bHasStart);
  EXPECT_EQ(got.length, Packet::halfToFloat(Packet::floatToHalf(sent.length)));  // as sent, not re-summed
  ASSERT_EQ(got.segments.getCount(), 2);
  for (int i = 0; i < 2; ++i) {
    BezierSegment* want = segmentAt(flat, i);
    BezierSegment* have = segmentAt(got, i);
    EXPECT_EQ(have->p0, want->p0) << i;
    EXPECT_EQ(have->t0, want->t0) << i;
    EXPECT_EQ(have->p1, want->p1) << i;
    EXPECT_EQ(have->t1, want->t1) << i;
    EXPECT_EQ(have->length, want->length) << i;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(have->sampleAngles[k], want->sampleAngles[k]) << i << " " << k;
  }
}

TEST(BezierPath, MalformedPathsFailTheRead) {
  TestEngine engine;
  // A header of its own: looping bit, length, count; then n points of two half floats each.
  auto header = [](int32_t count, int points) {
    auto p = std::make_unique<Packet>(64);
    bool looping = false;
    float length = 10.0f;
    p->doBool(looping);
    p->doFloat(length);
    p->doInt(count);
    for (int i = 0; i < 2 * points; ++i) {
      Vec3 v{static_cast<float>(i), 1, 0};
      p->doVector2(v);
    }
    return p;
  };
  const struct {
    int32_t count;
    int points;
    bool fails;
  } rows[] = {{0, 1, true}, {-3, 4, true}, {1000, 2, true},
              {2, 2, true}, {2, 3, false}, {0x7FFFFFFF, 3, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " segments, " << r.points << " points");
    auto out = header(r.count, r.points);
    BezierPath path;
    path.addPoint({7, 7, 0}, {});
    path.addPoint({8, 8, 0}, {});
    auto in = Packet::forReading(out->getBuffer(), out->getLength());
    path.serialize(*in);
    EXPECT_EQ(in->hasFailed(), r.fails);
    if (r.fails) {  // the path stays as it was
      EXPECT_EQ(path.segments.getCount(), 1);
      EXPECT_EQ(segmentAt(path, 0)->p0, (Vec3{7, 7, 0}));
    } else {
      EXPECT_EQ(path.segments.getCount(), 2);
      EXPECT_EQ(path.length, 10.0f);
    }
  }

  // An empty path goes out as a count of 0, which a reader refuses.
  BezierPath empty;
  Packet out(16);
  empty.serialize(out);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  BezierPath path;
  path.serialize(*in);
  EXPECT_TRUE(in->hasFailed());
  EXPECT_EQ(path.segments.getCount(), 0);
}

}  // namespace
