/*
 * Holds the shared pointer, which stays null until something sets it.
 */
#include "game/core/GameGlobal.h"

GameGlobal* GameGlobal::running = nullptr;

GameGlobal::~GameGlobal() = default;
