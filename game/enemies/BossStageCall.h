// The shape of a boss's stage call: the target and the stage number, where a stage from the wire
// that the boss does not have fails the read.
#pragma once

#include <cstdint>
#include <tuple>

#include "engine/core/RpcCall.h"

template <class Self, class Boss, auto Body>
class BossStageCall : public RpcCall<Self, 3, Boss, Body, int32_t> {
  using Base = RpcCall<Self, 3, Boss, Body, int32_t>;

 public:
  using Base::Base;

  void serialize(Packet& packet) override {
    Base::serialize(packet);
    if (!packet.isWriting && !packet.hasFailed() && !this->target->isStage(std::get<0>(this->args)))
      packet.markFailed();
  }
};
