// The wizard's last step: the player's place on the world map, by a click on it or by the
// country, which matches nearby players first. Finish is offered once the place is no longer the
// default one, and completes the wizard.
#pragma once

#include "engine/screen/Context.h"

class MenuButton;
class MenuCountry;
class MenuWorldMap;
class Renderable;

class ContextLocationMap : public Context {
 public:
  // The default location, (0, 0, -1), or this close to it (dot product).
  static constexpr float DEFAULT_NEARNESS = 0.9999f;

  ContextLocationMap();

  void tickContents(double time, double dt) override;

  MenuWorldMap* worldMap;
  Renderable* crosshair;
  MenuCountry* countryItem;
  MenuButton* finishButton;
};
