// A clock source for tests: time moves only when something sleeps or waits, or when the test
// advances it. The counter may run at a rate other than the millisecond count's.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class FakeClock : public plat::clock::Source {
 public:
  explicit FakeClock(double counterRate = 1.0) : rate(counterRate) { plat::clock::setSourceForTests(this); }
  ~FakeClock() override { plat::clock::setSourceForTests(nullptr); }

  int64_t counter() override { return static_cast<int64_t>(nanos * rate); }
  int64_t frequency() override { return 1000000000; }
  uint32_t ms() override { return static_cast<uint32_t>(nanos / 1000000); }
  void sleep(uint64_t micros) override {
    nanos += static_cast<double>(micros) * 1000.0;
    slept += static_cast<double>(micros) / 1000.0;
  }
  void advance(double seconds) { nanos += seconds * 1e9; }

  double nanos = 0.0;
  double rate;
  double slept = 0.0;  // ms
};
