// The studio logo as start-up stacks it: its fade and its end by itself, and the same screen held
// lit by the test setting until a key ends it.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/TimedFade.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextLogo.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"
#include "support/ScopedVariable.h"

namespace {

uint32_t alphaOf(const TimedFade& fade) {
  return fade.colour >> 24;
}

}  // namespace

TEST(ContextLogo, FadesInStandsLitFadesOutAndEndsAfterThreeAndAHalfSeconds) {
  FrontEnd front;
  auto* logo = dynamic_cast<ContextLogo*>(front.top());
  ASSERT_NE(logo, nullptr);
  EXPECT_LT(logo->holdAt, 0.0) << "a player's game holds nothing";
  ASSERT_EQ(childrenOf<TimedFade>(*logo).size(), 1u);
  const TimedFade& fade = *childrenOf<TimedFade>(*logo)[0];
  front.runUntil(*logo, 0.1);
  EXPECT_GT(alphaOf(fade), 0u);
  EXPECT_LT(alphaOf(fade), 0xFFu) << "fading in";
  front.runUntil(*logo, 1.0);
  EXPECT_EQ(alphaOf(fade), 0xFFu);
  front.runUntil(*logo, 2.3);
  EXPECT_LT(alphaOf(fade), 0xFFu) << "fading out";
  front.runUntil(*logo, 3.45);
  EXPECT_EQ(front.top(), static_cast<Context*>(logo));
  for (int i = 0; i < 4; ++i) front.frame();  // past 3.5 s: it goes, and deletes itself
  EXPECT_NE(dynamic_cast<ContextIntro*>(front.top()), nullptr) << "the intro follows";
}

// However long the frames run, the held logo stands lit; Fire ends it as it ends the plain one.
TEST(ContextLogo, HeldByTheTestSettingItStandsLitUntilFire) {
  ScopedVariable hold("VQ4_HOLD_OPENING", "1");
  FrontEnd front;
  auto* logo = dynamic_cast<ContextLogo*>(front.top());
  ASSERT_NE(logo, nullptr);
  const TimedFade& fade = *childrenOf<TimedFade>(*logo)[0];
  front.frame(0.1);
  EXPECT_LT(alphaOf(fade), 0xFFu) << "it fades in first";
  for (int i = 0; i < 100; ++i) front.frame(0.5);
  EXPECT_EQ(front.top(), static_cast<Context*>(logo));
  EXPECT_EQ(alphaOf(fade), 0xFFu);
  EXPECT_DOUBLE_EQ(fade.time, 0.25) << "stopped where it is fully in";
  pressKeys({57});
  front.frame();
  releaseInput();
  front.frame();
  EXPECT_NE(dynamic_cast<ContextIntro*>(front.top()), nullptr);
}
