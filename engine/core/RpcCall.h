// The shape of a call class: a target, typed arguments with one wire form per argument type, and
// a body that is a member function of the target. Calls with the same argument types share one
// serialise routine. A received call whose target or object argument is missing or of the wrong
// class is a read failure.
#pragma once

#include <tuple>
#include <type_traits>

#include "engine/core/RPC.h"
#include "engine/net/Packet.h"

// A double that travels as the 16-bit float of the wire.
struct AsHalf {
  double value = 0.0;
};
// A double that travels as a 4-byte single.
struct AsFloat {
  double value = 0.0;
};

namespace rpcwire {

inline void wire(Packet& p, int32_t& v) {
  p.doInt(v);
}
inline void wire(Packet& p, uint32_t& v) {
  p.doUInt(v);
}
inline void wire(Packet& p, bool& v) {
  p.doBool(v);
}
inline void wire(Packet& p, float& v) {
  p.doFloat(v);
}
inline void wire(Packet& p, AsHalf& v) {
  p.doDoubleAsHalf(v.value);
}
inline void wire(Packet& p, AsFloat& v) {
  p.doDoubleAsFloat(v.value);
}

template <class T, std::enable_if_t<std::is_base_of_v<KivBase, T>, int> = 0>
void wire(Packet& p, T*& object) {
  p.doPointer2(object);
}

inline int32_t unwrap(int32_t v) {
  return v;
}
inline uint32_t unwrap(uint32_t v) {
  return v;
}
inline bool unwrap(bool v) {
  return v;
}
inline float unwrap(float v) {
  return v;
}
inline double unwrap(AsHalf v) {
  return v.value;
}
inline double unwrap(AsFloat v) {
  return v.value;
}
template <class T>
T* unwrap(T* v) {
  return v;
}

}  // namespace rpcwire

template <class Self, int CallFlags, class Target, auto Body, class... Args>
class RpcCall : public RPC {
 public:
  RpcCall() : RPC(CallFlags) {}
  explicit RpcCall(Target* target, Args... args) : RPC(CallFlags), target(target), args(args...) {}

  void serialize(Packet& packet) override {
    packet.doPointer2(target);
    if (!packet.isWriting && target == nullptr) packet.markFailed();
    std::apply([&packet](auto&... a) { (rpcwire::wire(packet, a), ...); }, args);
  }

  void execute() override {
    std::apply([this](auto&... a) { (target->*Body)(rpcwire::unwrap(a)...); }, args);
  }

  static RuntimeObject* make() { return new Self(); }

  Target* target = nullptr;
  std::tuple<Args...> args;
};

// Declares a call class: KIV_RPC_CLASS(RPC_KivBase_setState, 3, KivBase, &KivBase::local_setState, int32_t,
// AsHalf); and in the source file KIV_REGISTER_RPC(RPC_KivBase_setState).
#define KIV_RPC_CLASS(Name, Flags, Target, Body, ...)                                 \
  class Name : public RpcCall<Name, Flags, Target, Body __VA_OPT__(, ) __VA_ARGS__> { \
    KIV_DECLARE_CLASS()                                                               \
                                                                                      \
   public:                                                                            \
    using RpcCall::RpcCall;                                                           \
  }
#define KIV_REGISTER_RPC(Name) KIV_REGISTER_CLASS(Name, RPC, Hashed, &Name::make)
