/*
 * Shows the profile slots as rows and passes clicks on to the profile manager, which holds the
 * list and the current choice; this screen keeps no copy. Drawing and hit testing both use the
 * slot number as the row number, so an unused slot leaves a gap in both and the two must change
 * together.
 */
#include "game/frontend/ContextProfiles.h"

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuWindow.h"

namespace {

constexpr int kPlayersText = 116;
constexpr int kAddText = 119;
constexpr int kDeleteText = 120;
constexpr int kDoneText = 6;

// The new button becomes a child of the list; the pointer returned is for reading its clicks.
MenuButton* button(ContextProfiles& list, float x, int textId) {
  auto* b = new MenuButton(x, -128, 0, Language::current().get(textId), "");
  b->setWidth(128);
  list.addLast(b);
  return b;
}

}  // namespace

ContextProfiles::ContextProfiles() {
  bDeleteWhenPopped = true;
  kiv->pResourceManager->get<Sound>("pop")->playRandomPitch(0, 0.5);
  addLast(new MenuWindow(0, 0, 0, Language::current().get(kPlayersText), 512, 384, true));
  addButton = button(*this, -136, kAddText);
  deleteButton = button(*this, 0, kDeleteText);
  doneButton = button(*this, 136, kDoneText);
}

// Row 2 has its top at 150 - 60 = 90 and its bottom at 60.
RectF ContextProfiles::getRowRect(int i) {
  const auto top = static_cast<float>(150 - 30 * i);
  return {-150.0f, top, 150.0f, top - 30.0f};
}

// y grows upwards and the bottom edge is left out, so neighbouring rows share no point: y = 120 is
// the top of row 1 and not part of row 0.
bool ContextProfiles::isOnRow(int i, float x, float y) {
  const RectF r = getRowRect(i);
  return x >= r.x1 && x < r.x2 && y <= r.y1 && y > r.y2;
}

void ContextProfiles::tickContents(double time, double dt) {
  ProfileManager& profiles = *ProfileManager::running;
  // The limits are set before the children tick, so the buttons handle this frame's input with the
  // present count: Add is off from 8 profiles up, Delete below 2.
  addButton->bDisabled = profiles.getCount() >= MAX_PROFILES;
  deleteButton->bDisabled = profiles.getCount() < 2;
  Context::tickContents(time, dt);
  if (addButton->takeClicked()) {
    ContextManager::running->push(new ContextProfileName());
    // The list finishes as it opens the name entry, so the player does not return to it
    // afterwards.
    bFinished = true;
  } else if (deleteButton->takeClicked()) {
    profiles.remove(profiles.currentProfile);
  } else if (doneButton->takeClicked()) {
    bFinished = true;
  }
  if (!kiv->pKivInput->isMouseClicked()) return;
  // A click beside the used rows changes nothing, since setCurrent is called just for a used slot
  // whose row holds the mouse.
  for (int i = 0; i < ProfileManager::SLOTS; ++i)
    if (profiles.isUsed(i) && isOnRow(i, mousePos[0], mousePos[1])) profiles.setCurrent(i);
}

void ContextProfiles::renderContents() {
  ContextManager::running->renderBeneath(*this);
  Context::renderContents();
  const ProfileManager& profiles = *ProfileManager::running;
  auto* font = kiv->pResourceManager->get<FontQuad>("fontMedium");
  for (int i = 0; i < ProfileManager::SLOTS; ++i) {
    if (!profiles.isUsed(i)) continue;
    // The middle of the row: row 2 runs from 90 to 60 and its name is centred on 75.
    const auto y = static_cast<float>(135 - 30 * i);
    const bool current = i == profiles.currentProfile;
    // The name is drawn as the text it is: its "%" and "|" are letters like any other.
    font->printAt(-150, y, 0, current ? 0xFFFFFFFF : 0xFF80C0FF, FontQuad::MIDDLE, profiles.getName(i));
    if (current) font->printAt(-160, y, 0, 0xFFFFFFFF, FontQuad::CENTRED | FontQuad::MIDDLE, "\x01");
  }
}
