#include "support/TestShooter.h"

#include <limits>

#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/enemies/Egg.h"
#include "game/weapons/BulletTaperGreen.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/BulletTaperZelm.h"
#include "game/weapons/BulletZigZag.h"

KIV_REGISTER_CLASS(TestShooter, Enemy, Hashed, &RuntimeClass::make<TestShooter>);

KIV_RPC_CLASS_CHECKED(RPC_TestShooter_construct, 3, TestShooter, &TestShooter::local_construct, int32_t,
                      float, float, float);
KIV_REGISTER_RPC(RPC_TestShooter_construct);

bool RPC_TestShooter_construct::isAcceptable(uint32_t) const {
  int32_t shot = std::get<0>(args);
  return shot >= 0 && shot < TestShooter::SHOTS;
}

TestShooter* TestShooter::spawn(NetRole& server, Shot shot, float heading, float speed, float spread) {
  NetRole* saved = currentNetRole;
  currentNetRole = &server;
  auto* shooter = new TestShooter();
  server.registerObject(shooter, 0);
  shooter->construct(shot, heading, speed, spread);
  shooter->callNetPostReplicate();
  GameController::current()->getLayer(GameController::ENEMY_LAYER)->add(shooter);
  currentNetRole = saved;
  return shooter;
}

void TestShooter::fireAt(NetRole& server, const Vec3& at, int32_t kind) {
  NetRole* saved = currentNetRole;
  currentNetRole = &server;
  attack(at, kind);
  currentNetRole = saved;
}

void TestShooter::construct(int32_t newShot, float newHeading, float newSpeed, float newSpread) {
  RPC_TestShooter_construct(this, newShot, newHeading, newSpeed, newSpread).issue();
}

void TestShooter::local_construct(int32_t newShot, float newHeading, float newSpeed, float newSpread) {
  Enemy::local_construct();
  shot = newShot;
  aim = newHeading;
  speed = newSpeed;
  spread = newSpread;
}

void TestShooter::local_attack(const Vec3& at, int32_t kind) {
  float h = kind == 1 ? std::numeric_limits<float>::quiet_NaN() : aim;
  auto taper = [&](auto* beam) { beam->construct(this, at.x, at.y, at.z, h, spread, speed); };
  switch (shot) {
    case EGG:
      Egg::lay(at, h, speed, true, false);
      break;
    case PURPLE_BOLT:
      Bullet::fireAtShips<BulletPurpleBolt>([&](auto* b) { b->construct(at.x, at.y, at.z, h, speed); });
      break;
    case ZIGZAG:
      Bullet::fireAtShips<BulletZigZag>([&](auto* b) { b->construct(at.x, at.y, at.z, h, speed); });
      break;
    case TAPER_GREEN:
      Bullet::fireAtShips<BulletTaperGreen>(taper);
      break;
    case TAPER_RED:
      Bullet::fireAtShips<BulletTaperRed>(taper);
      break;
    case TAPER_ZELM:
      Bullet::fireAtShips<BulletTaperZelm>(taper);
      break;
    default:
      break;
  }
}
