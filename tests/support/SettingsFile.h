// The files that a test starts the game with, made by the game's own records. The settings file
// "VQ4Yorn.hst": the defaults (or what the folder holds already) with the test's change.
#pragma once

#include <functional>
#include <string>
#include <vector>

class SavedSettings;

void writeSettingsFile(const std::string& folder, const std::function<void(SavedSettings&)>& change);

// The profiles file "VQ4Yorn.pro" with a profile of each name, the first one current (and the
// settings file the folder holds, or the defaults, written back).
void writeProfilesFile(const std::string& folder, const std::vector<std::string>& names);
// The settings file of the folder as the game reads it.
void readSettingsFile(const std::string& folder, const std::function<void(const SavedSettings&)>& look);
