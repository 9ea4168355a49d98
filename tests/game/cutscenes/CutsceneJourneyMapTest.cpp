/*
 * Checks the map at every stop from 1 to 10, then follows the ship's journey to the next marker
 * for three of them. Markers, labels and ship all take their places from one path, measured by
 * distance along it, so the expected points are asked of the map itself and no coordinates are
 * written down here. The journey is checked in order: wait, travel, arrive, wait again, close.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/graphics/TimedText.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneJourneyMap.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/Ladder.h"
#include "support/CutsceneClock.h"

namespace {

// Returns the texts in child order, so comparing the lists also checks the order in which the
// labels were added.
std::vector<std::string> labelTexts(const CutsceneJourneyMap& map) {
  std::vector<std::string> texts;
  for (TimedText* t : childrenOf<TimedText>(map)) texts.push_back(t->text);
  return texts;
}

// Exactly on the point: the marker and the ship stand where the path puts one distance.
void expectOn(const PropSpaceship& ship, const CutsceneJourneyMap::Vec3& at, const char* where) {
  // Exact equality is meant: the ship must be placed by evaluating the same distance as the
  // marker, with no rounding on the way.
  EXPECT_EQ(ship.position.x, at.x) << where;
  EXPECT_EQ(ship.position.y, at.y) << where;
}

}  // namespace

TEST(CutsceneJourneyMap, EachStopNamesTheSystemsPassedAndTheSolarSystemOnly) {
  CutsceneClock c;
  for (int stop = 1; stop <= 10; ++stop) {
    CutsceneJourneyMap map(stop, nullptr);
    std::vector<std::string> expected;
    for (int k = 1; k <= stop; ++k) expected.push_back(CutsceneStarMap::systemName(k));
    expected.push_back("The Solar System");
    EXPECT_EQ(labelTexts(map), expected) << "stop " << stop;

    // Every label on the scene itself, after the text layer, 10 above its marker's truncated point.
    std::vector<TimedText*> labels = childrenOf<TimedText>(map);
    // Runs parallel to the labels and gives the system each belongs to. Stop 3 gives 1, 2, 3 and
    // 12, where 12 is the Solar System at the route's end.
    std::vector<int> systems;
    for (int k = 1; k <= stop; ++k) systems.push_back(k);
    systems.push_back(12);
    ASSERT_EQ(labels.size(), systems.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const CutsceneStarMap::Vec3 marker = map.markerPoint(systems[i]);
      // Truncation goes towards zero, so -12.7 becomes -12 and not -13; flooring would shift
      // labels at negative coordinates by one.
      EXPECT_EQ(labels[i]->position.x, std::trunc(marker.x)) << "stop " << stop << ", label " << i;
      EXPECT_EQ(labels[i]->position.y, std::trunc(marker.y) + 10.0f) << "stop " << stop << ", label " << i;
      EXPECT_EQ(labels[i]->colour, 0xFF00FFFFu);
      EXPECT_FALSE(labels[i]->bShadow);
      EXPECT_EQ(labels[i]->printFlags, 9u);
    }

    // All twelve markers, yellow, on their distances along the route.
    ASSERT_EQ(map.markers.size(), 12u);
    for (int k = 1; k <= 12; ++k) {
      // Stop distances are indexed from 1 and the markers from 0, hence the k - 1 below.
      const CutsceneStarMap::Vec3 at = map.path.evaluate(map.stopDistance[k]);
      EXPECT_EQ(map.markers[k - 1]->position.x, at.x) << k;
      EXPECT_EQ(map.markers[k - 1]->position.y, at.y) << k;
      EXPECT_EQ(map.markers[k - 1]->colour, 0xFFFFFF00u);
    }
  }
}

TEST(CutsceneJourneyMap, TheShipTravelsFromMarkerToMarkerBetweenFourAndTwelveSecondsWithItsFlameSwelling) {
  CutsceneClock c;
  ContextManager stack;
  // The first, a middle and the last stop; from stop 10 the ship goes on to marker 11, which has
  // no label in the test above.
  for (int stop : {1, 6, 10}) {
    SCOPED_TRACE(stop);
    CutsceneJourneyMap map(stop, ContextCutscene::findMusic("musicZelm"));
    map.onEnter(1);
    EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, map.music);
    EXPECT_EQ(map.ship, map.actor);
    EXPECT_FLOAT_EQ(map.ship->scale.x, 0.75f);
    EXPECT_FLOAT_EQ(map.ship->scale.y, 0.75f);
    const CutsceneStarMap::Vec3 from = map.markerPoint(stop), to = map.markerPoint(stop + 1);

    c.runTo(map, CutsceneClock::STEP);
    expectOn(*map.ship, from, "at the start");
    float along = 0.0f;
    // The path hands back its direction at that distance through the second argument, and the
    // ship's heading must match it.
    map.path.evaluate(map.stopDistance[stop], &along);
    EXPECT_FLOAT_EQ(map.ship->heading, along) << "facing along the route";
    EXPECT_FLOAT_EQ(map.ship->thrust.value, 0.25f);

    c.runTo(map, 4.0);
    expectOn(*map.ship, from, "waiting until 4 s");
    EXPECT_EQ(map.state, CutsceneJourneyMap::TRAVELLING);
    c.runTo(map, 8.0);
    // The flame rises from 0.25 to 1 at the middle of the journey and is back at 0.25 on arrival.
    EXPECT_FLOAT_EQ(map.ship->thrust.value, 1.0f) << "full flame half-way";
    // The middle is taken as a distance along the route, since on a bending path the point
    // half-way between two markers need not lie on it.
    const float half = (map.stopDistance[stop] + map.stopDistance[stop + 1]) / 2.0f;
    EXPECT_NEAR(map.travel.value, half, 1e-2f) << "half-way in time is half-way along";

    c.runTo(map, 12.0);
    expectOn(*map.ship, to, "arrived");
    map.path.evaluate(map.stopDistance[stop + 1], &along);
    EXPECT_FLOAT_EQ(map.ship->heading, along);
    EXPECT_FLOAT_EQ(map.ship->thrust.value, 0.25f);

    // The wipe is shared by the passes of the loop, and the previous stop left its target at 1.
    stack.pTransition->target = 0.0f;
    c.runTo(map, 13.9375);
    expectOn(*map.ship, to, "waiting at the next marker");
    EXPECT_EQ(stack.pTransition->target, 0.0f);
    c.runTo(map, 14.0);
    EXPECT_EQ(map.state, CutsceneJourneyMap::CLOSING);
    EXPECT_EQ(stack.pTransition->target, 1.0f) << "the screen closes at 14 s";
    c.runTo(map, 15.9375);
    EXPECT_FALSE(map.bFinished);
    c.runTo(map, 16.0);
    EXPECT_TRUE(map.bFinished);
    expectOn(*map.ship, to, "to the end");
  }
}
