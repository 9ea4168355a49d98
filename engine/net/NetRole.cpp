#include "engine/net/NetRole.h"

NetRole* currentNetRole = nullptr;
