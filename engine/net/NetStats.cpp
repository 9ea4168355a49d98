/*
 * Zeroes traffic counters and sums one record into another, each addition going through count so
 * that it wraps.
 */
#include "engine/net/NetStats.h"

NetStats::NetStats(double startTime) : start(startTime), end(startTime + 1.0) {}

void NetStats::clear() {
  packetsOut = packetsIn = bytesOut = bytesIn = payloadOut = payloadIn = 0;
  resendRequests = resends = packetsLost = outOfOrder = 0;
  for (auto& row : commands)
    for (int32_t& c : row) c = 0;
}

void NetStats::count(int32_t& counter, int32_t amount) {
  // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 plus 1 gives
  // -2147483648.
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(amount));
}

// Start, end and duration keep this record's values; only the counters are summed.
void NetStats::add(const NetStats& o) {
  count(packetsOut, o.packetsOut);
  count(packetsIn, o.packetsIn);
  count(bytesOut, o.bytesOut);
  count(bytesIn, o.bytesIn);
  count(payloadOut, o.payloadOut);
  count(payloadIn, o.payloadIn);
  count(resendRequests, o.resendRequests);
  count(resends, o.resends);
  count(packetsLost, o.packetsLost);
  count(outOfOrder, o.outOfOrder);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 8; ++c) count(commands[r][c], o.commands[r][c]);
}
