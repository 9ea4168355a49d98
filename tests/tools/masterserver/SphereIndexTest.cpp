/*
 * Checks that the sphere index returns the player nearest to a point within a limit, the earliest
 * to arrive among equals, and nobody when none is in reach. Population owns the players and enters
 * each in the index as it is added. One test asks about a few known cities and takes them out one
 * by one. The other draws seeded populations and holds each answer against everyOne, a plain scan
 * over the same players. Erasing from the index and marking the player in the erased flags go
 * together there, since the scan knows only the flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/net/Packet.h"
#include "tools/masterserver/Player.h"
#include "tools/masterserver/SphereIndex.h"

using plat::math::Vec3;

namespace {

// No distance is greater than infinity, so a search with this limit leaves nobody out for being
// far.
const double kNoLimit = std::numeric_limits<double>::infinity();

// As the wire carries it: each coordinate a 16-bit float.
Vec3 onTheWire(double x, double y, double z) {
  // Between 0.5 and 1 a 16-bit float moves in steps of 1/2048, about 3 km on the globe, so places
  // drawn close together often become equal and tie.
  auto half = [](double v) { return Packet::halfToFloat(Packet::floatToHalf(static_cast<float>(v))); };
  return {half(x), half(y), half(z)};
}

// At a latitude and longitude, in degrees.
Vec3 at(double latitude, double longitude) {
  // The z axis points north: (0, 0) gives (1, 0, 0) and (0, 90) gives (0, 1, 0).
  double la = latitude * M_PI / 180.0, lo = longitude * M_PI / 180.0;
  return onTheWire(std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la));
}

struct Population {
  // Each player is allocated on its own, so references from add and pointers from the index stay
  // good as the vector grows.
  std::vector<std::unique_ptr<Player>> players;
  std::vector<bool> erased;
  SphereIndex index;

  Player& add(const Vec3& place) {
    players.push_back(std::make_unique<Player>());
    Player& p = *players.back();
    // Arrivals count from 1, so the flag of a player is at erased[arrival - 1].
    p.arrival = players.size();
    p.heartbeat.location = place;
    erased.push_back(false);
    index.insert(p, place);
    return p;
  }
};

TEST(SphereIndex, FindsTheNearestWithinTheLimitAndOfEqualsTheEarliest) {
  Population world;
  Player& paris = world.add(at(48.9, 2.4));
  Player& london = world.add(at(51.5, -0.1));
  Player& alsoLondon = world.add(at(51.5, -0.1));
  Player& sydney = world.add(at(-33.9, 151.2));
  Vec3 brussels = at(50.8, 4.4);
  double km = 0.0;
  EXPECT_EQ(world.index.nearest(brussels, kNoLimit, nullptr, &km), &paris);
  // The margin of 10 km leaves room for the rounding of the coordinates to 16 bits.
  EXPECT_NEAR(km, 262.0, 10.0);
  EXPECT_EQ(world.index.nearest(brussels, 200.0, nullptr, &km), nullptr) << "Paris is 260 km away";
  EXPECT_EQ(world.index.nearest(at(51.5, -0.1), kNoLimit, nullptr, &km), &london) << "of two at one place";
  EXPECT_LT(km, 0.001);
  EXPECT_EQ(world.index.nearest(at(51.5, -0.1), kNoLimit, &london, &km), &alsoLondon) << "but itself";
  EXPECT_EQ(world.index.nearest(at(-40.0, 150.0), kNoLimit, nullptr, &km), &sydney);

  // The place given must be the one the player was inserted at; the heartbeat still holds it.
  world.index.erase(london, london.heartbeat.location);
  EXPECT_EQ(world.index.nearest(at(51.5, -0.1), kNoLimit, nullptr, &km), &alsoLondon);
  world.index.erase(alsoLondon, alsoLondon.heartbeat.location);
  world.index.erase(paris, paris.heartbeat.location);
  EXPECT_EQ(world.index.nearest(brussels, kNoLimit, nullptr, &km), &sydney) << "the other side of the globe";
  world.index.erase(sydney, sydney.heartbeat.location);
  EXPECT_EQ(world.index.size(), 0u);
  EXPECT_EQ(world.index.nearest(brussels, kNoLimit, nullptr, &km), nullptr);
}

// The brute-force answer: the nearest within the limit, of equals the earliest.
Player* everyOne(const Population& world, const Vec3& from, double limit, const Player* skip, double* km) {
  Player* best = nullptr;
  for (const auto& p : world.players) {
    if (p.get() == skip || world.erased[p->arrival - 1]) continue;
    double d = Player::distanceKm(from, p->heartbeat.location);
    if (d > limit) continue;
    if (best == nullptr || d < *km || (d == *km && p->arrival < best->arrival)) {
      best = p.get();
      *km = d;
    }
  }
  return best;
}

uint32_t below(std::mt19937& random, uint32_t n) {
  return random() % n;
}

double unitDraw(std::mt19937& random) {
  // The generator gives 0 to 2^32 - 1, so the result is at least 0 and below 1.
  return random() / 4294967296.0;
}

// Clustered places (with many at one place), places spread over the globe, and on the cube's edges
// and corners, where the faces meet; then many erased and searched again.
TEST(SphereIndex, GivesTheAnswerOfLookingAtEveryPlaceOnRandomGlobes) {
  const struct {
    uint32_t seed;
    int players;
    int clusters;  // 0: spread over the whole globe
    double clusterKm;
  } cases[] = {
      {1, 40, 0, 0.0}, {2, 600, 0, 0.0}, {3, 600, 5, 300.0}, {4, 1500, 3, 30.0}, {5, 1500, 40, 2000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    std::mt19937 random(c.seed);
    Population world;
    auto somewhere = [&] {
      // A uniform z with a uniform longitude spreads points evenly over the sphere; uniform
      // latitudes would crowd the poles.
      double z = 2.0 * unitDraw(random) - 1.0, lo = 2.0 * M_PI * unitDraw(random);
      double r = std::sqrt(1.0 - z * z);
      return Vec3{static_cast<float>(r * std::cos(lo)), static_cast<float>(r * std::sin(lo)),
                  static_cast<float>(z)};
    };
    std::vector<Vec3> centres;
    for (int i = 0; i < c.clusters; ++i) centres.push_back(somewhere());
    auto place = [&]() -> Vec3 {
      switch (below(random, 8)) {
        case 0:  // on an edge or a corner of the cube
          // Subtracting 1.0 makes the unsigned draw a double, so 0 becomes -1 and does not wrap.
          // (1, 1, 1) is a corner and (1, 0, 1) the middle of an edge; with just 18 such points,
          // many players share one.
          return onTheWire(below(random, 3) - 1.0, below(random, 3) - 1.0, below(random, 2) ? 1.0 : -1.0);
        case 1:  // not of unit length
          return onTheWire(2.0 * (unitDraw(random) - 0.5), 3.0, 0.7);
        default:
          break;
      }
      Vec3 v = somewhere();
      if (!centres.empty()) {
        const Vec3& centre = centres[below(random, static_cast<uint32_t>(centres.size()))];
        // Kilometres become a fraction of the radius: 300 km is about 0.047, so each coordinate
        // moves by at most 0.024, some 150 km, either way.
        double spread = c.clusterKm / Player::EARTH_RADIUS_KM;
        v = {static_cast<float>(centre.x + spread * (unitDraw(random) - 0.5)),
             static_cast<float>(centre.y + spread * (unitDraw(random) - 0.5)),
             static_cast<float>(centre.z + spread * (unitDraw(random) - 0.5))};
      }
      return onTheWire(v.x, v.y, v.z);
    };
    for (int i = 0; i < c.players; ++i) world.add(place());

    int answered = 0;
    for (int round = 0; round < 2; ++round) {
      for (int q = 0; q < 300; ++q) {
        // A third of the searches start exactly at a player's place, which in the second round may
        // be that of an erased one.
        Vec3 from =
            below(random, 3) == 0 ? world.players[below(random, c.players)]->heartbeat.location : place();
        // The limit of 0 admits only players whose computed distance is exactly 0.
        const double limits[] = {kNoLimit, Player::SHORT_RANGE_KM, Player::MEDIUM_RANGE_KM, 50.0, 0.0};
        double limit = limits[below(random, 5)];
        const Player* skip = world.players[below(random, c.players)].get();
        double expectedKm = 0.0, km = 0.0;
        Player* expected = everyOne(world, from, limit, skip, &expectedKm);
        Player* found = world.index.nearest(from, limit, skip, &km);
        ASSERT_EQ(found, expected) << "query " << q << " of round " << round << " from " << from.x << ", "
                                   << from.y << ", " << from.z << " within " << limit;
        if (found != nullptr) {
          // Exact equality holds only if the index computes the distance just as
          // Player::distanceKm does.
          EXPECT_EQ(km, expectedKm);
          ++answered;
        }
      }
      // Two thirds go, so that cells merge again.
      for (auto& p : world.players) {
        // The flag keeps a player from being erased twice. Of 600 players about 200 are left for
        // the second round.
        if (below(random, 3) == 0 || world.erased[p->arrival - 1]) continue;
        world.index.erase(*p, p->heartbeat.location);
        world.erased[p->arrival - 1] = true;
      }
    }
    EXPECT_GT(answered, 300) << "most searches find someone";
  }
}

}  // namespace
