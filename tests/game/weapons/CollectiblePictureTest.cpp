// What a player sees of the pickups and of an egg on the glass: a gold coin and a green gift where
// the session put them on the client's play field, each weapon's gift colours with the bow turning
// with the box, the halo of a power-up meant for a player, and the splat where it hit. Runs on the
// windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/graphics/Texture.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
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

namespace {

// The frame of the texture that the sprite shows, or -1.
int frameOf(const Texture* frames, const Skin* shown) {
  for (int i = 0; i < frames->getSkinCount(); ++i)
    if (frames->getSkin(i) == shown) return i;
  return -1;
}

}  // namespace

TEST(CollectiblePicture, EachWeaponsGiftTurnsInItsColoursWithItsBowOnTheSameFrame) {
  ClientWorld world;
  const struct {
    uint32_t box, bow;
  } colours[] = {{0xFFC00000, 0xFFFF4000}, {0xFF00C000, 0xFF80FF00}, {0xFFFF8000, 0xFFFFFF00},
                 {0xFF0040FF, 0xFF0080FF}, {0xFF00C0C0, 0xFFC0FFFF}, {0xFFC000C0, 0xFFFF80FF},
                 {0xFF808080, 0xFF404040}};
  std::vector<CollectibleGift*> gifts;
  for (int32_t type = 0; type < 7; ++type)
    gifts.push_back(dropOnServer<CollectibleGift>(world, [type](CollectibleGift* g) {
      g->construct(type, Vec3{-300.0f + 100.0f * static_cast<float>(type), 200.0f, 0.0f});
    }));
  world.run(0.2);
  std::vector<int> framesSeen(8, 0);
  for (int step = 0; step < 40; ++step) {
    world.run(0.05);
    for (int32_t type = 0; type < 7; ++type) {
      CollectibleGift* seen = world.onClient(gifts[static_cast<size_t>(type)]);
      ASSERT_NE(seen, nullptr) << type;
      EXPECT_EQ(seen->colour, colours[type].box) << type;
      EXPECT_EQ(seen->bow.colour, colours[type].bow) << type;
      int box = frameOf(seen->boxFrames, seen->skin);
      ASSERT_GE(box, 0) << type;
      EXPECT_EQ(frameOf(seen->bowFrames, seen->bow.skin), box) << type;
      EXPECT_EQ(seen->bow.position, seen->position) << type;
      framesSeen[static_cast<size_t>(box)] += 1;
    }
  }
  // One turn a second over two seconds: every frame but the last, which the phase never reaches.
  for (size_t frame = 0; frame + 1 < framesSeen.size(); ++frame) EXPECT_GT(framesSeen[frame], 0) << frame;
  EXPECT_EQ(framesSeen.back(), 0);
}

TEST(CollectiblePicture, APowerUpMeantForAPlayerShowsItsHaloInThePlayersColour) {
  ClientWorld world;
  PlayerInfo* player = playerOf(*world.session.server, world.client.hostUID);
  ASSERT_NE(player, nullptr);
  auto* anyone = dropOnServer<CollectiblePowerup>(world, [](CollectiblePowerup* p) {
    p->construct(Vec3{-200.0f, 150.0f, 0.0f});
  });
  auto* meant = dropOnServer<CollectiblePowerup>(world, [player](CollectiblePowerup* p) {
    p->construct(Vec3{200.0f, 150.0f, 0.0f});
    p->setMeantFor(player);
  });
  world.run(0.25);
  CollectiblePowerup* seenAnyone = world.onClient(anyone);
  CollectiblePowerup* seenMeant = world.onClient(meant);
  ASSERT_NE(seenAnyone, nullptr);
  ASSERT_NE(seenMeant, nullptr);
  const uint32_t blue = playerOf(world.client, world.client.hostUID)->playerID2color();
  ASSERT_EQ(blue, 0xFF0080FFu) << "the first player's";
  EXPECT_EQ(seenMeant->halo.colour, blue);
  EXPECT_EQ(seenMeant->halo.position, seenMeant->position);

  // The player's blue around the atom of the one meant for the player, none around the other.
  auto bluish = [](const Channels& k) { return k.b > 0x30 && k.b > k.g + 0x10 && k.b > 2 * k.r; };
  Picture p = world.drawClientLayer(GameController::PICKUP_LAYER);
  Blot withHalo = blotAround(p, seenMeant->position, 40.0f, bluish);
  Blot without = blotAround(p, seenAnyone->position, 40.0f, bluish);
  EXPECT_GT(withHalo.ofHue, 200) << Colour{
      p.at(column(seenMeant->position.x + 20.0f), row(seenMeant->position.y))};
  EXPECT_EQ(without.ofHue, 0);
  EXPECT_GT(withHalo.count, without.count) << "the halo reaches beyond the atom";
}
