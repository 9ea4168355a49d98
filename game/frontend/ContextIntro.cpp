/*
 * One clock drives the whole sequence: each tick compares the span of the current frame with a row
 * of fixed times and adds the text, logo or crawl whose moment has come. The texts and the logo
 * get their own lifetimes and fades, so no code here takes them away again. The transition wipe is
 * reached through the screen stack; entering shuts it at once, while the end only gives it a new
 * target.
 */
#include "game/frontend/ContextIntro.h"

#include <iterator>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/TestEnvironment.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/ContextScroller.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/weapons/Logo.h"

namespace {

constexpr int kNoticeText = 124;

const char* const kInstallment = "Episode Four: The Flock Returns";

// The story so far, paragraph by paragraph; an empty entry is the blank line between two.
const char* const kStory[] = {
    "",
    "Twice the vorplets came out of the deep of space,",
    "twice they swarmed the skies above our world,",
    "and twice a lone pilot sent them home",
    "with singed feathers and empty bellies.",
    "The galaxy thought it had seen the last of them.",
    "",
    "It had not. Far beyond the last star systems",
    "the flock has gathered once more, bigger than ever,",
    "led by a queen who never forgets a grudge",
    "and never forgives a missed meal.",
    "They are coming back to settle old scores.",
    "",
    "Their eggs darken the star lanes,",
    "their saucers raid the burger stands,",
    "and somewhere out there a strange new star",
    "is being built, piece by piece,",
    "for a purpose nobody dares to guess.",
    "The colonies call for help.",
    "",
    "Only one pilot has faced them and lived.",
    "Only one ship is small enough, fast enough",
    "and foolish enough",
    "to fly straight into the heart of the flock.",
    "",
    "So dust off the old fighter,",
    "polish the cannon, pack a lunch",
    "and take to the stars once more.",
    "The world needs saving.",
    "Again.",
};
// Five blanks and 25 lines of text make 30. A missing comma would silently join two neighbouring
// lines into one entry; the count turns that into a build error.
static_assert(std::size(kStory) == 30,
              "a blank line and five paragraphs, each after the first behind a blank");

// True when the time falls in the span from just after time - dt up to time. For 2.0 with dt 0.02,
// the frame at 2.01 fires (1.99 < 2.0) and the one at 2.03 does not (2.01 is past it). A long
// frame skips no event, and a dt of zero fires none.
bool reached(double at, double time, double dt) {
  return time >= at && time - dt < at;
}

FontQuad* font(const char* name) {
  return kiv->pResourceManager->get<FontQuad>(name);
}

}  // namespace

ContextIntro::ContextIntro() {
  bDeleteWhenPopped = true;
  bExitOnKey = true;
  bShowPointer = false;
  pBefore = ContextStarfield::running;
  // Zero lies before the first event at 2 s, so a held intro adds none of its children.
  if (testenv::openingHeld()) holdAt = 0.0;
}

ContextIntro::~ContextIntro() = default;

void ContextIntro::onEnter(uint8_t) {
  TransitionWipe* wipe = ContextManager::running->pTransition;
  wipe->progress = 1.0f;
  // Progress and target are set together: with the target alone the wipe would still have to
  // travel to its closed position.
  wipe->target = 1.0f;
}

void ContextIntro::tickContents(double time, double dt) {
  const float halfHeight = static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
  if (reached(PRESENTS_AT, time, dt)) {
    auto* presents = new TimedText(0, 0, 0, "Ostrand studios presents", font("fontMedium"), 0xFFFFFFFF);
    presents->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
    presents->bShadow = false;
    presents->lifetime = 3.0;
    presents->fadeIn = 0.5;
    presents->fadeOut = 0.5;
    addLast(presents);
  }
  if (reached(TITLE_AT, time, dt)) {
    // Ten seconds from 6 s reach to 16 s, so the logo is still there for the first second of the
    // crawl.
    auto* title = new Logo(true);
    title->lifetime = 10.0;
    title->fadeIn = 1.0;
    title->fadeOut = 1.0;
    addLast(title);
    auto* notice = new TimedText(0, 10 - halfHeight, 0, Language::current().get(kNoticeText),
                                 font("fontSmall"), 0xC0FFFFFF);
    notice->printFlags = FontQuad::CENTRED | FontQuad::BOTTOM;
    notice->bShadow = false;
    notice->lifetime = 4.0;
    notice->fadeIn = 1.0;
    notice->fadeOut = 0.5;
    addLast(notice);
  }
  if (reached(CRAWL_AT, time, dt)) {
    auto* crawl = new ContextScroller();
    crawl->addText(kInstallment);
    for (const char* line : kStory) crawl->addLine(line, "");
    addLast(crawl);
  }
  if (reached(CLOSE_AT, time, dt)) ContextManager::running->pTransition->target = 1.0f;
  if (time > LENGTH) bFinished = true;
  // Running the children last gives one added above its first tick in the same frame.
  Context::tickContents(time, dt);
}
