/*
 * Joins a client to a server session, then lets tests act on the server and look at the client.
 * Calls that touch game objects first make the matching role current, and changes reach the client
 * only as the session runs.
 */
#include "support/ClientWorld.h"

#include <cstdlib>

#include "game/core/Enemy.h"
#include "game/enemies/TargetArea.h"
#include "platform/Sys.h"

ClientWorld::ClientWorld(uint32_t seed, const LossyLink::Faults& faults)
    : session(clock, engine, seed, faults, 4), client(session.addClient()) {
  // Being connected is not enough, since the layers hang off the client's controller; both must
  // hold within ten seconds.
  if (!session.runUntil([this] { return session.allConnected() && clientGc() != nullptr; }, 10.0))
    std::abort();
  // Seeded after the join, so numbers drawn while joining cannot shift the sequence a test sees.
  plat::sys::crtSrand(seed);
}

void ClientWorld::kill(Enemy* serverEnemy) {
  OnRole on(*session.server);
  serverEnemy->takeDamage(nullptr, 1 << 30, 0, serverEnemy->position, serverEnemy->firstTargetArea());
}

void ClientWorld::run(double seconds) {
  session.run(seconds);
}

GameController* ClientWorld::serverGc() {
  return controllerOf(*session.server);
}

GameController* ClientWorld::clientGc() {
  return controllerOf(client);
}

KivBase* ClientWorld::clientLayer(GameController::Layer layer) {
  GameController* gc = clientGc();
  return gc != nullptr ? gc->getLayer(layer) : nullptr;
}

KivBase* ClientWorld::serverLayer(GameController::Layer layer) {
  GameController* gc = serverGc();
  return gc != nullptr ? gc->getLayer(layer) : nullptr;
}

Picture ClientWorld::drawClientLayer(GameController::Layer layer) {
  return drawClientLayers({layer});
}

Picture ClientWorld::drawClientLayers(std::initializer_list<GameController::Layer> layers) {
  // The role is made current inside the callback, so it holds while the nodes render. Missing
  // layers are skipped, leaving opaque black.
  return drawWith(scene, 0xFF000000, [this, layers] {
    OnRole on(client);
    for (GameController::Layer layer : layers)
      if (KivBase* node = clientLayer(layer)) node->render();
  });
}
