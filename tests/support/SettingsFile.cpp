#include "support/SettingsFile.h"

#include <cstdlib>

#include "game/core/SavedSettings.h"

void writeSettingsFile(const std::string& folder, const std::function<void(SavedSettings&)>& change) {
  const char* old = std::getenv("U3_APP_DATA_PATH");
  std::string saved = old != nullptr ? old : "";
  setenv("U3_APP_DATA_PATH", folder.c_str(), 1);
  {
    SavedSettings settings;
    change(settings);
    settings.saveSavedSettings();
  }
  if (old != nullptr)
    setenv("U3_APP_DATA_PATH", saved.c_str(), 1);
  else
    unsetenv("U3_APP_DATA_PATH");
}
