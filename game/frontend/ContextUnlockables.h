// The unlockables of the current profile: one Off/On switch per unlock slot, which the player can
// change only once the slot is earned. The switches take effect in local games.
#pragma once

#include <cstdint>
#include <string>

#include "engine/screen/Context.h"

class MenuChoice;

class ContextUnlockables : public Context {
 public:
  struct Item {
    float y;
    const char* caption;
    const char* description;
  };
  // By unlock slot.
  static const Item ITEMS[7];

  ContextUnlockables();

  // An Off/On choice bound to the switch, 128 wide, disabled (with the line that says why) when
  // the slot is not earned.
  MenuChoice* addItem(float x, float y, const std::string& caption, const std::string& description,
                      int32_t* onOff, bool disabled);
};
