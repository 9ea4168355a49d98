#include "support/TestEnemy.h"

#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(TestEnemy, GameObject, Hashed, &RuntimeClass::make<TestEnemy>);

KIV_RPC_CLASS(RPC_TestEnemy_construct, 3, TestEnemy, &TestEnemy::local_construct, AsVector2, float);
KIV_REGISTER_RPC(RPC_TestEnemy_construct);

TestEnemy* TestEnemy::spawn(NetRole& server, float x, float y, float radius) {
  NetRole* saved = currentNetRole;
  currentNetRole = &server;
  auto* enemy = new TestEnemy();
  server.registerObject(enemy, 0);
  enemy->construct({x, y, 0.0f}, radius);
  enemy->callNetPostReplicate();
  GameController::current()->getLayer(GameController::ENEMY_LAYER)->add(enemy);
  currentNetRole = saved;
  return enemy;
}

void TestEnemy::construct(const Vec3& at, float radius) {
  RPC_TestEnemy_construct(this, AsVector2{at}, radius).issue();
}

void TestEnemy::local_construct(const Vec3& at, float radius) {
  auto* area = new TargetArea();
  currentNetRole->registerObject(area, 0);
  area->construct(this, {0.0f, 0.0f, 0.0f}, radius);
  area->callNetPostReplicate();
  targetAreas.addLast(area);
  setPosition(at.x, at.y, 0.0f);
}

void TestEnemy::netPostReplicate() {
  if (GameController* gc = GameController::current()) linkTargetAreas(&gc->enemyAreaList);
}

int TestEnemy::takeDamage(GameObject*, int amount, uint32_t damageKinds, const Vec3& at, TargetArea*) {
  ++hits;
  lastAmount = amount;
  lastKinds = damageKinds;
  lastAt = at;
  return amount;
}
