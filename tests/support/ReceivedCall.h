// A remote call as a machine receives it: made by its class record, read from the bytes that the
// test writes (the target first), and checked as the receiving role checks it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/RPC.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/net/Packet.h"

// The call read and checked; null when it would not run. Its body runs with executeLocally.
inline std::unique_ptr<RPC> receivedCall(const std::string& callName,
                                         const std::function<void(Packet&)>& write, uint32_t sender = 0) {
  const RuntimeClass* record = RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(callName));
  if (record == nullptr) return nullptr;
  std::unique_ptr<RPC> call(dynamic_cast<RPC*>(record->createInstance()));
  Packet out(512);
  write(out);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  call->serialize(*in);
  if (in->hasFailed() || !call->isAcceptable(sender)) return nullptr;
  return call;
}

inline bool received(const std::string& callName, const std::function<void(Packet&)>& write,
                     uint32_t sender = 0) {
  return receivedCall(callName, write, sender) != nullptr;
}
