/*
 * Holds the one global session slot, null at program start.
 */
#include "engine/net/SessionManager.h"

SessionManager* currentSessionManager = nullptr;
