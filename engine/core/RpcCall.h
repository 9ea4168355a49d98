// The shape of a call class: a target, typed arguments with one wire form per argument type, and
// a body that is a member function of the target. Calls with the same argument types share one
// serialise routine. A received call whose target or object argument is missing or of the wrong
// class is a read failure.
#pragma once

#include <string>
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
// 32 bits that travel as 4 raw bytes (node ids, seeds).
struct Raw32 {
  uint32_t value = 0;
};
// One raw byte.
struct Raw8 {
  uint8_t value = 0;
};
// A vector that travels as its x and y; z is 0 on both sides.
struct AsVector2 {
  plat::math::Vec3 value;
};
// A string with the longest length a reader takes.
template <int MaxLength>
struct Text {
  std::string value;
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
inline void wire(Packet& p, Raw32& v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v.value >> (8 * i));
  p.doBytes(b, 4);
  v.value = static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<uint32_t>(b[3]) << 24);
}
inline void wire(Packet& p, Raw8& v) {
  p.doBytes(&v.value, 1);
}
inline void wire(Packet& p, AsVector2& v) {
  p.doVector2(v.value);
}
template <int MaxLength>
void wire(Packet& p, Text<MaxLength>& v) {
  p.doCString(v.value, MaxLength);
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
inline uint32_t unwrap(Raw32 v) {
  return v.value;
}
inline uint8_t unwrap(Raw8 v) {
  return v.value;
}
inline const plat::math::Vec3& unwrap(const AsVector2& v) {
  return v.value;
}
template <int MaxLength>
const std::string& unwrap(const Text<MaxLength>& v) {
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
// The same with a check of what a received call names, defined beside the class:
// bool Name::isAcceptable(uint32_t sender) const { ... }
#define KIV_RPC_CLASS_CHECKED(Name, Flags, Target, Body, ...)                         \
  class Name : public RpcCall<Name, Flags, Target, Body __VA_OPT__(, ) __VA_ARGS__> { \
    KIV_DECLARE_CLASS()                                                               \
                                                                                      \
   public:                                                                            \
    using RpcCall::RpcCall;                                                           \
    bool isAcceptable(uint32_t sender) const override;                                \
  }
#define KIV_REGISTER_RPC(Name) KIV_REGISTER_CLASS(Name, RPC, Hashed, &Name::make)
