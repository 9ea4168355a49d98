// What a player sees of an egg-drone on the glass: its horn pointing the way it faces, the flash on
// its light at the beep and the green beam from the horn's mouth across the field at the zap, on
// that side only. Runs on the windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/enemies/Bugle.h"
#include "support/ClientWorld.h"

namespace {

using Vec3 = plat::math::Vec3;

struct Channels {
  int r, g, b;
};
Channels at(const Picture& p, float x, float y) {
  uint32_t argb = p.at(column(x), row(y));
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
          static_cast<int>(argb & 0xFF)};
}
bool gold(const Channels& c) {
  return c.r > 120 && c.g > 80 && c.b < c.g / 2;
}
bool violet(const Channels& c) {
  return c.b > 80 && c.b > c.g + 30;
}
bool green(const Channels& c) {
  return c.g > 60 && c.g > c.r + 30 && c.g > c.b + 20;
}
bool dark(const Channels& c) {
  return c.r + c.g + c.b < 40;
}

}  // namespace

TEST(BuglePicture, ItsHornFacesItsWayAndItsFlashAndBeamShowAtTheBeepAndTheZap) {
  for (int32_t facing : {1, -1}) {
    SCOPED_TRACE(facing);
    const auto f = static_cast<float>(facing);
    ClientWorld world;
    Bugle* drone = world.spawn<Bugle>([facing](Bugle* b) { b->construct(0.5, 2.0, facing); });
    {
      OnRole on(*world.session.server);
      drone->getNavigator()->jumpTo(Vec3{0.0f, 50.0f, 0.0f}, 0.0f, 0.0f);
    }
    world.run(0.3);
    Bugle* seen = world.onClient(drone);
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(seen->state, 0);
    Picture quiet = world.drawClientLayer(GameController::ENEMY_LAYER);
    // The horn ahead of the body, level with the muzzle 15 below the middle; the body behind.
    EXPECT_TRUE(gold(at(quiet, 40.0f * f, 35.0f)));
    EXPECT_TRUE(violet(at(quiet, -25.0f * f, 38.0f)));
    Channels light = at(quiet, 0.0f, 106.0f);
    EXPECT_GT(light.r, light.g + 60) << "the light on top is red";

    ASSERT_TRUE(world.session.runUntil([&] { return seen->state == Bugle::BEEP; }, 1.0));
    Channels flashed = at(world.drawClientLayer(GameController::ENEMY_LAYER), 0.0f, 108.0f);
    EXPECT_GT(flashed.g, 180) << "white over the red light";
    EXPECT_GT(flashed.b, 180);

    ASSERT_TRUE(world.session.runUntil([&] { return seen->state == Bugle::ZAP; }, 1.0));
    Picture beam = world.drawClientLayer(GameController::LOW_EFFECT_LAYER);
    for (float along : {100.0f, 250.0f, 380.0f}) {
      Channels core = at(beam, along * f, 35.0f);
      EXPECT_GT(core.r + core.g + core.b, 500) << along << ": a white-hot core";
      EXPECT_TRUE(green(at(beam, along * f, 39.0f))) << along << ": its green glow";
      EXPECT_TRUE(dark(at(beam, along * f, 60.0f))) << along << ": a thin line";
      EXPECT_TRUE(dark(at(beam, -along * f, 35.0f))) << along << ": nothing behind the drone";
    }
  }
}
