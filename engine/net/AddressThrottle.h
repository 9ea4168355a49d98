// At most one event per address a period, for a bounded number of addresses at a time: what a
// flood from strangers may cost in log lines and answers, whatever source addresses it forges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

class AddressThrottle {
 public:
  AddressThrottle(double period, size_t capacity) : period(period), capacity(capacity) {}

  // Whether the address (its raw IP) may have its event at this time; when it may, its period
  // starts. While the bound of addresses is reached, a new one waits as if it had just had its turn.
  bool allow(uint32_t ip, double now);

 private:
  double period;
  size_t capacity;
  std::unordered_map<uint32_t, double> since;      // an address and the start of its period
  std::deque<std::pair<double, uint32_t>> starts;  // the same, oldest first
};
