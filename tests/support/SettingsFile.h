// The settings file "VQ4Yorn.hst" of a test's game, made and read by the game's own record: the
// defaults (or what the folder holds already) with the test's change.
#pragma once

#include <functional>
#include <string>

class SavedSettings;

void writeSettingsFile(const std::string& folder, const std::function<void(SavedSettings&)>& change);

// The settings file of the folder as the game reads it.
void readSettingsFile(const std::string& folder, const std::function<void(const SavedSettings&)>& look);
