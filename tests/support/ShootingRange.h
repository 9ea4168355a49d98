// A server world for the weapon and bullet tests: one player whose ship is in play, enemies with
// as many hit spheres as the test gives them, bullets launched as a weapon's shot body launches
// them, and frames of any length on the engine clock.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/weapons/BulletFast.h"
#include "game/weapons/Weapon.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

class ShootingRange {
 public:
  using Vec3 = plat::math::Vec3;
  struct Sphere {
    Vec3 offset;
    float radius;
  };

  ShootingRange() : player(world.join("Ann")) {
    run(2.5, ServerWorld::FRAME);  // the ship comes into play
  }

  PlayerObject* ship() const { return static_cast<PlayerObject*>(player->ship.get()); }
  Weapon* weapon() const { return ship()->getWeapon(); }
  KivBase* layer(GameController::Layer l) const { return world.gc->getLayer(l); }
  GameStatistics& wave() const { return world.gc->waveStats; }

  // An enemy standing at the point, with its spheres in the order given, linked into the
  // controller's list after every enemy made before it.
  Enemy* addEnemy(Vec3 at, std::initializer_list<Sphere> spheres, int32_t health = 1000) {
    OnRole on(world.server);
    SharedBody body(world.server);
    auto* enemy = new Enemy();
    world.server.registerObject(enemy, 0);
    enemy->local_construct();
    enemy->setHealth(health);
    enemy->setPosition(at.x, at.y, 0.0f);
    for (const Sphere& s : spheres) enemysupport::addHitSphere(enemy, s.offset, s.radius);
    // As a creature's own tick does: it stands where it stood, not where it was made.
    enemy->setPosition(at.x, at.y, 0.0f);
    enemy->callNetPostReplicate();
    layer(GameController::ENEMY_LAYER)->add(enemy);
    return enemy;
  }

  // A saucer of the variant hovering at the point.
  FlyingSaucer* addSaucer(Vec3 at, int32_t variant) {
    OnRole on(world.server);
    SharedBody body(world.server);
    auto* saucer = new FlyingSaucer();
    world.server.registerObject(saucer, 0);
    saucer->construct(variant);
    saucer->getNavigator()->jumpTo(at, 0.0f, 0.0f);
    saucer->setPosition(at.x, at.y, 0.0f);
    saucer->setPosition(at.x, at.y, 0.0f);
    saucer->callNetPostReplicate();
    layer(GameController::ENEMY_LAYER)->add(saucer);
    return saucer;
  }

  // A bullet of the class made, constructed for the player at the point and put into the players'
  // bullet layer, as a weapon's shot body does on every machine; here on the server alone.
  template <class B>
  B* launch(Vec3 at, float heading, float speed = 1000.0f) {
    return launchFor<B>(player, at, heading, speed);
  }
  // The same with another owner, or none: an enemy's ray.
  template <class B>
  B* launchFor(PlayerInfo* owner, Vec3 at, float heading, float speed = 1000.0f) {
    OnRole on(world.server);
    SharedBody body(world.server);
    auto* bullet = new B();
    world.server.registerObject(bullet, 0);
    if constexpr (std::is_base_of_v<BulletFast, B>)
      bullet->construct(owner, at, heading, speed);
    else
      bullet->construct(owner, at, heading);
    bullet->callNetPostReplicate();
    layer(GameController::PLAYER_SHOT_LAYER)->add(bullet);
    return bullet;
  }

  // One frame of the root on the server, `dt` long.
  void frame(double dt) {
    currentNetRole = &world.server;
    kiv->timer.period = dt;
    ++kiv->frames;
    world.fakeClock.advance(dt);
    kiv->timer.wait();
    world.root->tick(kiv->getTime(), kiv->getFrameTime());
  }
  void run(double seconds, double dt) {
    for (double t = 0.0; t < seconds - 1e-9; t += dt) frame(dt);
  }
  // The objects of the players' bullet layer.
  std::vector<KivBase*> shots() const {
    std::vector<KivBase*> out;
    for (KivBase* c = layer(GameController::PLAYER_SHOT_LAYER)->firstChild(); c != nullptr;
         c = c->nextSibling())
      out.push_back(c);
    return out;
  }
  // Every shot in flight gone, as the server removes them.
  void clearShots() {
    OnRole on(world.server);
    for (KivBase* c : shots()) world.server.destroyObject(c);
  }
  bool isLive(const KivBase* object) const {
    for (KivBase* c : shots())
      if (c == object) return true;
    return false;
  }

  ServerWorld world;
  PlayerInfo* player;
};
