#include "game/core/NavCommandGoto.h"

#include <cmath>
#include <limits>

#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"

KIV_REGISTER_CLASS(NavCommandGoto, NavCommand, Hashed, &RuntimeClass::make<NavCommandGoto>);

KIV_RPC_CLASS(RPC_NavCommandGoto_construct, 3, NavCommandGoto, &NavCommandGoto::local_construct, float, bool);
KIV_REGISTER_RPC(RPC_NavCommandGoto_construct);

NavCommandGoto::NavCommandGoto() = default;

float NavCommandGoto::rateOver(float speed, float courseLength) {
  if (!(courseLength > 0.0f)) return std::numeric_limits<float>::infinity();
  return speed / courseLength;
}

void NavCommandGoto::tick(double time, double frameTime) {
  NavCommand::tick(time, frameTime);
  // An infinite rate (a course of length 0) times a frame of 0 would leave a progress that is not
  // a number, and a rate of 0 one that never grows: either would hold the enemy, and its wave,
  // for ever. Such a command is over at once.
  if (rate > 0.0f && std::isfinite(rate)) {
    alphaDone += rate * static_cast<float>(frameTime);
    if (alphaDone > 1.0f) alphaDone = 1.0f;
  } else {
    alphaDone = 1.0f;
  }
  parentWeight = parentWeightStart + (parentWeightEnd - parentWeightStart) * alphaDone;
}

void NavCommandGoto::serialize(Packet& packet) {
  NavCommand::serialize(packet);
  packet.doBool(bSpeedIsRate);
  packet.doFloat(speed);
  packet.doFloat(rate);
}

void NavCommandGoto::construct(float newSpeed, bool speedIsRate) {
  RPC_NavCommandGoto_construct(this, newSpeed, speedIsRate).issue();
}

void NavCommandGoto::local_construct(float newSpeed, bool speedIsRate) {
  speed = newSpeed;
  bSpeedIsRate = speedIsRate;
}
