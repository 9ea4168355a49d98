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
  // What a new address meets while the bound of addresses is reached: it waits as if it had just
  // had its turn (log lines: a flood costs no more of them), or the oldest address is forgotten to
  // make room (answers: a flood from many forged addresses must not silence an honest newcomer).
  enum class WhenFull { Wait, ForgetOldest };

  AddressThrottle(double period, size_t capacity, WhenFull whenFull = WhenFull::Wait)
      : period(period), capacity(capacity), whenFull(whenFull) {}

  // Whether the address (its raw IP, or IP and port: any key) may have its event at this time;
  // when it may, its period starts.
  bool allow(uint64_t address, double now);

 private:
  double period;
  size_t capacity;
  WhenFull whenFull;
  std::unordered_map<uint64_t, double> since;      // an address and the start of its period
  std::deque<std::pair<double, uint64_t>> starts;  // the same, oldest first
};
