/*
 * Checks that the scene names in OverlayStack's tables and the factories in CutsceneRegistry
 * agree. The first test walks the stacks, builds each scene it knows by the name in its entry and
 * counts what it built. The second goes the other way, from a fixed list of stack places to the
 * entry and its factory. Both confirm the class of the built scene with a dynamic_cast, since a
 * factory registered under the wrong name would still return a valid ContextCutscene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "game/cutscenes/CutsceneBillboard.h"
#include "game/cutscenes/CutsceneBlackHole.h"
#include "game/cutscenes/CutsceneComets.h"
#include "game/cutscenes/CutsceneConstructionNews.h"
#include "game/cutscenes/CutsceneConstructionWarning.h"
#include "game/cutscenes/CutsceneFarSide.h"
#include "game/cutscenes/CutsceneFoodSign.h"
#include "game/cutscenes/CutsceneGalaxyZoom.h"
#include "game/cutscenes/CutsceneHomecoming.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneJourneyMap.h"
#include "game/cutscenes/CutsceneOvertaken.h"
#include "game/cutscenes/CutscenePizzaDelivery.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/CutsceneWrongWay.h"
#include "game/cutscenes/CutsceneZelmStarReveal.h"
#include "game/frontend/OverlayStack.h"
#include "support/CutsceneClock.h"

// A scene name that this test does not know is passed over, so a new scene in the stacks is
// covered here only after it gets a row in isOfItsClass and a count in the final map.
TEST(CutsceneRegistry, TheStacksBuildTheOpeningTheJourneyMapsTheSignsAndTheHomecomingByName) {
  CutsceneClock c;
  // The keys choose which entries are tested, and the values tell whether a built scene is really
  // of that class.
  const std::map<std::string, std::function<bool(ContextCutscene*)>> isOfItsClass = {
      {"CutsceneGalaxyZoom",
       [](ContextCutscene* s) { return dynamic_cast<CutsceneGalaxyZoom*>(s) != nullptr; }},
      {"CutsceneIntro", [](ContextCutscene* s) { return dynamic_cast<CutsceneIntro*>(s) != nullptr; }},
      {"CutsceneZelmStarReveal",
       [](ContextCutscene* s) { return dynamic_cast<CutsceneZelmStarReveal*>(s) != nullptr; }},
      {"CutsceneJourneyMap",
       [](ContextCutscene* s) { return dynamic_cast<CutsceneJourneyMap*>(s) != nullptr; }},
      {"CutsceneFoodSign", [](ContextCutscene* s) { return dynamic_cast<CutsceneFoodSign*>(s) != nullptr; }},
      {"CutsceneBillboard",
       [](ContextCutscene* s) { return dynamic_cast<CutsceneBillboard*>(s) != nullptr; }},
      {"CutsceneHomecoming",
       [](ContextCutscene* s) { return dynamic_cast<CutsceneHomecoming*>(s) != nullptr; }},
  };
  std::map<std::string, int> built;
  for (int stack = OverlayStack::FIRST_STACK; stack <= OverlayStack::LAST_STACK; ++stack) {
    for (const OverlayStack::SceneEntry& entry : OverlayStack::scenesOf(stack)) {
      auto kind = isOfItsClass.find(entry.className);
      if (kind == isOfItsClass.end()) continue;
      SCOPED_TRACE(std::string(entry.className) + " of stack " + std::to_string(stack));
      CutsceneRegistry::Factory make = CutsceneRegistry::find(entry.className);
      ASSERT_NE(make, nullptr);
      // Filled from the entry just as far as the entry goes: without a music name the music keeps
      // its default, and findMusic is not called with null.
      CutsceneRegistry::Arguments arguments;
      arguments.stop = entry.stop;
      if (entry.music != nullptr) arguments.music = ContextCutscene::findMusic(entry.music);
      // The unique_ptr takes over the raw pointer from the factory, so each scene is destroyed
      // before the next entry is built.
      std::unique_ptr<ContextCutscene> scene(make(arguments));
      EXPECT_TRUE(kind->second(scene.get()));
      if (auto* map = dynamic_cast<CutsceneJourneyMap*>(scene.get())) {
        // Ties the stop to the stack number: the map in stack 5 must carry stop 3. A map placed in
        // the wrong stack fails here even though its class is right.
        EXPECT_EQ(map->stop, stack - 2) << "the leg from the system just finished";
        EXPECT_EQ(map->music, arguments.music);
      }
      // Counted after the null check, which leaves the test on failure, so the totals cover scenes
      // that were built.
      ++built[entry.className];
    }
  }
  // Comparing whole maps also catches a scene that vanished from the stacks: it would have no key
  // at all, and the loop alone would pass without it.
  EXPECT_EQ(built, (std::map<std::string, int>{{"CutsceneBillboard", 1},
                                               {"CutsceneFoodSign", 1},
                                               {"CutsceneGalaxyZoom", 1},
                                               {"CutsceneHomecoming", 1},
                                               {"CutsceneIntro", 1},
                                               {"CutsceneJourneyMap", 10},
                                               {"CutsceneZelmStarReveal", 1}}));
}

// Here the position matters as well as the name, so reordering the entries of a listed stack means
// changing this table too.
TEST(CutsceneRegistry, TheBlackHoleTheZelmStarReportsTheCometsAndTheOvertakingPlayInTheirStacksPlaces) {
  CutsceneClock c;
  // The index counts from zero within the stack: the three rows for stack 2 are its first three
  // scenes, and the other rows name the second scene of their stack.
  struct Place {
    const char* className;
    int stack;
    size_t index;
    std::function<bool(ContextCutscene*)> isOfItsClass;
  };
  const Place places[] = {
      {"CutsceneBlackHole", 2, 0,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneBlackHole*>(s) != nullptr; }},
      {"CutsceneFarSide", 2, 1,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneFarSide*>(s) != nullptr; }},
      {"CutsceneWrongWay", 2, 2,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneWrongWay*>(s) != nullptr; }},
      {"CutscenePizzaDelivery", 4, 1,
       [](ContextCutscene* s) { return dynamic_cast<CutscenePizzaDelivery*>(s) != nullptr; }},
      {"CutsceneComets", 6, 1,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneComets*>(s) != nullptr; }},
      {"CutsceneConstructionNews", 7, 1,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneConstructionNews*>(s) != nullptr; }},
      {"CutsceneOvertaken", 9, 1,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneOvertaken*>(s) != nullptr; }},
      {"CutsceneConstructionWarning", 10, 1,
       [](ContextCutscene* s) { return dynamic_cast<CutsceneConstructionWarning*>(s) != nullptr; }},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.className);
    const std::span<const OverlayStack::SceneEntry> stack = OverlayStack::scenesOf(p.stack);
    // Must come before the indexing, because a span's operator[] does not promise a bounds check.
    // The assertion ends the test instead of reading past the table.
    ASSERT_LT(p.index, stack.size());
    // Wrapped in a std::string so that the text is compared and not the two pointers.
    EXPECT_EQ(std::string(stack[p.index].className), p.className);
    CutsceneRegistry::Factory make = CutsceneRegistry::find(p.className);
    ASSERT_NE(make, nullptr);
    // Built with default arguments, so these scenes have to manage without a stop or music from
    // their entry.
    std::unique_ptr<ContextCutscene> scene(make({}));
    EXPECT_TRUE(p.isOfItsClass(scene.get()));
  }
}
