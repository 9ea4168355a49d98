// Where the program's files are: its own read-only ones (the archive, the documentation) and the
// player's writable ones (settings, profiles, savegames, the log, crash files, screenshots). Run
// from the build tree, both are the folder the game is started in, as they always were; an
// installed game reads from its share folder and writes only into the user's XDG data folder.
#pragma once

#include <string>

namespace plat::places {

// Decides from the executable's path: it is installed when "<exe folder>/../share/vq4yorn/VQ4Yorn.dat"
// exists (the relative part as the install rules lay it out). The game's shell calls it once at
// start; programs that never call it (the services, the tests) keep the build tree's places. An
// empty path gives the build tree's places back.
void settleFor(const std::string& exePath);

bool installed();

// A read-only file that ships with the program: under the share folder when installed, else the
// name as given (relative to the working folder, where the build tree links the archive).
std::string sharedFile(const std::string& name);
// The folder that a relative page of the documentation is in, ending in "/": the share folder
// when installed, else the executable's own folder.
std::string documentFolder();

// The writable data folder, ending in "/": $U3_APP_DATA_PATH when set; else, installed,
// "$XDG_DATA_HOME/vq4yorn/" (an unset or relative XDG_DATA_HOME means "~/.local/share"); else "./".
std::string dataFolder();
// What the log and the screenshots are named relative to: "" (the working folder) in the build
// tree, the data folder when installed, so that an installed game writes nothing where it started.
std::string outputFolder();

// Makes the installed game's XDG data folder with its missing parents (private to the user, as
// the XDG base directory rules ask). True when there is nothing to make; false with *error set.
bool makeDataFolder(int* error);

}  // namespace plat::places
