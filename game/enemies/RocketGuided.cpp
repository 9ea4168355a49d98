#include "game/enemies/RocketGuided.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/enemies/EnemySupport.h"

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

void RocketGuided::tick(double time, double dt) {
  Rocket::tick(time, dt);
  onServer([this] {
    Navigator* nav = getNavigator();
    if (bGuided) {
      RootObject* root = RootObject::current();
      PlayerInfo* player = root != nullptr ? root->findRandomPlayerInfo_local() : nullptr;
      auto* ship = player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
      Vec3 t = ship != nullptr ? ship->position : Vec3{};
      Vec3 p = nav->worldPosition;
      float h = nav->worldHeading;
      Vec3 d = directionTowards(p, t, h);
      flyBezier(this, speed, false,
                {{p, Vec3{200.0f * std::cos(h), 200.0f * std::sin(h), 0.0f}}, {t + d * 100.0f, d * 200.0f}});
    } else if (nav->getCurrentCommand() == nullptr && !bDead) {
      detonate();
      bDead = true;
    }
  });
  bGuided = false;
}

void RocketGuided::serialize(Packet& packet) {
  Enemy::serialize(packet);
  float s = speed;
  packet.doFloat(s);
  if (!packet.isWriting && !packet.hasFailed()) speed = s;
}
