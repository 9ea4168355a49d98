// What makes a screen a menu page: it stands on the running star field and is deleted when popped;
// the profile dialogs stand on the screen beneath them instead.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/core/ProfileManager.h"
#include "game/frontend/ContextGameMode.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/ContextProfiles.h"
#include "game/frontend/ContextSoloMenu.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/ContextStatistics.h"
#include "game/frontend/ContextUnlockables.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

// No screen is pushed here, so pBefore and bDeleteWhenPopped are checked as the constructors leave
// them.
TEST(MenuLayoutTest, MenuPagesStandOnTheRunningStarFieldAndDialogsDoNot) {
  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  // The unlockables page binds its switches to the current profile, so one must exist before the
  // pages are made.
  ProfileManager::running->add("Ann");
  ContextStarfield starfield;
  struct Case {
    const char* name;
    // A factory, since each screen has to be built anew after the running star field changes.
    std::function<Context*()> make;
    bool page;
  };
  const Case cases[] = {
      {"game mode", [] { return new ContextGameMode(); }, true},
      {"solo menu", [] { return new ContextSoloMenu(); }, true},
      {"statistics", [] { return new ContextStatistics(); }, true},
      {"medals", [] { return new ContextMedals(); }, true},
      {"unlockables", [] { return new ContextUnlockables(); }, true},
      {"profile list", [] { return new ContextProfiles(); }, false},
      {"name entry", [] { return new ContextProfileName(); }, false},
  };
  // With no star field running, pages and dialogs alike have a null pBefore; only the second round
  // tells them apart.
  for (ContextStarfield* running : {static_cast<ContextStarfield*>(nullptr), &starfield}) {
    ContextStarfield::running = running;
    for (const Case& c : cases) {
      std::unique_ptr<Context> screen(c.make());
      EXPECT_EQ(screen->pBefore, c.page ? running : nullptr) << c.name;
      EXPECT_TRUE(screen->bDeleteWhenPopped) << c.name;
    }
  }
  // The star field is local to this test, so the static pointer must not outlive it and reach
  // later tests.
  ContextStarfield::running = nullptr;
}
