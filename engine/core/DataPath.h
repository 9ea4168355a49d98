// The writable data folder: $U3_APP_DATA_PATH followed by "/", or "./" when it is not set.
#pragma once

#include <string>

std::string getDataPath();
