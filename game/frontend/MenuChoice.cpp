/*
 * Shows a text of the current language in place of the base's number, leaving the range and the
 * variable to MenuNumber.
 */
#include "game/frontend/MenuChoice.h"

#include <algorithm>

#include "game/frontend/Language.h"

MenuChoice::MenuChoice(float x, float y, float z, const std::string& caption, const std::string& description,
                       int32_t* variable, int32_t minimum, int32_t maximum, int32_t firstStringId)
    : MenuNumber(x, y, z, caption, description, variable, minimum, maximum, 1),
      firstStringId(firstStringId) {}

void MenuChoice::renderValue(float x, float y, float z) {
  printValue(x, y, z, valueText());
}

std::string MenuChoice::valueText() const {
  // First string 7 and value 1 give id 8. The outer clamp keeps the id within the table, 0 to 400.
  const int32_t id = std::clamp(firstStringId + clampedValue(), 0, Language::STRING_COUNT - 1);
  return Language::current().get(id);
}
