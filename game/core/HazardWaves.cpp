/*
 * Builds waves by filling a delay group with enemies whose start, course and timing are computed
 * here, partly at random. A builder shows its warning if it has one, makes the group, then
 * allocates, constructs and finishes each enemy before giving it a path and adding it. Positions
 * are multiples of w and h measured from the centre, so factors above 1 lie outside the field.
 * Field objects get their position and course through construct instead of a path.
 */
#include "game/core/HazardWaves.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/MathHelpers.h"
#include "game/core/EnemyGroup.h"
#include "game/core/GroupDelay.h"
#include "game/core/Navigator.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Present.h"
#include "game/enemies/RocketGuided.h"
#include "game/enemies/VorpletBalloon.h"

using plat::math::Vec3;

namespace {

Vec3 at(float x, float y) {
  return Vec3{x, y, 0.0f};
}

}  // namespace

GroupDelay* HazardWaves::createMissileStrikeAbove(int count, float delay, float speed) {
  // A single rocket would make the spacing below divide 0 by 0, hence the lower limit of two.
  if (count < 2) KIV_ERROR("A missile strike from above needs two rockets or more, not %d.", count);
  message(2, "Inbound Missile Strike");
  message(3, "Take cover!");
  GroupDelay* r = delayGroup(0.0, delay, delay);
  for (int i = 0; i < count; ++i) {
    auto* rocket = allocate<RocketGuided>();
    rocket->construct(speed);
    finish(rocket);
    r->addToDelayGroup(rocket);
    // Spreads the rockets evenly across the top: four of them stand at -0.9, -0.3, 0.3 and 0.9
    // times w. The heading 4.712389 is 3 pi / 2, straight down.
    float x = (1.8f * static_cast<float>(i) / static_cast<float>(count - 1) - 0.9f) * w;
    place(rocket, at(x, 1.3f * h), 4.712389f, 0.0f);
  }
  return r;
}

GroupDelay* HazardWaves::createMissileStrikeSides(int count, float delay, float speed) {
  message(2, "Inbound Missile Strike");
  message(3, "Take cover!");
  GroupDelay* r = delayGroup(0.0, delay, delay);
  for (int i = 0; i < count; ++i) {
    float e = i % 2 == 0 ? 1.0f : -1.0f;
    auto* rocket = allocate<RocketGuided>();
    rocket->construct(speed);
    finish(rocket);
    r->addToDelayGroup(rocket);
    auto fi = static_cast<float>(i);
    // Sides alternate, and each rocket starts 0.1 h lower and leans 6 degrees further from
    // straight up than the one before. Rocket 0 starts on the right at 0.75 h with heading 135
    // degrees, rocket 1 on the left at 0.65 h with heading 90 - 51 = 39 degrees.
    place(rocket, at(1.3f * e * w, (0.75f - 0.1f * fi) * h), (kPi / 4.0f + fi * kPi / 30.0f) * e + kPi / 2.0f,
          0.0f);
  }
  return r;
}

void HazardWaves::minefieldWarning() {
  message(1, "Caution:");
  message(2, "Entering egg-drone minefield!");
  dangerZone(at(0.0f, -0.9f * h), 0.8f * w);
}

GroupDelay* HazardWaves::createMinefield(int count, float minDelay, float maxDelay, float speed,
                                         float minStart, float maxStart, float interval) {
  minefieldWarning();
  GroupDelay* r = delayGroup(0.0, minDelay, maxDelay);
  for (int n = 0; n < count; ++n) {
    int o = randomInt(2);
    int s = o == 1 ? -1 : 1;
    // The drone gets the half of the field opposite in sign to s: with s = 1 and a draw of 0.3 it
    // rises along x = -0.3 w.
    float x = -static_cast<float>(s) * random(0.9f);
    float start = minStart + random(maxStart - minStart);
    auto* drone = allocate<Bugle>();
    drone->construct(start, interval, s);
    finish(drone);
    place(drone, at(x * w, -1.2f * h), 0.0f, 0.0f);
    diesAtEndOfPath(drone);
    straight(drone, speed, at(x * w, 1.2f * h));
    r->addToDelayGroup(drone);
  }
  return r;
}

GroupDelay* HazardWaves::createMinefieldPairs(int count, float minDelay, float maxDelay, float speed,
                                              float minStart, float maxStart, float interval) {
  minefieldWarning();
  GroupDelay* r = delayGroup(0.0, minDelay, maxDelay);
  for (int n = 0; n < count; ++n) {
    float x = (random(1.6f) - 0.8f) * w;
    // The path belongs to the pair's own group, not to the drones, so both rise together and the
    // delay group releases them as one member. A count of 5 therefore means ten drones.
    EnemyGroup* g = plainGroup();
    diesAtEndOfPath(g);
    place(g, at(x, -1.2f * h), 0.0f, 0.0f);
    straight(g, speed, at(x, 1.2f * h));
    float t = minStart + random(maxStart - minStart);
    for (int facing : {-1, 1}) {
      auto* drone = allocate<Bugle>();
      drone->construct(t, interval, facing);
      finish(drone);
      // The offset of 44 to either side counts from the pair's group, which is why the last
      // argument is 1 here and 0 in the other place calls of these waves. Both drones share t, so
      // their timing matches.
      place(drone, at(44.0f * static_cast<float>(facing), 0.0f), 0.0f, 1.0f);
      g->addToGroup(drone);
    }
    r->addToDelayGroup(g);
  }
  return r;
}

GroupDelay* HazardWaves::createBalloons(int count, float delay, float minSpeed, float maxSpeed, int minStage,
                                        int maxStage) {
  announce("Pop till they drop!");
  GroupDelay* r = delayGroup(0.0, delay, delay);
  for (int n = 0; n < count; ++n) {
    int u = randomInt(2);
    auto s = static_cast<float>(1 - 2 * u);
    float y = (random(1.0f) - 0.25f) * h;
    // The + 1 makes maxStage reachable: stages 1 to 3 give 1 + randomInt(3).
    int stage = minStage + randomInt(maxStage - minStage + 1);
    auto* balloon = allocate<VorpletBalloon>();
    balloon->construct(stage);
    finish(balloon);
    diesAtEndOfPath(balloon);
    Vec3 handle = at(100.0f * s, 0.0f);
    // s mirrors both the points and the handles, so a balloon drifts left to right for 1 and right
    // to left for -1. Every second point lies 50 higher, which makes the course bob.
    bezier(balloon, minSpeed + random(maxSpeed - minSpeed), false,
           {{at(-1.1f * s * w, y), handle},
            {at(-0.5f * s * w, y + 50.0f), handle},
            {at(0.0f, y), handle},
            {at(0.5f * s * w, y + 50.0f), handle},
            {at(1.1f * s * w, y), handle}});
    r->addToDelayGroup(balloon);
  }
  return r;
}

GroupDelay* HazardWaves::createSaucers(int count, float minDelay, float maxDelay, float minSpeed,
                                       float maxSpeed) {
  announce("Close Encounters");
  GroupDelay* r = delayGroup(0.0, minDelay, maxDelay);
  for (int n = 0; n < count; ++n) {
    float y = (random(1.25f) - 0.5f) * h;
    int v = randomInt(4);
    auto* saucer = allocate<FlyingSaucer>();
    saucer->construct(v);
    finish(saucer);
    diesAtEndOfPath(saucer);
    place(saucer, at(-1.2f * w, y), 0.0f, 0.0f);
    // The kind v also sets the speed, in quarters of the range: from 100 to 200 the kinds 0 to 3
    // fly at 100, 125, 150 and 175, so maxSpeed itself is not reached.
    straight(saucer, minSpeed + static_cast<float>(v) * (maxSpeed - minSpeed) / 4.0f, at(1.2f * w, y));
    r->addToDelayGroup(saucer);
  }
  return r;
}

GroupDelay* HazardWaves::createEggshipsFromBehind(int count, float minDelay, float maxDelay, float minSpeed,
                                                  float maxSpeed) {
  announce("Eggships approaching from behind!");
  dangerZone(at(0.0f, -0.9f * h), 0.8f * w);
  GroupDelay* r = delayGroup(0.0, minDelay, maxDelay);
  for (int n = 0; n < count; ++n) {
    float x = (random(1.6f) - 0.8f) * w;
    float k = random(100.0f) + 25.0f;
    auto* ship = allocate<EggShip>();
    ship->construct();
    finish(ship);
    diesAtEndOfPath(ship);
    r->addToDelayGroup(ship);
    // All five points share one x; the weaving comes from the handles, whose sideways part changes
    // sign at each point. A draw of 75 gives k = 100 and handles of (100, 50) and (-100, 50) in
    // turn.
    bezier(ship, minSpeed + random(maxSpeed - minSpeed), false,
           {{at(x, -1.3f * h), at(k, 50.0f)},
            {at(x, -0.6f * h), at(-k, 50.0f)},
            {at(x, 0.0f), at(k, 50.0f)},
            {at(x, 0.6f * h), at(-k, 50.0f)},
            {at(x, 1.3f * h), at(k, 50.0f)}});
  }
  return r;
}

GroupDelay* HazardWaves::createEggshipFlyBy(int count, float delay, float speed, bool crossing) {
  announce("Eggship fly-by");
  if (crossing) safeZone(at(0.0f, 0.0f), 100.0f);
  GroupDelay* d = delayGroup(0.0, delay, delay);
  // When crossing, the middle point lies on the side opposite the start, 200 from the centre and
  // thus outside the safe zone of 100. Otherwise the ship turns 100 from the centre on its own
  // side.
  float xo = crossing ? -200.0f : 100.0f;
  float vy = crossing ? 300.0f : 150.0f;
  for (int i = 0; i < count; ++i) {
    float b = i % 2 == 0 ? 1.0f : -1.0f;
    float a = random(kPi / 2.0f);
    // The exit is found for the right half only and then mirrored by b, as is the last handle, so
    // a ship leaves on the side it came from and flies straight outwards along the angle a.
    Vec3 p = rayToRectEdge(0.0f, 0.0f, 0.0f, a, RectF{-1.3f * w, 1.3f * h, 1.3f * w, -1.3f * h});
    p.x *= b;
    auto* ship = allocate<EggShip>();
    ship->construct();
    finish(ship);
    diesAtEndOfPath(ship);
    d->addToDelayGroup(ship);
    bezier(ship, speed, false,
           {{at(1.3f * b * w, -1.3f * h), at(-100.0f * b, 100.0f)},
            {at(b * xo, 0.0f), at(0.0f, vy)},
            {p, at(200.0f * b * std::cos(a), 200.0f * std::sin(a))}});
  }
  return d;
}

GroupDelay* HazardWaves::fieldGroup(int count, double duration) {
  if (count <= 0) KIV_ERROR("A field needs one object or more, not %d.", count);
  // Equal minimum and maximum delays make the releases regular: 12 objects over 60 seconds come
  // every 5 seconds, the first at once and the last at 55. A count of 0 would divide by zero, so
  // it is refused above.
  double gap = duration / count;
  return delayGroup(0.0, gap, gap);
}

Vec3 HazardWaves::fieldEntry(float direction) {
  float left = -(w + 50.0f), top = h + 50.0f, right = w + 50.0f, bottom = -(h + 50.0f);
  float p = direction + kPi / 2.0f;
  float c = random(2.0f) * 500.0f - 500.0f;
  Vec3 point{c * std::cos(p), c * std::sin(p), 0.0f};
  // A point already outside stays where it is. For direction 0 and c = 200, with h above 150, the
  // point (0, 200) lies inside and moves back to (-(w + 50), 200). rayToRectEdge yields an offset
  // from its start, hence the addition.
  if (left <= point.x && point.x < right && bottom < point.y && point.y <= top)
    point =
        point + rayToRectEdge(point.x, point.y, point.z, direction + kPi, RectF{left, top, right, bottom});
  return point;
}

GroupDelay* HazardWaves::createAsteroidField(bool lava, int count, float direction, float minSpeed,
                                             float maxSpeed, double duration) {
  GroupDelay* r = fieldGroup(count, duration);
  for (int n = 0; n < count; ++n) {
    float roll = random(1.0f);
    int size = roll <= 0.6f ? 0 : roll <= 0.9f ? 1 : 2;
    Vec3 p = fieldEntry(direction);
    // Bigger rocks are faster, and maxSpeed is no upper bound: for speeds of 100 to 200, size 0
    // with a draw of 0.2 flies at 120, but size 2 with the same draw at 220.
    float f = random(0.5f) + 0.5f * static_cast<float>(size);
    auto* rock = allocate<Asteroid>();
    rock->construct(lava, p, minSpeed + (maxSpeed - minSpeed) * f, direction, size);
    finish(rock);
    r->addToDelayGroup(rock);
  }
  return r;
}

GroupDelay* HazardWaves::createCometField(int count, float, float speed, float minScale, float maxScale,
                                          double duration) {
  GroupDelay* r = fieldGroup(count, duration);
  for (int n = 0; n < count; ++n) {
    float scale = minScale + random(maxScale - minScale);
    float x = (random(1.8f) - 0.9f) * fovWidth * 0.5f;
    auto* comet = allocate<Comet>();
    // Comets start below the field and fly straight up, at heading pi / 2. Their x spans 0.9 of
    // half fovWidth to either side, not of w.
    comet->construct(at(x, -256.0f - h), speed, kPi / 2.0f, scale);
    finish(comet);
    r->addToDelayGroup(comet);
  }
  return r;
}

GroupDelay* HazardWaves::createPresentField(int count, float direction, float minSpeed, float maxSpeed,
                                            double duration) {
  GroupDelay* r = fieldGroup(count, duration);
  for (int n = 0; n < count; ++n) {
    // Scale and speed are drawn independently, unlike the asteroids, where the size shifts the
    // speed.
    float scale = 0.35f + random(0.65f);
    float v = minSpeed + random(maxSpeed - minSpeed);
    Vec3 p = fieldEntry(direction);
    auto* present = allocate<Present>();
    present->construct(p, v, direction, scale);
    finish(present);
    r->addToDelayGroup(present);
  }
  return r;
}
