// The wizard's third step: how the player connects, how many players a game may have at most (no
// more than the connection carries) and the player's country.
#pragma once

#include "engine/screen/Context.h"

class MenuButton;
class MenuChoice;
class MenuCountry;
class MenuNumber;

class ContextNetConfig : public Context {
 public:
  ContextNetConfig();

  void tickContents(double time, double dt) override;

  // The connection's most players become the setting and the item's upper end; the player may
  // only lower it.
  void applyConnectionDefaults();

  MenuButton* nextButton;
  MenuChoice* connectionItem;
  MenuNumber* maxPlayersItem;
  MenuCountry* countryItem;
};
