/*
 * The page edits the player's location directly in the saved settings, either from a click on the
 * map or through the country item, and then hands the result back to the map to show. Each tick
 * first decides from the stored location whether Finish is available, then runs the children, then
 * handles the mouse and the clicks. A new place therefore affects Finish from the next frame on.
 */
#include "game/frontend/ContextLocationMap.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Skin.h"
#include "engine/input/KivInput.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuCountry.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuWorldMap.h"

namespace {
constexpr int kCancelText = 11;
constexpr int kFinishText = 12;
constexpr int kCountryCaption = 112;
constexpr int kCountryDescription = 113;
constexpr float kPi = 3.1415927f;
}  // namespace

ContextLocationMap::ContextLocationMap() {
  MenuLayout::makeMenuPage(*this);
  SavedSettings& settings = *SavedSettings::running;
  const Language& language = Language::current();
  const int32_t fovHeight = kiv->pKivGraphics->fovHeight;
  countryItem = new MenuCountry(0, static_cast<float>(fovHeight / 2 - 80), 0, language.get(kCountryCaption),
                                language.get(kCountryDescription), &settings.countryIndex);
  addLast(countryItem);
  worldMap = new MenuWorldMap(0, 0, 0, 1.0f, 0);
  worldMap->setLocation(settings.location);
  addLast(worldMap);
  crosshair = new Renderable();
  crosshair->setSkin(kiv->pResourceManager->get<Skin>("crosshair:0"));
  // Hidden until a tick finds the mouse over the map; it is added after the map so that it draws
  // on top.
  crosshair->bNoRender = true;
  addLast(crosshair);
  auto* messages = new MessageViewer();
  messages->setFont(kiv->pResourceManager->get<FontQuad>("fontSmall"));
  messages->position = {0, static_cast<float>(150 - fovHeight / 2), 0};
  messages->addMessage("To optimize your network experience,");
  messages->addMessage("click on the map to adjust your current location");
  addLast(messages);
  MenuLayout::addCloseButton(*this, kCancelText);
  finishButton = MenuLayout::addBottomButton(
      *this,
      new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, language.get(kFinishText), ""));
}

void ContextLocationMap::tickContents(double time, double dt) {
  // For a location of (0, 0, -1) the product is 1, above 0.9999, and Finish is disabled. With unit
  // vectors that limit is an angle of about 0.8 degrees.
  SavedSettings& settings = *SavedSettings::running;
  // The dot product with (0, 0, -1).
  finishButton->bDisabled = -settings.location.z > DEFAULT_NEARNESS;
  Context::tickContents(time, dt);

  const Renderable::Vec3 mouse{mousePos[0], mousePos[1], mousePos[2]};
  const bool overMap = worldMap->isPointInside(mouse);
  // Pointer and crosshair swap places, so exactly one of the two marks the mouse.
  bShowPointer = !overMap;
  crosshair->bNoRender = !overMap;
  if (overMap) {
    crosshair->setPosition(mouse.x, mouse.y, mouse.z);
    if (kiv->pKivInput->isMouseClicked()) {
      // Local coordinates count from the middle of the map. On a map of 512 by 256, a click at
      // (128, 64) gives 128 / 256 * pi, a longitude of 90 degrees, and 64 / 128 * pi / 2, a
      // latitude of 45 degrees.
      const Renderable::Vec3 local = worldMap->world2local(mouse);
      const Skin* map = worldMap->getSkin();
      const float longitude = local.x / (map->width / 2) * kPi;
      const float latitude = local.y / (map->height / 2) * (kPi / 2);
      settings.location = anglesToVector(longitude, latitude);
      worldMap->setLocation(settings.location);
    }
  }
  // The country puts its own place into the settings.
  if (countryItem->takeClicked()) worldMap->setLocation(settings.location);
  if (finishButton->takeClicked()) {
    bFinished = true;
    // The network wizard reads this flag when it opens: once set, its desktop test is no longer
    // ticked beforehand.
    settings.bNetworkConfigured = true;
  }
}
