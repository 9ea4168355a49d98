// The writable data folder: $U3_APP_DATA_PATH followed by "/", or "./" when it is not set; an
// installed game's is the user's XDG data folder instead of "./" (plat::places decides).
#pragma once

#include <string>

std::string getDataPath();
