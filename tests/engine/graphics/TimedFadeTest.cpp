// A skin that waits, fades in, lives, fades out and goes.
#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TimedFade.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"

TEST(TimedFade, FadesInAndOutAndMarksItselfDeadOnceItsLifetimeHasPassed) {
  TestEngine engine(kWindowedConfig);
  KivBase holder;
  auto* fade = new TimedFade();
  fade->lifetime = 2.0;
  fade->fadeIn = 0.5;
  fade->fadeOut = 0.5;
  auto* inner = new TimedFade();  // a child is ticked too
  inner->lifetime = 0.0;
  fade->addLast(inner);
  holder.addLast(fade);
  // Alpha is the finished share of the fade times 255, cut to a whole number: 0.25 / 0.5 gives
  // 127.5, so 127, and at 1.75 the 0.25 s left of 2.0 give the same.
  const struct {
    double time;
    uint32_t alpha;
  } steps[] = {{0.25, 127}, {0.5, 255}, {1.0, 255}, {1.5, 255}, {1.75, 127}, {2.0, 0}};
  double at = 0.0;
  for (const auto& s : steps) {
    while (at < s.time) {
      holder.tick(0.0, 0.25);
      at += 0.25;
    }
    // Stops the test if the holder has let the fade go, since the next line reads it through a raw
    // pointer. At 2.0 it is transparent but still held.
    ASSERT_EQ(holder.getCount(), 1);
    EXPECT_EQ(fade->colour >> 24, s.alpha) << s.time;
  }
  EXPECT_EQ(fade->getCount(), 0);
  holder.tick(0.0, 0.25);
  EXPECT_EQ(holder.getCount(), 0);

  TimedFade plain;  // no fades: opaque, and dead after its lifetime all the same
  plain.colour = 0x10FFFFFF;
  plain.lifetime = 0.5;
  // Reaching the lifetime exactly does not mark it dead, the tick after does; this first one
  // already lifts alpha from 0x10 to 0xFF.
  plain.tick(0.0, 0.5);
  EXPECT_EQ(plain.colour, 0xFFFFFFFFu);
  EXPECT_FALSE(plain.bDead);
  plain.tick(0.0, 0.5);
  EXPECT_TRUE(plain.bDead);
}

TEST(TimedFade, ADelayedFadeIsNotDrawnUntilItsDelayIsOver) {
  TestEngine engine(kWindowedConfig);
  auto white = loadTexture("white.tga", 16, 16, [](int, int) { return 0xFFFFFFFFu; });
  Context scene;
  auto* fade = new TimedFade();
  fade->setSkin(white->getSkin(0));
  fade->delay = 0.5;
  scene.addLast(fade);
  drawFrame(scene, 0xFF000000);
  EXPECT_PIXEL(readBackBuffer(), column(0), row(0), 0xFF000000u);
  // This one tick uses up the whole delay.
  fade->tick(0.0, 0.5);
  drawFrame(scene, 0xFF000000);
  EXPECT_PIXEL(readBackBuffer(), column(0), row(0), 0xFFFFFFFFu);
}
