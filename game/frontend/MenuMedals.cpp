/*
 * Shows a medal as child copies of one skin, while the parent carries the position, the scale and
 * the pointer test. Each tick moves highlight and turns it into the parent's scale, and
 * updateXform passes the resulting transform on to the copies. The texts appear only once
 * highlight has reached 1. The medal index selects both the texts and the skin, so table and
 * texture must keep the same order.
 */
#include "game/frontend/MenuMedals.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Texture.h"
#include "game/frontend/MenuItem.h"

namespace {

constexpr MenuMedals::Medal kMedals[MenuMedals::MEDAL_COUNT] = {
    {"Medal of Annihilation", "Awarded for performing a multikill of 30 or more enemies"},
    {"Distinguished Green Greed Cross", "Awarded for 90% coin collection in a single wave"},
    {"Meritorious Marksmanship Award", "Awarded for 90% shot accuracy in a single wave"},
    {"Medal of Great Appetite Achievement", "Awarded for 90% food collection in a single wave"},
    {"Vorplet Hunter Medal of Excellence", "Awarded for 90% kill ratio in a single star system"},
    {"Order of the Teflon Certificate of Merit", "Awarded for no deaths in a single star system"},
    {"Recognition Medal of Self-Restraint", "Awarded for not using any missiles in a single star system"},
    {"Honourable \"Either Brave or Stupid\" Achievement Award",
     "Awarded for not using any power-ups in a single star system"},
    {"Superior Budget Thriftiness Commendation Medal",
     "Awarded for completing an entire mission without using any missiles"},
    {"Greatest Vorplet Hunter of All Time Award",
     "Awarded for completing an entire mission without dying once"},
    {"Rookie Hero Campaign Trophy", "Awarded for completing a mission on the rookie difficulty level"},
    {"Veteran Vorplet Hunter Campaign Trophy",
     "Awarded for completing a mission on the veteran difficulty level"},
    {"\"I Eat Vorplets for Breakfast\" Campaign Trophy",
     "Awarded for completing a mission on the superstar hero difficulty level"},
};

// Where the copies sit, in quarters of the medal's radius.
constexpr float kPile[3][2] = {{0, 0}, {1, -1}, {-1, -0.5f}};

}  // namespace

const MenuMedals::Medal& MenuMedals::medal(int32_t index) {
  // The constructor's initialisers go through this check, so a bad index is caught before it is
  // used to pick a skin.
  KIV_ASSERT_AS(index >= 0 && index < MEDAL_COUNT, "medalIndex>=0 && medalIndex<13");
  return kMedals[index];
}

MenuMedals::MenuMedals(int32_t medalIndex, float x, float y, float z, int32_t medalCount)
    : name(medal(medalIndex).name),
      awardText(medal(medalIndex).awardText),
      medalIndex(medalIndex),
      medalCount(medalCount) {
  bHasInvXform = true;  // the hover test maps the pointer onto the medal
  radiusScale = 0.75f;
  setPosition(x, y, z);
  Skin* medalSkin = kiv->pResourceManager->get<Texture>("medals")->getSkin(medalIndex);
  setSkin(medalSkin);
  const float r = boundsRadius;
  // A medal never awarded still needs one copy to show: counts 0, 1, 2 and 5 give 1, 1, 2 and 3
  // copies.
  const int32_t copies = medalCount == 0 ? 1 : std::min(medalCount, 3);
  for (int32_t i = 0; i < copies; ++i) {
    auto* copy = new Renderable();
    copy->setSkin(medalSkin);
    // The copies shrink to 1, 0.75 and 0.5 of the medal's size.
    const float s = 1.0f - static_cast<float>(i) / 4;
    copy->setScale(s, s, s);
    // Offsets are quarters of the radius: with r = 40 the second copy sits at (10, -10) and the
    // third at (-10, -5).
    copy->setPosition(r / 4 * kPile[i][0], r / 4 * kPile[i][1], 0);
    // Copies further back are darker, with grey levels 255, 178 and 102. At count 0 the colour is
    // left to tick, which sets it each time.
    if (medalCount > 0) {
      const auto grey = static_cast<uint32_t>(255 * (1 - 0.3 * i));
      copy->colour = 0xFF000000 | grey << 16 | grey << 8 | grey;
    }
    copy->setPostXform(world);
    addFirst(copy);  // the first, largest copy is drawn last, on top
  }
}

MenuMedals::~MenuMedals() = default;

void MenuMedals::updateXform() {
  Renderable::updateXform();
  // Each child is cast to Renderable unchecked, so nothing else may be added to a medal. The
  // copies' own offsets and scales stay relative to the medal.
  for (BasicLink* c = pFirst; c != nullptr; c = c->pNext) static_cast<Renderable*>(c)->setPostXform(world);
}

void MenuMedals::tick(double time, double dt) {
  KivBase::tick(time, dt);
  // The single copy of a medal never awarded fades from white to half-transparent black, reaching
  // it at time 0.5 and staying there.
  if (medalCount == 0 && pFirst != nullptr)
    static_cast<Renderable*>(pFirst)->colour =
        lerpColor(0xFFFFFFFF, 0x80000000, std::clamp(static_cast<float>(time) * 2, 0.0f, 1.0f));
  Vec3 mouse;
  const bool over = MenuItem::currentMouse(&mouse) && isPointInside(mouse);
  // As highlight starts at 1, a new medal appears at full size and shrinks unless the pointer is
  // on it.
  highlight = std::clamp(highlight + (over ? dt * 4 : -dt * 4), 0.0, 1.0);
  // The growth is fast at first and slows towards the end: highlight 0.5 gives 0.75 + 0.25 * 0.75
  // = 0.9375.
  const auto s = static_cast<float>(0.75 + 0.25 * (1 - (1 - highlight) * (1 - highlight)));
  setScale(s, s, s);
}

void MenuMedals::render() {
  // Renderable::render is bypassed, so the medal's own skin is not drawn over the copies; it is
  // there for the bounds and the pointer test.
  KivBase::render();
  // The exact comparison works because the clamp in tick returns precisely 1.0 at the top.
  if (highlight != 1.0) return;
  auto* medium = kiv->pResourceManager->get<FontQuad>("fontMedium");
  const float bottom = -static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
  const uint32_t flags = FontQuad::CENTRED | FontQuad::BOTTOM;
  medium->printAt(0, 30 + bottom, 0, 0xFFFFFFFF, flags, name);
  kiv->pResourceManager->get<FontQuad>("fontSmall")->printAt(0, 10 + bottom, 0, 0xFFA0A0A0, flags, awardText);
  if (medalCount >= 2)
    medium->printAt(std::trunc(position.x), std::trunc(position.y - 0.8f * boundsRadius), position.z,
                    0xFFFFFFFF, FontQuad::CENTRED | FontQuad::MIDDLE, Kiv::format("\x08 %d", medalCount));
}
