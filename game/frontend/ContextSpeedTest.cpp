/*
 * Samples the frame rate while an explosion effect is drawn, then decides once whether Next may be
 * used. The MEASURING state gathers samples and drives the bar; when the time is up the verdict is
 * written and the state becomes DONE, which stops the sampling. After a failure Next stays
 * disabled, so Cancel is the way out.
 */
#include "game/frontend/ContextSpeedTest.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/HudBar.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MessageViewer.h"
#include "game/frontend/ContextNetConfig.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuLayout.h"
#include "game/weapons/EffectExplosion.h"

namespace {
constexpr int kCancelText = 11;
constexpr int kNextText = 10;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

ContextSpeedTest::ContextSpeedTest() : messages(new MessageViewer()) {
  MenuLayout::makeMenuPage(*this);
  const Language& language = Language::current();
  // Something to draw while the frames are counted.
  addFirst(new EffectExplosion(50, 0, 0, 0, 50.0f, 500.0f, 0.0f, kTwoPi, 1.0 / 0.5, 1.0 / 0.333, 4.0f, 10.0f,
                               0xFFFFFFFF));
  MenuLayout::addTitle(*this, "Speed Test");
  messages->position = {0, -(static_cast<float>(messages->maxLines) * messages->lineSpacing) / 2, 0};
  addLast(messages);
  MenuLayout::addCloseButton(*this, kCancelText);
  nextButton = MenuLayout::addBottomButton(
      *this,
      new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, language.get(kNextText), ""));
  // Stays off until the average passes; this is what holds a slow machine back.
  nextButton->bDisabled = true;
  progressBar = new HudBar(kiv->pResourceManager->get<Texture>("percentage"), 0, 1);
  // A quarter of the view's height below the centre: -150 for a height of 600.
  progressBar->setPosition(0, static_cast<float>(-(kiv->pKivGraphics->fovHeight / 4)), 0);
  progressBar->setValue(1.0f);
  addLast(progressBar);
  messages->addMessage("Your computer speed is now being measured.");
  messages->addMessage("Please wait...");
  // Entered last, with the page complete, as timeInState measures the test from here.
  ObjectState::setState(MEASURING);
}

void ContextSpeedTest::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (state == MEASURING) {
    const double frameTime = kiv->getFrameTime();
    // A frame time of zero has no rate and would divide by zero, so it is not counted.
    if (frameTime > 0.0) {
      // The average is the mean of the single frames' rates: frames of 0.02 s and 0.05 s add 50
      // and 20 and average 35.
      fpsTotal += static_cast<float>(1.0 / frameTime);
      ++sampleCount;
    }
    // The bar runs down: after 0.75 s it stands at (3 - 0.75) / 3 = 0.75.
    progressBar->setValue(static_cast<float>((DURATION - timeInState) / DURATION));
    if (timeInState > DURATION) {
      // With no samples the average is 0, which fails the test instead of dividing by zero.
      const double average = sampleCount > 0 ? fpsTotal / static_cast<float>(sampleCount) : 0.0;
      messages->addMessage(Kiv::format("Average frames per second: %.1lf", average));
      // Exactly 20 frames a second passes.
      if (average >= MINIMUM_FPS) {
        messages->addMessage("Success.");
        nextButton->bDisabled = false;
      } else {
        messages->addMessage("Your computer isn't fast enough to support network games.");
        messages->addMessage(Kiv::format("Your need at least %.0lf frames per second.", MINIMUM_FPS));
        messages->addMessage("Test failed.");
      }
      // Leaving MEASURING keeps the verdict from being added again on the next tick.
      ObjectState::setState(DONE);
      progressBar->bNoRender = true;
    }
  }
  if (!nextButton->takeClicked()) return;
  bFinished = true;
  ContextManager::running->push(new ContextNetConfig());
}
