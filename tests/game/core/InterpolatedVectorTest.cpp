/*
 * Checks that a vector moves all its components along one shared curve with one progress, and that
 * its packet form keeps x and y but drops z. Setting a value makes both ends equal, and each new
 * target starts from wherever the vector is.
 */
#include <gtest/gtest.h>

#include "engine/net/Packet.h"
#include "game/core/InterpolatedVector.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

using plat::math::Vec3;

namespace {

TEST(InterpolatedVector, ComponentsShareOneCurveAndProgress) {
  TestEngine engine;
  InterpolatedVector v(1, 0.5f, true);
  v.setValue({1, 2, 3});
  EXPECT_EQ(v.start, (Vec3{1, 2, 3}));
  EXPECT_EQ(v.target, (Vec3{1, 2, 3}));
  v.setTarget({5, -2, 3});
  v.tick(0.0, 1.0);  // progress 0.5, t * t = 0.25
  // A quarter of the way: 1 + 4 * 0.25 = 2 and 2 - 4 * 0.25 = 1, while z has equal ends and stays
  // 3.
  EXPECT_EQ(v.value, (Vec3{2, 1, 3}));
  v.tick(0.0, 4.0);  // clamped at the end
  EXPECT_EQ(v.value, (Vec3{5, -2, 3}));
  v.setTarget({0, 0, 0});
  EXPECT_EQ(v.start, (Vec3{5, -2, 3}));
  EXPECT_EQ(v.progress, 0.0f);
  EXPECT_EQ(v.speed, 0.5f);

  // The constructor accepts an unknown curve; the error comes only when a tick has to evaluate it.
  InterpolatedVector bad(12, 1.0f, false);
  EXPECT_NE(fatalMessage([&] { bad.tick(0.0, 0.1); }).find("Unknown InterpolatedValue type"),
            std::string::npos);
}

TEST(InterpolatedVector, SerialisationCarriesTheEndsInThePlaneAndTheProgress) {
  TestEngine engine;
  InterpolatedVector sent(0, 2.0f, false);
  sent.setValue({4, -8, 7});
  sent.setTarget({0.5f, 64, 9});
  sent.tick(0.0, 0.125);
  Packet out(64);
  sent.serialize(out);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  InterpolatedVector got(0, 2.0f, false);
  got.serialize(*in);
  EXPECT_FALSE(in->hasFailed());
  EXPECT_EQ(in->getPosition(), out.getLength());
  // The 7 and 9 sent as z come back as 0, so depth does not survive the trip.
  EXPECT_EQ(got.start, (Vec3{4, -8, 0}));
  EXPECT_EQ(got.target, (Vec3{0.5f, 64, 0}));
  EXPECT_EQ(got.progress, 0.25f);
}

}  // namespace
