/*
 * Gives the rocket its one curve and ends it when that curve is flown. On the first tick the
 * server picks a target and queues the flight; on later ticks it watches for the navigator to run
 * out of commands. Since the target is read once, a ship that moves away afterwards is not
 * followed.
 */
#include "game/enemies/RocketGuided.h"

#include <cmath>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/enemies/EnemySupport.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(RocketGuided, Rocket, Hashed, &RuntimeClass::make<RocketGuided>);

KIV_RPC_CLASS(RPC_RocketGuided_construct, 3, RocketGuided, &RocketGuided::local_construct, float);
KIV_REGISTER_RPC(RPC_RocketGuided_construct);

using namespace enemysupport;

void RocketGuided::construct(float newSpeed) {
  RPC_RocketGuided_construct(this, newSpeed).issue();
}

void RocketGuided::local_construct(float newSpeed) {
  Rocket::local_construct();
  speed = newSpeed;
}

namespace {

// Only a player whose ship is in the game is worth a rocket; with none it flies at a point of the
// field, as a diving creature does.
Vec3 pickTarget() {
  std::vector<PlayerObject*> ships;
  RootObject* root = RootObject::current();
  KivBase* players = root != nullptr ? root->getPlayers() : nullptr;
  for (KivBase* c = players != nullptr ? players->firstChild() : nullptr; c != nullptr;
       c = c->nextSibling()) {
    auto* player = dynamic_cast<PlayerInfo*>(c);
    auto* ship = player != nullptr ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr;
    if (ship != nullptr && !player->outOfGame) ships.push_back(ship);
  }
  // Returning here also keeps the remainder below from dividing by zero.
  if (ships.empty()) return randomFieldPoint();
  return ships[static_cast<size_t>(plat::sys::crtRand()) % ships.size()]->position;
}

}  // namespace

void RocketGuided::tick(double time, double dt) {
  // Runs first, so that the navigator's position and heading are current when the curve starts
  // from them.
  Rocket::tick(time, dt);
  onServer([this] {
    Navigator* nav = getNavigator();
    if (bGuided) {
      Vec3 t = pickTarget();
      Vec3 p = nav->worldPosition;
      float h = nav->worldHeading;
      // A target at the rocket's own place leaves it flying on along its heading.
      Vec3 d = directionTowards(p, t, h);
      // The first tangent follows the present heading, so the rocket leaves without a kink. From
      // (0, 0) to a ship at (300, 0), d is (1, 0) and the curve ends at (400, 0).
      flyBezierAsSent(
          this, speed, false,
          {{p, Vec3{200.0f * std::cos(h), 200.0f * std::sin(h), 0.0f}}, {t + d * 100.0f, d * 200.0f}});
    } else if (nav->getCurrentCommand() == nullptr && !bDead) {
      // It explodes without local_onDeath being called here; the bDead test above keeps this from
      // happening twice.
      detonate();
      bDead = true;
    }
  });
  // Cleared after the branch, so the tick that queues the curve does not also check for its end.
  bGuided = false;
}

void RocketGuided::serialize(Packet& packet) {
  Enemy::serialize(packet);
  float s = speed;
  packet.doFloat(s);
  if (!packet.isWriting && !packet.hasFailed()) speed = s;
}
