/*
 * Sets constructor values only; tick() passes them on to flySteadily().
 */
#include "game/weapons/BulletNeutron3.h"

KIV_REGISTER_CLASS(BulletNeutron3, BulletNeutron, Hashed, &RuntimeClass::make<BulletNeutron3>);

BulletNeutron3::BulletNeutron3() : BulletNeutron("bulletNeutron:2", 500, 576.0f, 8.0f) {}
