/*
 * Makes and reads the game's files through its own record classes, which find their folder by an
 * environment variable. Each function points that variable at a folder for the length of one
 * callback, and the records live and die inside it, since a settings record also saves itself on
 * destruction.
 */
#include "support/SettingsFile.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "support/Process.h"

namespace {

// The records read and write the data folder that the variable names.
void inDataFolder(const std::string& folder, const std::function<void()>& work) {
  const char* old = std::getenv("U3_APP_DATA_PATH");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  std::string saved = old != nullptr ? old : "";
  setenv("U3_APP_DATA_PATH", folder.c_str(), 1);
  work();
  if (old != nullptr)
    setenv("U3_APP_DATA_PATH", saved.c_str(), 1);
  else
    unsetenv("U3_APP_DATA_PATH");
}

}  // namespace

void writeSettingsFile(const std::string& folder, const std::function<void(SavedSettings&)>& change) {
  inDataFolder(folder, [&] {
    SavedSettings settings;
    change(settings);
    settings.saveSavedSettings();
  });
}

void writeProfilesFile(const std::string& folder, const std::vector<std::string>& names) {
  inDataFolder(folder, [&] {
    SavedSettings settings;
    ProfileManager profiles(settings);
    for (const std::string& name : names) profiles.add(name);
    // Index 0 is the first name added, so the profiles have to be there before it is chosen.
    profiles.setCurrent(0);
    profiles.save();
    settings.saveSavedSettings();
  });
}

void readSettingsFile(const std::string& folder, const std::function<void(const SavedSettings&)>& look) {
  const std::string bytes = readTextFile(folder + "/VQ4Yorn.hst");
  // The record saves itself when it goes: elsewhere than over the file it reads.
  char tmpl[] = "/tmp/vq4settings.XXXXXX";
  // mkdtemp writes the folder's real name over the X's, so the template must be a writable array.
  const std::string elsewhere = mkdtemp(tmpl);
  inDataFolder(elsewhere, [&] {
    SavedSettings settings;
    settings.loadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The reference is good only during this call: the record is gone when the callback returns.
    look(settings);
  });
  std::error_code ec;
  std::filesystem::remove_all(elsewhere, ec);
}
