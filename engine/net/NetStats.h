// One second of a connection's traffic: datagrams and bytes each way, resends, losses and the
// replication commands written. The connection keeps the records of the last seconds.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class NetStats : public KivBase {
 public:
  static constexpr int HEADER_BYTES = 28;  // IP and UDP headers of every datagram

  explicit NetStats(double startTime = 0.0);

  void clear();
  void add(const NetStats& other);
  // Counters wrap around at 32 bits rather than overflow in a long session.
  static void count(int32_t& counter, int32_t amount);

  int32_t packetsOut = 0;
  int32_t packetsIn = 0;
  int32_t bytesOut = 0;  // datagram bytes plus HEADER_BYTES per datagram
  int32_t bytesIn = 0;
  int32_t payloadOut = 0;  // datagram bytes alone
  int32_t payloadIn = 0;
  int32_t resendRequests = 0;
  int32_t resends = 0;
  int32_t packetsLost = 0;  // dropped by the loss simulation
  int32_t outOfOrder = 0;
  double start = 0.0;
  double end = 1.0;
  double duration = 1.0;
  // Row 0 counts the replication commands of outgoing messages by command number.
  int32_t commands[2][8] = {};
};
