// What a player sees of the final boss's shell: its picture down to its rim, where its hit spheres
// stand, the four rayguns hanging from the rim wherever they slide, and their wide beams below them
// while they fire, gone once they end. Runs on the windowless device and again on OpenGL under a
// virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/enemies/BossZelmA.h"
#include "game/enemies/TargetArea.h"
#include "game/enemies/ZelmRaygun.h"
#include "game/weapons/BulletTaperZelm.h"
#include "support/ClientWorld.h"
#include "support/PixelCount.h"

namespace {

using Vec3 = plat::math::Vec3;

int red(uint32_t c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
int green(uint32_t c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int blue(uint32_t c) {
  return static_cast<int>(c & 0xFF);
}
// Anything but the black background, to within two rasterisers' rounding.
bool lit(uint32_t c) {
  return std::max({red(c), green(c), blue(c)}) > 12;
}
// The shell's cream surface, darker towards its top, its spots included.
bool cream(uint32_t c) {
  return red(c) > 170 && green(c) > 160 && blue(c) > 130 && red(c) >= blue(c) + 10 &&
         std::abs(red(c) - green(c)) < 30;
}
bool purple(uint32_t c) {
  return blue(c) > red(c) + 25 && red(c) > green(c) + 25;
}
bool steel(uint32_t c) {
  return red(c) > 170 && blue(c) >= red(c) + 8 && blue(c) - green(c) < 30;
}
bool yellow(uint32_t c) {
  return red(c) > 230 && green(c) > 200 && blue(c) < 160;
}
// The rail's magenta and yellow lights.
bool light(uint32_t c) {
  return yellow(c) || (red(c) > 230 && blue(c) > 230 && green(c) < 130);
}
// The beam: magenta fading to black at its edges, white-pink in its middle.
bool beamColour(uint32_t c) {
  return lit(c) && std::abs(red(c) - blue(c)) <= 24 && green(c) < red(c);
}
bool anyColour(uint32_t) {
  return true;
}

// The shell's picture is drawn 140 below its origin, and ends 126 - 110 cos(x pi / 1000) above
// the picture's centre.
float rimAt(const BossZelmA* shell, float x) {
  return shell->position.y - 14.0f - 110.0f * std::cos((x - shell->position.x) * kPi / 1000.0f);
}

std::vector<ZelmRaygun*> raygunsOf(BossZelmA* shell) {
  std::vector<ZelmRaygun*> guns;
  for (KivBase* c = shell->firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* g = dynamic_cast<ZelmRaygun*>(c)) guns.push_back(g);
  return guns;
}

std::vector<BulletTaperZelm*> beamsIn(KivBase* layer) {
  std::vector<BulletTaperZelm*> beams;
  for (KivBase* c = layer->firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* b = dynamic_cast<BulletTaperZelm*>(c)) beams.push_back(b);
  return beams;
}

// Places in an object's frame turned by its heading: along it, and to either side.
struct Along {
  float along, across;
};
struct Axis {
  Vec3 from;
  float ux, uy;
  Axis(const Vec3& at, float heading) : from(at), ux(std::cos(heading)), uy(std::sin(heading)) {}
  Along of(float x, float y) const {
    float dx = x - from.x, dy = y - from.y;
    return {dx * ux + dy * uy, std::fabs(dx * uy - dy * ux)};
  }
};

// A raygun's picture along its barrel, pointing down: its body, where it meets the rim, the
// barrel, and the muzzle at the end where its beam starts, 120 ahead of its position.
struct GunPart {
  const char* name;
  bool (*looks)(uint32_t);
  float from, to, halfWidth;
  double share;  // of the part's pixels at least
};
constexpr GunPart kGunParts[] = {
    {"body", purple, -14.0f, 34.0f, 12.0f, 0.9},
    {"barrel", steel, 40.0f, 52.0f, 5.0f, 0.8},
    {"muzzle", yellow, 102.0f, 114.0f, 5.0f, 0.9},
};
constexpr size_t kParts = std::size(kGunParts);

// Each gun's parts where its position and heading put them, and below the shell's rim nothing but
// the guns (with a margin).
void expectRaygunsWhereTheyStand(const Picture& p, BossZelmA* shell) {
  std::vector<ZelmRaygun*> guns = raygunsOf(shell);
  ASSERT_EQ(guns.size(), 4u);
  std::vector<Axis> axes;
  for (ZelmRaygun* g : guns) axes.emplace_back(g->position, g->getAngle());
  std::vector<std::array<int, kParts>> area(guns.size()), match(guns.size());
  int stray = 0;
  forEachPixel(p, [&](float x, float y, uint32_t colour) {
    bool onAGun = false;
    for (size_t i = 0; i < axes.size(); ++i) {
      Along a = axes[i].of(x, y);
      onAGun = onAGun || (a.along > -30.0f && a.along < 126.0f && a.across < 28.0f);
      for (size_t k = 0; k < kParts; ++k) {
        const GunPart& part = kGunParts[k];
        if (a.along < part.from || a.along > part.to || a.across > part.halfWidth) continue;
        ++area[i][k];
        if (part.looks(colour)) ++match[i][k];
      }
    }
    if (!onAGun && y < rimAt(shell, x) - 4.0f && lit(colour)) ++stray;
  });
  for (size_t i = 0; i < guns.size(); ++i)
    for (size_t k = 0; k < kParts; ++k) {
      SCOPED_TRACE(::testing::Message()
                   << "gun " << i << " at " << guns[i]->position.x << ", " << kGunParts[k].name);
      ASSERT_GT(area[i][k], 20) << "in the view";
      EXPECT_GE(match[i][k], kGunParts[k].share * area[i][k]);
    }
  EXPECT_EQ(stray, 0) << "below the rim, away from the guns";
}

// Where a beam's fan stands: from its start along its heading, its width at the start opening to
// its length times the sine of its opening at the far end.
struct Fan {
  Axis axis;
  float startHalfWidth, widening;
  bool wideOpen = false;
  explicit Fan(BulletTaperZelm* b) : axis(b->position, b->heading), startHalfWidth(b->width / 2.0f) {
    const float opening = BulletTaper::openingAt(b->progress, b->spread, &wideOpen);
    widening = (std::sin(opening) - b->width / BulletTaper::LENGTH) / 2.0f;
  }
  // Within the share of its width about its middle, with a margin.
  bool holds(float x, float y, float share, float margin) const {
    Along a = axis.of(x, y);
    return a.along > -margin && a.along < BulletTaper::LENGTH &&
           a.across < share * (startHalfWidth + a.along * widening) + margin;
  }
};

}  // namespace

// Coming in and at rest on the top edge: cream down to a purple rail with its lights along the
// lower edge, that edge at the bottoms of its hit spheres, and nothing below it but the guns,
// which hang from the rim with their muzzles down.
TEST(BossZelmAPicture, TheShellShowsDownToItsRimWhereItsSpheresStandWithItsRaygunsBelow) {
  ClientWorld world;
  BossZelmA* boss = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  double elapsed = 0.0;
  for (double moment : {9.3, 10.5}) {
    SCOPED_TRACE(moment);
    world.run(moment - elapsed);
    elapsed = moment;
    BossZelmA* seen = world.onClient(boss);
    ASSERT_NE(seen, nullptr);
    std::vector<ZelmRaygun*> guns = raygunsOf(seen);
    Picture p = world.drawClientLayer(GameController::ENEMY_LAYER);
    auto awayFromGuns = [&](float x) {
      return std::none_of(guns.begin(), guns.end(),
                          [x](ZelmRaygun* g) { return std::fabs(g->position.x - x) < 32.0f; });
    };
    auto surface = [&](float x, float y) { return y > rimAt(seen, x) + 26.0f && awayFromGuns(x); };
    auto rail = [&](float x, float y) {
      float above = y - rimAt(seen, x);
      return above > 11.0f && above < 17.0f && awayFromGuns(x);
    };
    const int surfaceArea = countWhere(p, {}, anyColour, surface),
              railArea = countWhere(p, {}, anyColour, rail);
    EXPECT_GT(surfaceArea, 5000);
    EXPECT_GE(countWhere(p, {}, cream, surface), 0.97 * surfaceArea);
    EXPECT_GT(railArea, 1500);
    EXPECT_GE(countWhere(
                  p, {}, [](uint32_t c) { return purple(c) || light(c); }, rail),
              0.9 * railArea);
    // Down each sphere's middle the picture ends at the sphere's bottom.
    int spheres = 0;
    for (KivBase* c = seen->targetAreas.firstChild(); c != nullptr; c = c->nextSibling()) {
      auto* area = static_cast<TargetArea*>(c);
      const float x = area->centre.x, bottom = area->centre.y - area->radius;
      if (std::fabs(x) > 398.0f || bottom > 296.0f || !awayFromGuns(x)) continue;
      SCOPED_TRACE(x);
      ++spheres;
      int row = 0;
      while (row < p.height && lit(p.at(column(x), row))) ++row;
      EXPECT_NEAR(static_cast<float>(300 - row), bottom, 4.0f) << "the picture's lower edge";
    }
    EXPECT_GE(spheres, 5);
    expectRaygunsWhereTheyStand(p, seen);
  }
}

// Over three rounds of their cycle the guns slide along the rim, and their pictures with them: at
// every moment each is drawn where it stands and nowhere it stood before.
TEST(BossZelmAPicture, EachRaygunIsDrawnWhereverItSlides) {
  ClientWorld world;
  BossZelmA* boss = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  world.run(10.4);
  BossZelmA* seen = world.onClient(boss);
  ASSERT_NE(seen, nullptr);
  std::vector<ZelmRaygun*> guns = raygunsOf(seen);
  ASSERT_EQ(guns.size(), 4u);
  std::vector<float> leftmost(4, 1e9f), rightmost(4, -1e9f);
  for (int sample = 0; sample < 40; ++sample) {
    SCOPED_TRACE(sample);
    world.run(0.2);
    expectRaygunsWhereTheyStand(world.drawClientLayer(GameController::ENEMY_LAYER), seen);
    for (size_t i = 0; i < guns.size(); ++i) {
      leftmost[i] = std::min(leftmost[i], guns[i]->position.x);
      rightmost[i] = std::max(rightmost[i], guns[i]->position.x);
    }
  }
  // Far enough for the old place to lie off the new one.
  float slid = 0.0f;
  for (size_t i = 0; i < guns.size(); ++i) slid = std::max(slid, rightmost[i] - leftmost[i]);
  EXPECT_GT(slid, 60.0f);
}

// While a beam lasts it shows along its line straight down from its gun's muzzle, in a fan that
// opens and closes again, and nowhere off it: before a gun fires (as it charges) and after its
// beam ends nothing is drawn below it.
TEST(BossZelmAPicture, ABeamShowsBelowItsRaygunFromTheMuzzleWhileItFiresAndIsGoneAfter) {
  ClientWorld world;
  BossZelmA* boss = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  world.run(10.4);
  BossZelmA* seen = world.onClient(boss);
  ASSERT_NE(seen, nullptr);
  // At rest on the top edge: each gun that fires from here on stands where it fired until its
  // beam is gone, unlike the guns that fired on the way down.
  KivBase* shots = world.clientLayer(GameController::ENEMY_SHOT_LAYER);
  std::set<int32_t> firedComingDown;
  for (BulletTaperZelm* b : beamsIn(shots)) firedComingDown.insert(b->UID);
  int wideOpen = 0, firedAtRest = 0, charging = 0, clearedAfter = 0;
  // The first beam seen wide open as it stood then, and once it has ended.
  int32_t firstBeam = 0;
  std::optional<Fan> firstOpen, ended;
  for (int sample = 0; sample < 50; ++sample) {
    SCOPED_TRACE(sample);
    world.run(0.1);
    std::vector<BulletTaperZelm*> beams = beamsIn(shots);
    for (BulletTaperZelm* b : beams)
      if (firstBeam == 0 && Fan(b).wideOpen) firstBeam = b->UID;
    if (auto* first = dynamic_cast<BulletTaperZelm*>(firstBeam != 0 ? world.onClient(firstBeam) : nullptr)) {
      if (Fan f(first); f.wideOpen) firstOpen = f;
    } else if (firstOpen) {
      ended = firstOpen;
    }
    for (ZelmRaygun* g : raygunsOf(seen))
      if (g->state == ZelmRaygun::CHARGE) ++charging;
    std::vector<Fan> fans;
    for (BulletTaperZelm* b : beams) fans.emplace_back(b);
    Picture p = world.drawClientLayer(GameController::ENEMY_SHOT_LAYER);
    const Picture both =
        beams.empty()
            ? Picture{}
            : world.drawClientLayers({GameController::ENEMY_SHOT_LAYER, GameController::ENEMY_LAYER});
    // Per beam: the middle half of its width in the view and how much of it shows the beam's
    // colour, and its line from 25 before its start to 10 into it, across the muzzle.
    std::vector<int> middle(beams.size()), middleColoured(beams.size()), muzzle(beams.size()),
        muzzleLit(beams.size());
    int offTheBeams = 0, cleared = 0;
    forEachPixel(p, [&](float x, float y, uint32_t colour) {
      bool onABeam = false;
      for (size_t i = 0; i < fans.size(); ++i) {
        onABeam = onABeam || fans[i].holds(x, y, 1.0f, 3.0f);
        Along a = fans[i].axis.of(x, y);
        if (a.along >= 2.0f && fans[i].holds(x, y, 0.5f, 0.0f))
          ++middle[i], middleColoured[i] += beamColour(colour) ? 1 : 0;
        if (a.across <= 1.0f && a.along >= -25.0f && a.along <= 10.0f)
          ++muzzle[i], muzzleLit[i] += lit(both.at(column(x), row(y))) ? 1 : 0;
      }
      if (!onABeam && lit(colour)) ++offTheBeams;
      if (!onABeam && ended && ended->holds(x, y, 1.0f, 0.0f)) ++cleared;
    });
    clearedAfter = std::max(clearedAfter, cleared);
    EXPECT_EQ(offTheBeams, 0) << "off the beams";
    for (size_t i = 0; i < beams.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "the beam at " << beams[i]->position.x);
      auto* gun = dynamic_cast<ZelmRaygun*>(beams[i]->source.get());
      ASSERT_NE(gun, nullptr);
      ASSERT_GT(middle[i], 1000);
      if (fans[i].wideOpen) {
        ++wideOpen;
        EXPECT_GE(middleColoured[i], 0.95 * middle[i]) << "along its middle";
      }
      // From the gun's barrel down into the beam no gap: the muzzle is where the beam starts.
      if (firedComingDown.count(beams[i]->UID) != 0) continue;
      ++firedAtRest;
      EXPECT_NEAR(gun->position.x, beams[i]->position.x, 0.5f) << "the gun stays while it fires";
      EXPECT_GE(muzzleLit[i], 0.9 * muzzle[i]);
    }
  }
  EXPECT_GE(wideOpen, 8);
  EXPECT_GE(firedAtRest, 8);
  EXPECT_GT(charging, 0);
  EXPECT_GT(clearedAfter, 5000) << "where the first beam stood, with no other beam over it, once it ended";
}
