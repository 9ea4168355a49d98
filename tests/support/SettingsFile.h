// The settings file "VQ4Yorn.hst" that a test starts the game with: the defaults (or what the
// folder holds already) with the test's change.
#pragma once

#include <functional>
#include <string>

class SavedSettings;

void writeSettingsFile(const std::string& folder, const std::function<void(SavedSettings&)>& change);
