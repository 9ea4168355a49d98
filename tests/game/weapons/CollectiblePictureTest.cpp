// What a player sees of the pickups and of an egg on the glass: a gold coin and a green gift where
// the session put them on the client's play field, and the splat where it hit. Runs on the
// windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/core/GameController.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/EffectEggSplat.h"
#include "support/ClientWorld.h"

namespace {

using Vec3 = plat::math::Vec3;

struct Channels {
  int r, g, b;
};
Channels channels(uint32_t argb) {
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
          static_cast<int>(argb & 0xFF)};
}

// The lit pixels within the radius of a point, their centre, and how many of them are of a hue.
struct Blot {
  int count = 0, ofHue = 0;
  float x = 0.0f, y = 0.0f;
};
Blot blotAround(
    const Picture& p, const Vec3& at, float radius,
    const std::function<bool(const Channels&)>& hue = [](const Channels&) { return true; }) {
  Blot b;
  for (const Lit& l : litPixels(p, 40)) {
    if (std::hypot(l.x - at.x, l.y - at.y) > radius) continue;
    ++b.count;
    b.ofHue += hue(channels(p.at(column(l.x), row(l.y)))) ? 1 : 0;
    b.x += l.x;
    b.y += l.y;
  }
  if (b.count > 0) {
    b.x /= static_cast<float>(b.count);
    b.y /= static_cast<float>(b.count);
  }
  return b;
}

template <class T>
T* dropOnServer(ClientWorld& world, const std::function<void(T*)>& construct) {
  OnRole on(*world.session.server);
  auto* pickup = new T();
  world.session.server->registerObject(pickup, 0);
  construct(pickup);
  pickup->callNetPostReplicate();
  world.serverLayer(GameController::PICKUP_LAYER)->add(pickup);
  return pickup;
}

}  // namespace

TEST(CollectiblePicture, AGoldCoinAndAGreenGiftShowWhereTheyAreOnTheClient) {
  ClientWorld world;
  CollectibleCoin* coin = dropOnServer<CollectibleCoin>(world, [](CollectibleCoin* c) {
    c->construct(2, Vec3{-150.0f, 100.0f, 0.0f});
  });
  CollectibleGift* gift = dropOnServer<CollectibleGift>(world, [](CollectibleGift* g) {
    g->construct(1, Vec3{150.0f, 100.0f, 0.0f});
  });
  world.run(0.25);
  CollectibleCoin* seenCoin = world.onClient(coin);
  CollectibleGift* seenGift = world.onClient(gift);
  ASSERT_NE(seenCoin, nullptr);
  ASSERT_NE(seenGift, nullptr);
  Vec3 coinAt = seenCoin->position, giftAt = seenGift->position;
  ASSERT_GT(std::hypot(coinAt.x - giftAt.x, coinAt.y - giftAt.y), 100.0f);
  EXPECT_NE(coinAt.x, -150.0f) << "thrown out of where it was made";
  EXPECT_LT(giftAt.y, 100.0f) << "falling";
  EXPECT_EQ(giftAt.x, 150.0f) << "straight down";

  // By the channels' proportions, so that the dark outlines count too. Gold: red over green over
  // little blue, green above 5/8 of red (bronze's is below half, silver's equals it), however the
  // coin has turned. Green box and bow: green well over the others.
  auto gold = [](const Channels& k) { return k.g < k.r && 8 * k.g > 5 * k.r && 2 * k.b < k.g + 0x10; };
  auto green = [](const Channels& k) { return 2 * k.g > 3 * k.r && k.g > 2 * k.b; };
  Picture p = world.drawClientLayer(GameController::PICKUP_LAYER);
  Blot c = blotAround(p, coinAt, 30.0f, gold);
  ASSERT_GT(c.count, 30) << "the coin at " << coinAt.x << ", " << coinAt.y;
  EXPECT_NEAR(c.x, coinAt.x, 3.0f);
  EXPECT_NEAR(c.y, coinAt.y, 3.0f);
  EXPECT_GT(c.ofHue, c.count * 9 / 10) << Colour{p.at(column(coinAt.x), row(coinAt.y))};
  Blot g = blotAround(p, giftAt, 30.0f, green);
  ASSERT_GT(g.count, 100) << "the gift at " << giftAt.x << ", " << giftAt.y;
  EXPECT_NEAR(g.x, giftAt.x, 3.0f);
  EXPECT_NEAR(g.y, giftAt.y, 3.0f);
  EXPECT_GT(g.ofHue, g.count * 9 / 10) << Colour{p.at(column(giftAt.x), row(giftAt.y))};
  EXPECT_EQ(blotAround(p, Vec3{}, 600.0f).count, c.count + g.count) << "nothing else on the field";
}

TEST(CollectiblePicture, AnEggOnTheGlassShowsItsYolkInItsWhiteWhereItHit) {
  ClientWorld world;
  const Vec3 at{120.0f, -60.0f, 0.0f};
  {
    OnRole on(world.client);
    world.clientLayer(GameController::EFFECT_LAYER)->addLast(new EffectEggSplat(at.x, at.y, at.z, 1.0f));
  }
  world.run(0.2);
  Picture p = world.drawClientLayer(GameController::EFFECT_LAYER);
  Blot splat = blotAround(p, at, 200.0f);
  ASSERT_GT(splat.count, 5000);
  EXPECT_NEAR(splat.x, at.x, 12.0f);
  EXPECT_NEAR(splat.y, at.y, 12.0f);
  EXPECT_EQ(blotAround(p, Vec3{}, 600.0f).count, splat.count) << "nothing beyond the splat";
  Channels yolk = channels(p.at(column(at.x), row(at.y)));
  EXPECT_GT(yolk.r, 0xC0) << Colour{p.at(column(at.x), row(at.y))};
  EXPECT_LT(yolk.b, 0x60) << "the yolk's orange in the middle";
  // The white around the yolk: bright in every channel somewhere on a ring beyond it.
  int white = 0;
  for (int i = 0; i < 32; ++i) {
    float a = static_cast<float>(i) * 6.2831855f / 32.0f;
    Channels k = channels(p.at(column(at.x + 64.0f * std::cos(a)), row(at.y + 64.0f * std::sin(a))));
    white += k.r > 0xC0 && k.g > 0xC0 && k.b > 0xB0 ? 1 : 0;
  }
  EXPECT_GT(white, 8);
}
