// "Are you sure?" over the main menu as a player meets it: Escape on the menu opens it, No, n or
// Escape go back to the menu, Yes or y end the program.
#include <gtest/gtest.h>

#include <functional>

#include "game/core/ProfileManager.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextQuitConfirm.h"
#include "game/frontend/MenuButtonClose.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"

namespace {

constexpr int kEscape = 1, kY = 21, kN = 49;

void press(FrontEnd& front, const std::function<void()>& input) {
  input();
  front.frame();
  releaseInput();
  front.frame();
}

}  // namespace

TEST(ContextQuitConfirm, YesAndYEndTheProgramNoNAndEscapeGoBackToTheMenu) {
  const struct {
    const char* answer;
    std::function<void()> input;
    bool quits;
  } cases[] = {
      {"y", [] { pressKeys({kY}); }, true},
      {"a click on Yes", [] { pointAt(0, 0), pressMouseButton(); }, true},
      {"n", [] { pressKeys({kN}); }, false},
      {"a click on No", [] { pointAt(0, -50), pressMouseButton(); }, false},
      {"Escape", [] { pressKeys({kEscape}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    FrontEnd front;
    ProfileManager::running->add("Ann");
    front.skipToMainMenu();
    pointAt(300, 200);  // away from every button
    press(front, [] { pressKeys({kEscape}); });
    ASSERT_EQ(front.top(), global->pQuitConfirm);
    auto* confirm = static_cast<ContextQuitConfirm*>(global->pQuitConfirm);
    EXPECT_EQ(confirm->pYesButton->hotKey, 'y');
    EXPECT_EQ(confirm->pNoButton->hotKey, 'n');
    press(front, c.input);
    EXPECT_EQ(front.stack().bQuit, c.quits);
    EXPECT_EQ(front.top(), c.quits ? nullptr : static_cast<Context*>(global->pMainMenu));
  }
}

// The confirmation draws the menu under it in the same frame, so the menu shows around its window.
TEST(ContextQuitConfirm, TheMenuIsDrawnBeneathIt) {
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.skipToMainMenu();
  CountedScreen beneath;
  front.stack().push(&beneath);
  front.stack().push(global->pQuitConfirm);
  front.frame();
  front.stack().renderFrame();
  EXPECT_EQ(beneath.renders, 1);
  global->pQuitConfirm->bFinished = true;
  beneath.bFinished = true;
  front.frame();
}
