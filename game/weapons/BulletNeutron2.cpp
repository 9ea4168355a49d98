/*
 * Passes stronger values to BulletNeutron, which handles flight and hits.
 */
#include "game/weapons/BulletNeutron2.h"

KIV_REGISTER_CLASS(BulletNeutron2, BulletNeutron, Hashed, &RuntimeClass::make<BulletNeutron2>);

BulletNeutron2::BulletNeutron2() : BulletNeutron("bulletNeutron:1", 300, 544.0f, 5.0f) {}
