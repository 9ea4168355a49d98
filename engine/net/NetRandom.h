// The random generator that every machine of a session runs in step: the reference MT19937.
// Code that runs on the server and on every client alike draws from the running role's generator,
// so every machine draws the same numbers in the same order.
#pragma once

#include <cstdint>

class NetRandom {
 public:
  NetRandom() = default;

  void seed(uint32_t value);
  // The reference 32-bit output; an unseeded generator seeds itself with 5489 first.
  uint32_t next();

  // Only inside a body that runs on both sides (anywhere else the machines would diverge).
  // 0..n-1, the draw taken modulo n as unsigned; 0 without a draw when n is 0.
  int getI(int n);
  // [0, x) for positive x, (x, 0] for negative x; 0 without a draw when x is 0.
  float getF(float x);

 private:
  static constexpr int N = 624;
  static constexpr int UNSEEDED = 625;

  uint32_t state[N] = {};
  int32_t index = UNSEEDED;
};
