// The intro on the screen stack as start-up stacks it: its events each once at their time, the
// wipe opening it and closing it, and its end at 90 s or at once on a key.
#include <gtest/gtest.h>

#include "engine/graphics/TimedText.h"
#include "engine/graphics/TransitionWipe.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextScroller.h"
#include "game/weapons/Logo.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"
#include "support/ScopedVariable.h"

namespace {

class ContextIntroTest : public testing::Test {
 protected:
  ContextIntroTest() {
    ProfileManager::running->add("Ann");  // the main menu asks for no name
    front.top()->bFinished = true;        // the studio logo
    front.frame();
    intro = dynamic_cast<ContextIntro*>(front.top());
  }

  int textsSaying(const std::string& words) {
    int n = 0;
    for (TimedText* t : childrenOf<TimedText>(*intro)) n += t->text == words;
    return n;
  }

  FrontEnd front;
  ContextIntro* intro = nullptr;
};

}  // namespace

TEST_F(ContextIntroTest, EachEventComesOnceAtItsTimeAndTheIntroEndsAfterNinetySeconds) {
  ASSERT_NE(intro, nullptr);
  TransitionWipe* wipe = front.stack().pTransition;
  EXPECT_EQ(wipe->target, 0.0f) << "the stack opens the wipe for the new top";
  EXPECT_GT(wipe->progress, 0.9f) << "from closed";
  EXPECT_EQ(intro->pBefore, static_cast<Context*>(global->pStarfield));
  EXPECT_FALSE(intro->bShowPointer);

  front.runUntil(*intro, 1.9);
  EXPECT_EQ(intro->firstChild(), nullptr);
  front.runUntil(*intro, 2.0);
  EXPECT_EQ(textsSaying("Ostrand studios presents"), 1);
  front.runUntil(*intro, 4.0);
  EXPECT_EQ(textsSaying("Ostrand studios presents"), 1) << "once";
  front.runUntil(*intro, 5.9);
  EXPECT_EQ(textsSaying("Ostrand studios presents"), 0) << "gone after its 3 s";
  EXPECT_TRUE(childrenOf<Logo>(*intro).empty());

  front.runUntil(*intro, 6.0);
  ASSERT_EQ(childrenOf<Logo>(*intro).size(), 1u);
  EXPECT_DOUBLE_EQ(childrenOf<Logo>(*intro)[0]->lifetime, 10.0);
  std::vector<TimedText*> notice = childrenOf<TimedText>(*intro);
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(notice[0]->position.y, 10.0f - 300.0f);
  EXPECT_EQ(notice[0]->colour & 0xFFFFFF, 0xFFFFFFu) << "white, fading in";

  front.runUntil(*intro, 14.9);
  EXPECT_TRUE(childrenOf<ContextScroller>(*intro).empty());
  front.runUntil(*intro, 15.0);
  std::vector<ContextScroller*> crawl = childrenOf<ContextScroller>(*intro);
  ASSERT_EQ(crawl.size(), 1u);
  EXPECT_EQ(front.top(), static_cast<Context*>(intro)) << "a child, not pushed";
  // The title thrice, then 30 lines with a darker copy each at the default detail.
  ASSERT_EQ(global->detailLevel, 1);
  EXPECT_EQ(childrenOf<TimedText>(*crawl[0]->pText).size(), 3u + 2 * 30);

  front.runUntil(*intro, 87.9);
  EXPECT_EQ(wipe->target, 0.0f);
  front.runUntil(*intro, 88.0);
  EXPECT_EQ(wipe->target, 1.0f) << "the wipe closes over the last seconds";
  EXPECT_EQ(childrenOf<ContextScroller>(*intro).size(), 1u) << "still one crawl";
  front.runUntil(*intro, 89.99);
  EXPECT_EQ(front.top(), static_cast<Context*>(intro));
  front.frame();
  front.frame();
  EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
}

TEST(ContextIntro, FireAClickOrEscapeEndsItAtOnce) {
  for (auto press : {+[] { pressKeys({57}); }, +[] { pressMouseButton(); }, +[] { pressKeys({1}); }}) {
    FrontEnd again;
    ProfileManager::running->add("Ann");
    again.top()->bFinished = true;
    again.frame();
    ASSERT_NE(dynamic_cast<ContextIntro*>(again.top()), nullptr);
    again.frame();
    press();
    again.frame();
    releaseInput();
    again.frame();
    EXPECT_EQ(again.top(), static_cast<Context*>(global->pMainMenu));
  }
}

// Held by the test setting, the intro stands on its stars before its first line, however long the
// frames run; Escape ends it as it ends the plain one.
TEST(ContextIntro, HeldByTheTestSettingItStandsOnItsStarsUntilAKey) {
  ScopedVariable hold("VQ4_HOLD_OPENING", "1");
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.top()->bFinished = true;
  front.frame();
  auto* intro = dynamic_cast<ContextIntro*>(front.top());
  ASSERT_NE(intro, nullptr);
  for (int i = 0; i < 300; ++i) front.frame(0.5);
  EXPECT_EQ(front.top(), static_cast<Context*>(intro));
  EXPECT_EQ(intro->firstChild(), nullptr) << "no line, no title, no crawl";
  EXPECT_EQ(front.stack().pTransition->target, 0.0f) << "the wipe stays open";
  pressKeys({1});
  front.frame();
  releaseInput();
  front.frame();
  front.frame();
  EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
}
