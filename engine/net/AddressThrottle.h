// At most a few events per address a period, for a bounded number of addresses at a time: what a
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

  AddressThrottle(double period, size_t capacity, WhenFull whenFull = WhenFull::Wait, int perPeriod = 1)
      : period(period), capacity(capacity), whenFull(whenFull), perPeriod(perPeriod) {}

  // Whether the address (its raw IP, or IP and port: any key) may have an event at this time; when
  // it may, the event is counted, and its first starts the period.
  bool allow(uint64_t address, double now);
  // Whether allow would say yes at the time (now or a little later, with nothing else counted
  // before), counting nothing.
  bool wouldAllow(uint64_t address, double at) const;

 private:
  struct Period {
    double start;
    int used;
  };
  double period;
  size_t capacity;
  WhenFull whenFull;
  int perPeriod;
  std::unordered_map<uint64_t, Period> since;      // an address and its period
  std::deque<std::pair<double, uint64_t>> starts;  // the periods' starts, oldest first
};
