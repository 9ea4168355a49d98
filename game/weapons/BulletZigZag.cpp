#include "game/weapons/BulletZigZag.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"

// Its registered parent is the bullet: the purple bolt's calls do not take it.
KIV_REGISTER_CLASS(BulletZigZag, Bullet, Hashed, &RuntimeClass::make<BulletZigZag>);

KIV_RPC_CLASS(RPC_BulletZigZag_construct, 3, BulletZigZag, &BulletPurpleBolt::local_construct, AsVector2,
              float, float);
KIV_REGISTER_RPC(RPC_BulletZigZag_construct);

BulletZigZag::BulletZigZag() : BulletPurpleBolt("bulletZigZag:0") {}

void BulletZigZag::construct(float x, float y, float z, float newHeading, float newSpeed) {
  RPC_BulletZigZag_construct(this, AsVector2{Vec3{x, y, z}}, finiteHeading(newHeading), newSpeed).issue();
}
