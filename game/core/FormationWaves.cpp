/*
 * Builds waves of vorplets as trees of groups: an outer group holds timed or limited groups, and
 * these hold the enemies or further formations. A typical builder makes a group, gives it a place
 * or motion, then adds members and lays a curved path for each from an entry point to its slot.
 * Points are pairs of a position and a handle that bends the curve there. Entries scale with w and
 * h, mostly at 1.1 times them, while slots in a moving formation are offsets from its centre. Each
 * builder returns the root of its tree.
 */
#include "game/core/FormationWaves.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/MathHelpers.h"
#include "game/core/EnemyGroup.h"
#include "game/core/GroupDelay.h"
#include "game/core/GroupFirstN.h"
#include "game/core/GroupRandomMotion.h"
#include "game/core/NavRotate.h"
#include "game/core/Navigator.h"
#include "game/enemies/Vorplet.h"
#include "game/enemies/VorpletKamikaze.h"

using plat::math::Vec3;

namespace {

// The slots of the invasion grid, eight across and four down. Columns run from 0 * 71.43 - 250 =
// -250 to 7 * 71.43 - 250 = 250, and rows from 220 down to 220 - 3 * 66.67 = 20.
constexpr float kSlotX = 71.42857f;   // 500 / 7
constexpr float kSlotY = 66.666664f;  // 200 / 3

Vec3 at(float x, float y) {
  return Vec3{x, y, 0.0f};
}

}  // namespace

// The rotation is added to the group's navigator, not to the members, so the whole frame they fly
// in turns and their slots stay fixed within it.
void FormationWaves::spin(EnemyGroup* group, float speed) {
  auto* c = allocate<NavRotate>();
  c->construct(0.0f, speed);
  c->callNetPostReplicate();
  group->getNavigator()->add(c);
}

// Steps by three and wraps to 1 instead of 0 before the special skin is reached. A run that begins
// at 0 therefore shows 0 once and then repeats 1, 4, 7 and so on.
int FormationWaves::nextShapeSkin(int skin) {
  return skin + 3 >= Vorplet::SPECIAL_SKIN ? 1 : skin + 3;
}

// Shapes take three starting places in turn, at x = -0.75w, 0 and 0.75w, all at half of h. Shape 3
// starts where shape 0 did, so only the random facing tells them apart at first.
void FormationWaves::placeShape(EnemyGroup* shape, int i) {
  float facing = random(kTwoPi);
  place(shape, at(-0.75f * w + 0.75f * w * static_cast<float>(i % 3), 0.5f * h), facing, 0.0f);
}

// One delay group feeds all 32 vorplets, column by column and each column from the top down.
// Mirroring flips the sign of every x, in slots and handles too, so the first column lands at 250
// instead of -250, while the heights stay the same.
EnemyGroup* FormationWaves::createClassicInvasion(bool mirrored) {
  float s = mirrored ? -1.0f : 1.0f;
  EnemyGroup* g = plainGroup();
  sway(g, -100.0f * s, 100.0f * s);
  GroupDelay* d = delayGroup(0.0, 0.1, 0.1);
  g->addToGroup(d);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) {
      Vorplet* v = vorplet(true);
      d->addToDelayGroup(v);
      bezier(v, 0.35f, true,
             {{at(-1.1f * s * w, -0.9f * h), at(10.0f * s, 0.0f)},
              {at(0.0f, -0.9f * h), at(200.0f * s, 0.0f)},
              {at(0.9f * s * w, -0.25f * h), at(0.0f, 200.0f)},
              {at((kSlotX * static_cast<float>(i) - 250.0f) * s, 220.0f - kSlotY * static_cast<float>(j)),
               at(0.0f, 100.0f)}},
             true);
    }
  }
  return g;
}

// Each of the four rows has its own first-N group of one, holding count instances that aim at the
// same eight slots, so a later instance refills the row that an earlier one held. Rows start half
// a second apart.
EnemyGroup* FormationWaves::createRowRelay(int count) {
  EnemyGroup* g = plainGroup();
  sway(g, 100.0f, -100.0f);
  for (int i = 0; i < 4; ++i) {
    GroupFirstN* f = firstNGroup(1);
    g->addToGroup(f);
    int c = Vorplet::getSkinForSystem();
    // Even rows enter at negative x and odd rows at positive x. The slot's x is multiplied by the
    // same sign, so the first vorplet flies to the far end: in row 0, k = 0 gives -250 * -1 = 250,
    // and the row fills back towards its entry.
    float d = i % 2 == 1 ? 1.0f : -1.0f;
    auto fi = static_cast<float>(i);
    for (int n = 0; n < count; ++n) {
      GroupDelay* instance = delayGroup(0.5 * i, 0.25, 0.25);
      f->addToFirstNGroup(instance);
      for (int k = 0; k < 8; ++k) {
        Vorplet* v = vorplet(false, c);
        instance->addToDelayGroup(v);
        bezier(v, 0.5f, true,
               {{at(0.55f * fovWidth * d, 310.0f - 133.33333f * fi), at(0.0f, 200.0f * fi - 300.0f)},
                {at((kSlotX * static_cast<float>(k) - 250.0f) * d, 220.0f - kSlotY * fi), at(0.0f, 100.0f)}},
               true);
      }
      // Each further instance wears the next skin, held at the special one however large count is.
      c = std::min(c + 1, Vorplet::SPECIAL_SKIN);
    }
  }
  return g;
}

// The same relay as by rows, but with eight columns of four, filled from the top. The two halves
// enter from opposite sides as mirror images.
EnemyGroup* FormationWaves::createColumnRelay(int count) {
  EnemyGroup* g = plainGroup();
  sway(g, 100.0f, -100.0f);
  for (int i = 0; i < 8; ++i) {
    GroupFirstN* f = firstNGroup(1);
    g->addToGroup(f);
    int c = Vorplet::getSkinForSystem();
    bool left = i < 4;
    float e = left ? -1.0f : 1.0f;
    // Counts inwards from the outer edge: 0 for columns 0 and 7, 3 for columns 3 and 4. The inner
    // pair starts at once and enters lowest, at y = 0; the outer pair starts 1.5 later and enters
    // at y = 200.
    auto d = static_cast<float>(left ? i : 7 - i);
    double first = left ? 0.5 * (3 - i) : 0.5 * (i - 4);
    // Both forms equal -50 * d, so the halves stay symmetrical: column 2 gives -100, and column 5
    // gives 250 - 350 = -100.
    float y0 = left ? -50.0f * static_cast<float>(i) : 50.0f * static_cast<float>(i) - 350.0f;
    for (int n = 0; n < count; ++n) {
      GroupDelay* instance = delayGroup(first, 0.25, 0.25);
      f->addToFirstNGroup(instance);
      for (int k = 0; k < 4; ++k) {
        Vorplet* v = vorplet(false, c);
        instance->addToDelayGroup(v);
        bezier(v, 0.5f, true,
               {{at(0.55f * fovWidth * e, 200.0f - kSlotY * d), at(-50.0f * d * e, y0)},
                {at(kSlotX * static_cast<float>(i) - 250.0f, 220.0f - kSlotY * static_cast<float>(k)),
                 at(0.0f, 100.0f)}},
               true);
      }
      c = std::min(c + 1, Vorplet::SPECIAL_SKIN);
    }
  }
  return g;
}

EnemyGroup* FormationWaves::createGreatBall(int circles, int repeats) {
  announce("Vorplet Carousel");
  EnemyGroup* g = plainGroup();
  place(g, at(0.0f, 50.0f), 0.0f, 0.0f);
  spin(g, -1.0f);
  // The entry table below has one row for each circle, so a fifth circle would index past its end.
  if (circles > 4)
    kivdetail::failStatement("Assertion failed.", "circles<=4", "GameController::createGreatBall",
                             "game\\GameController", 841);
  const Vec3 entries[4][2] = {{at(1.1f * w, 0.0f), at(-200.0f, 200.0f)},
                              {at(-1.1f * w, 0.0f), at(200.0f, 200.0f)},
                              {at(1.1f * w, 1.1f * h), at(-200.0f, 200.0f)},
                              {at(1.1f * w, 1.1f * h), at(200.0f, 200.0f)}};
  for (int i = 0; i < circles; ++i) {
    // Radius and member count grow in step, which keeps the spacing equal in every circle: 2 pi *
    // 100 / 8 and 2 pi * 250 / 20 are both about 78.5.
    float r = 100.0f + 50.0f * static_cast<float>(i);
    int n = 8 + 4 * i;
    int skin = 3 * i;
    GroupFirstN* f = firstNGroup(1);
    g->addToGroup(f);
    for (int rep = 0; rep < repeats; ++rep) {
      GroupDelay* d = delayGroup(2.0 * i, 0.25, 0.25);
      f->addToFirstNGroup(d);
      for (int k = 0; k < n; ++k) {
        float theta = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
        Vec3 slot = at(r * std::cos(theta), r * std::sin(theta));
        Vorplet* v = vorplet(true, skin);
        d->addToDelayGroup(v);
        // The slot serves as its own handle, so the curve ends pointing straight out from the
        // centre.
        bezier(v, 0.5f, true, {{entries[i][0], entries[i][1]}, {slot, slot}}, true);
      }
    }
  }
  return g;
}

// Builds rings that turn about a random centre, within 0.75w to either side and between -0.25h and
// 0.75h. The members' slots are offsets from that centre.
GroupFirstN* FormationWaves::createHuddle(int shapes, int active, int members, float radius) {
  if (members < 2) KIV_ERROR("A huddle needs two members or more, not %d.", members);
  announce("Do the Vorplet Huddle!");
  GroupFirstN* f = firstNGroup(active);
  int skin = 0;
  int half = members / 2;
  for (int shape = 0; shape < shapes; ++shape) {
    EnemyGroup* r = plainGroup();
    spin(r, 0.5f);
    float x = (random(1.5f) - 0.75f) * w;
    float y = (random(1.0f) - 0.25f) * h;
    place(r, at(x, y), 0.0f, 0.0f);
    for (int i = 0; i < members; ++i) {
      float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(members);
      // Spreads the entries along the top in two opposite sweeps. With eight members the first
      // half gets 1.1, 0.55, 0 and -0.55, and the second half -1.1, -0.55, 0 and 0.55. Taking
      // members - half as the second divisor keeps the sweep even when the count is odd.
      float d = i < half ? 1.1f - 2.2f * static_cast<float>(i) / static_cast<float>(half)
                         : 2.2f * static_cast<float>(i - half) / static_cast<float>(members - half) - 1.1f;
      Vorplet* v = vorplet(true, skin);
      r->addToGroup(v);
      bezier(v, 0.35f, true,
             {{at(d * q, 1.1f * h), at(200.0f * d, -200.0f)},
              {at(radius * std::cos(theta), radius * std::sin(theta)),
               at(200.0f * std::cos(theta + kPi), 200.0f * std::sin(theta + kPi))}},
             true);
    }
    f->addToFirstNGroup(r);
    skin = nextShapeSkin(skin);
  }
  return f;
}

GroupFirstN* FormationWaves::createGeometry(int shapes, int active, float speed) {
  announce("Vorplet Geometry");
  GroupFirstN* f = firstNGroup(active);
  int skin = 0;
  // Each row pairs an entry point with a slot in the shape. The slots form a triangle of one, two
  // and three members, 60 apart in height.
  const Vec3 triangle[6][2] = {
      {at(0.0f, 1.5f * h), at(0.0f, 60.0f)},     {at(-0.5f * w, 1.1f * h), at(-40.0f, 0.0f)},
      {at(0.5f * w, 1.1f * h), at(40.0f, 0.0f)}, {at(-1.1f * w, 1.1f * h), at(-80.0f, -60.0f)},
      {at(0.0f, 1.1f * h), at(0.0f, -60.0f)},    {at(1.1f * w, 1.1f * h), at(80.0f, -60.0f)}};
  for (int i = 0; i < shapes; ++i) {
    GroupRandomMotion* s = wanderingGroup(speed);
    placeShape(s, i);
    for (const auto& member : triangle) {
      Vorplet* v = vorplet(true, skin);
      s->addToGroup(v);
      bezier(v, 0.5f, true, {{member[0], at(0.0f, -200.0f)}, {member[1], at(0.0f, 200.0f)}}, true);
    }
    f->addToFirstNGroup(s);
    skin = nextShapeSkin(skin);
  }
  return f;
}

GroupFirstN* FormationWaves::createSquareDancing(int shapes, int active, float speed, int columns, int rows) {
  // With a single row or column the divisors below would be zero and the positions not a number.
  if (columns < 2 || rows < 2)
    KIV_ERROR("A square dance needs two columns and two rows or more, not %d by %d.", columns, rows);
  announce("Vorplet Square Dancing");
  GroupFirstN* f = firstNGroup(active);
  int skin = 0;
  auto cols = static_cast<float>(columns), rowCount = static_cast<float>(rows);
  for (int i = 0; i < shapes; ++i) {
    GroupRandomMotion* s = wanderingGroup(speed);
    placeShape(s, i);
    for (int j = 0; j < rows; ++j) {
      // v runs from 1 in the top row to -1 in the bottom one, and u from -1 to 1 across the
      // columns. Three rows give v = 1, 0 and -1.
      float v = 1.0f - 2.0f * static_cast<float>(j) / (rowCount - 1.0f);
      float y = 1.1f * h + 100.0f * static_cast<float>(rows - j);
      for (int m = 0; m < columns; ++m) {
        float u = 2.0f * static_cast<float>(m) / (cols - 1.0f) - 1.0f;
        Vorplet* member = vorplet(true, skin);
        s->addToGroup(member);
        bezier(member, 0.35f, true,
               {{at((v + u) * q, y), at(0.0f, 0.0f)},
                {at(20.0f * cols * u, 20.0f * rowCount * v), at(-200.0f * u, 0.0f)}},
               true);
      }
    }
    f->addToFirstNGroup(s);
    skin = nextShapeSkin(skin);
  }
  return f;
}

// Sends squads of six, each in a group that descends along a straight line and dies at its end.
// Two members come from above and four from below, in pairs at either side; their last points are
// offsets within the descending group.
GroupDelay* FormationWaves::createReinforcements(int count, float speed) {
  announce("Reinforcements");
  GroupDelay* r = delayGroup(0.0, 3.0, 3.0);
  for (int n = 0; n < count; ++n) {
    float x0 = (random(1.6f) - 0.8f) * w;
    EnemyGroup* g = plainGroup();
    place(g, at(x0, 1.1f * h), 0.0f, 0.0f);
    diesAtEndOfPath(g);
    straight(g, speed, at(x0, -1.3f * h));
    for (int k = 0; k < 2; ++k) {
      float o = 100.0f * static_cast<float>(k);
      Vorplet* v = vorplet(true);
      g->addToGroup(v);
      bezier(v, 0.4f - 0.1f * static_cast<float>(k), true,
             {{at(x0, 1.2f * h + o), at(0.0f, -200.0f)}, {at(0.0f, -50.0f + o), at(0.0f, -2.0f)}}, true);
    }
    for (int c = 0; c < 2; ++c) {
      auto fc = static_cast<float>(c);
      for (float p : {-1.0f, 1.0f}) {
        Vorplet* v = vorplet(true);
        g->addToGroup(v);
        bezier(v, 0.75f, true,
               {{at(-0.9f * p * w, -1.1f * h - 100.0f * fc), at(0.0f, 200.0f)},
                {at(-0.9f * p * w, -100.0f * fc), at(0.0f, 200.0f)}});
        // The second leg starts at the point and handle where the first one ended, so the two join
        // without a kink. Its slots lie 40 to either side for the first pair and 80 for the
        // second, which also sits 50 higher.
        bezier(v, 0.75f - 0.1f * fc, true,
               {{at(-0.9f * p * w, -100.0f * fc), at(0.0f, 200.0f)},
                {at(-p * 40.0f * (fc + 1.0f), 50.0f * fc), at(0.0f, -2.0f)}},
               true);
      }
    }
    r->addToDelayGroup(g);
  }
  return r;
}

// Each repeat holds four streams of twelve that enter from alternate sides, each 100 higher and 3
// later than the one before. Members die at the end of their path, so a repeat empties even when
// nobody shoots.
GroupFirstN* FormationWaves::createHarmonics(int count) {
  announce("Vorplet Harmonics");
  safeZone(at(0.0f, -0.5f * h), 100.0f);
  GroupFirstN* f = firstNGroup(1);
  for (int n = 0; n < count; ++n) {
    EnemyGroup* c = plainGroup();
    f->addToFirstNGroup(c);
    for (int stream = 0; stream < 4; ++stream) {
      float s = stream % 2 == 0 ? 1.0f : -1.0f;
      float y = 100.0f * static_cast<float>(stream);
      GroupDelay* d = delayGroup(3.0 * stream, 0.25, 0.25);
      c->addToGroup(d);
      // One horizontal handle serves every point, so the dips and the rise in the middle join
      // smoothly.
      Vec3 handle = at(55.0f * s, 0.0f);
      for (int k = 0; k < 12; ++k) {
        Vorplet* v = vorplet(true);
        diesAtEndOfPath(v);
        d->addToDelayGroup(v);
        bezier(v, 0.2f, true,
               {{at(-1.1f * s * w, y), handle},
                {at(-0.5f * s * w, y - 0.8f * h), handle},
                {at(0.0f, y + 0.25f * h), handle},
                {at(0.5f * s * w, y - 0.8f * h), handle},
                {at(1.1f * s * w, y), handle}});
      }
    }
  }
  return f;
}

// Four streams, one for each pairing of side and height. Each circles the centre inwards, passing
// at 0.8h, 0.65h and 0.5h, and leaves on the side opposite its entry. The handles point one way
// above the centre and the other way below it, which closes the loops.
GroupFirstN* FormationWaves::createSurrounded(int count, float speed) {
  announce("We're surrounded!");
  safeZone(at(0.0f, 0.0f), 100.0f);
  GroupFirstN* f = firstNGroup(1);
  for (float fl : {1.0f, -1.0f}) {
    for (float s : {1.0f, -1.0f}) {
      GroupDelay* d = delayGroup(0.0, 0.25, 0.25);
      f->addToFirstNGroup(d);
      for (int k = 0; k < count; ++k) {
        Vorplet* v = vorplet(false);
        diesAtEndOfPath(v);
        d->addToDelayGroup(v);
        bezier(v, speed, false,
               {{at(-1.1f * fl * w, 0.8f * s * h), at(0.0f, 0.0f)},
                {at(0.0f, 0.8f * s * h), at(400.0f * fl, 0.0f)},
                {at(0.0f, -0.8f * s * h), at(-400.0f * fl, 0.0f)},
                {at(0.0f, 0.65f * s * h), at(300.0f * fl, 0.0f)},
                {at(0.0f, -0.65f * s * h), at(-300.0f * fl, 0.0f)},
                {at(0.0f, 0.5f * s * h), at(200.0f * fl, 0.0f)},
                {at(1.1f * fl * w, 0.5f * s * h), at(0.0f, 0.0f)}});
      }
    }
  }
  return f;
}

// The four streams always use the same four corners, each leaving by the corner opposite its
// entry. The flips only change which corner comes first: without them it is (1, 1), with flipX
// (-1, 1), with flipY (1, -1). Both together also shift the whole path by 50 in x.
GroupFirstN* FormationWaves::createAcrobatics(int count, float speed, bool flipX, bool flipY) {
  announce("Vorplet Acrobatics");
  GroupFirstN* f = firstNGroup(1);
  float e = flipX && flipY ? 50.0f : 0.0f;
  for (float l : {1.0f, -1.0f}) {
    for (int j = 0; j < 2; ++j) {
      float v = flipX ? -l : l;
      float t = j == 0 ? l : -l;
      if (flipY) t = -t;
      GroupDelay* d = delayGroup(0.0, 0.25, 0.25);
      f->addToFirstNGroup(d);
      for (int k = 0; k < count; ++k) {
        Vorplet* member = vorplet(false, k == 0 ? 15 : k == 1 ? 18 : 0);
        diesAtEndOfPath(member);
        d->addToDelayGroup(member);
        bezier(member, speed, false,
               {{at(1.1f * v * w + e, 1.1f * t * h), at(-200.0f * v, -200.0f * t)},
                {at(e - 0.5f * v * w, 0.0f), at(-200.0f * v, 0.0f)},
                {at(e - 0.5f * v * w, 0.75f * t * h), at(200.0f * v, 0.0f)},
                {at(e + 0.5f * v * w, -0.75f * t * h), at(200.0f * v, 0.0f)},
                {at(e + 0.5f * v * w, 0.0f), at(-200.0f * v, 0.0f)},
                {at(e - 1.1f * v * w, -1.1f * t * h), at(-200.0f * v, -200.0f * t)}});
      }
    }
  }
  return f;
}

GroupDelay* FormationWaves::createFallingRows(int rows, float delay, float speed, float sweep) {
  if (rows < 2) KIV_ERROR("Falling rows need two rows or more, not %d.", rows);
  announce("The vorplet \"wave\"!");
  GroupDelay* r = delayGroup(0.0, delay, delay);
  for (int i = 0; i < rows; ++i) {
    // The phase runs from 0 to sweep inclusive, which is why fewer than two rows would divide by
    // zero.
    float a = static_cast<float>(i) / static_cast<float>(rows - 1) * sweep;
    float x = std::cos(a) * 0.8f * w;
    EnemyGroup* t = plainGroup();
    place(t, at(x, 1.1f * h), 0.0f, 0.0f);
    diesAtEndOfPath(t);
    straight(t, speed, at(x, -1.1f * h));
    // Truncation gives one to four members: a sine of 0 makes 1, 0.5 makes 2.6 and so 2, and 1
    // makes 4.2 and so 4. Rows are thus widest where the wave crosses the middle.
    auto n = static_cast<int>(std::fabs(std::sin(a)) * 3.2f + 1.0f);
    for (int m = 0; m < n; ++m) {
      Vorplet* v = vorplet(true);
      t->addToGroup(v);
      // Centred on the row's own origin, 70 apart: three members stand at -70, 0 and 70, two at
      // -35 and 35.
      place(v, at((static_cast<float>(m) - 0.5f * static_cast<float>(n - 1)) * 70.0f, 0.0f), a + kPi, 1.0f);
    }
    r->addToDelayGroup(t);
  }
  return r;
}

GroupFirstN* FormationWaves::createVorpletSwarm(int count, int active) {
  GroupFirstN* f = firstNGroup(active);
  for (int n = 0; n < count; ++n) {
    auto* k = allocate<VorpletKamikaze>();
    k->construct();
    finish(k);
    k->setBank(true);
    float a = random(kTwoPi);
    // A ray from the centre at a random angle meets the rectangle's border there, so every
    // kamikaze starts on the edge and none inside it.
    place(k, rayToRectEdge(0.0f, 0.0f, 0.0f, a, RectF{-1.1f * w, 1.1f * h, 1.1f * w, -1.1f * h}), 0.0f, 0.0f);
    f->addToFirstNGroup(k);
  }
  return f;
}

// Adds only the messages and two mirrored danger zones to the plain swarm, which announces nothing
// itself.
GroupFirstN* FormationWaves::createTerminators(int count, int active) {
  message(2, "Terminator Vorplets");
  message(3, "They'll stop at nothing!");
  dangerZone(at(-0.5f * w, -0.8f * h), 0.45f * w);
  dangerZone(at(0.5f * w, -0.8f * h), 0.45f * w);
  return createVorpletSwarm(count, active);
}
