// What a player sees: a server and one client of a held game on loopback (no faults), the client's
// world drawn through the window's camera. Objects are made on the server as the waves make them
// and arrive on the client; effects are what the client's controller holds in its layers.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "engine/screen/Context.h"
#include "game/core/GameController.h"
#include "support/EffectBench.h"
#include "support/FakeClock.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"

class Enemy;

class ClientWorld {
 public:
  // The run-time library's generator starts from the seed, once the client has joined. A link
  // with faults, when given, carries the session.
  explicit ClientWorld(uint32_t seed = 11, const LossyLink::Faults& faults = {});

  // Made on the server: registered, built by `construct` (which issues the class's construct call),
  // post-replicated and put into the enemy layer; the server's copy. Run to let it arrive.
  template <class T>
  T* spawn(const std::function<void(T*)>& construct) {
    OnRole on(*session.server);
    auto* enemy = new T();
    session.server->registerObject(enemy, 0);
    construct(enemy);
    enemy->callNetPostReplicate();
    serverGc()->getLayer(GameController::ENEMY_LAYER)->add(enemy);
    return enemy;
  }
  // The same object on the client; null before it has arrived and after it has gone.
  template <class T>
  T* onClient(T* serverObject) {
    return dynamic_cast<T*>(client.lookupObject(static_cast<uint32_t>(serverObject->UID)));
  }
  KivBase* onClient(int32_t id) { return client.lookupObject(static_cast<uint32_t>(id)); }
  // A hit on the server that takes all its health, as a bullet of no player would deal it; the
  // server deletes it in its next tick.
  void kill(Enemy* serverEnemy);
  void run(double seconds);

  GameController* serverGc();
  GameController* clientGc();
  KivBase* clientLayer(GameController::Layer layer);
  KivBase* serverLayer(GameController::Layer layer);
  // The client's layer drawn alone over black.
  Picture drawClientLayer(GameController::Layer layer);
  // The client's layers drawn over black in the order given.
  Picture drawClientLayers(std::initializer_list<GameController::Layer> layers);

  FakeClock clock;
  TestEngine engine{kWindowedConfig};
  Session session;
  Client& client;
  Context scene;
};
