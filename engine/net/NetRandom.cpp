/*
 * Serves draws from a block of 624 words that is rebuilt whole once it is used up. getI and getF
 * spend at most one word a call and first assert that the current role executes on both sides.
 */
#include "engine/net/NetRandom.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/net/NetRole.h"

namespace {

constexpr int M = 397;

constexpr const char* kBothSides = "global->netRole->bExecutesOnServer && global->netRole->bExecutesOnClient";

bool insideBothSides() {
  NetRole* role = currentNetRole;
  return role != nullptr && role->bExecutesOnServer && role->bExecutesOnClient;
}

}  // namespace

void NetRandom::seed(uint32_t value) {
  state[0] = value;
  for (int i = 1; i < N; ++i)
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
  index = N;
}

uint32_t NetRandom::next() {
  if (index >= N) {
    if (index == UNSEEDED) seed(5489u);
    // The block is renewed in place, so the order matters: from i = 227 on, (i + M) % N wraps
    // round to words this pass has already renewed.
    for (int i = 0; i < N; ++i) {
      uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % N] & 0x7FFFFFFFu);
      state[i] = state[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    index = 0;
  }
  uint32_t y = state[index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

int NetRandom::getI(int n) {
  KIV_ASSERT_AS(insideBothSides(), kBothSides);
  if (n == 0) return 0;
  return static_cast<int>(next() % static_cast<uint32_t>(n));
}

float NetRandom::getF(float x) {
  KIV_ASSERT_AS(insideBothSides(), kBothSides);
  if (x == 0.0f) return 0.0f;
  // The factor is 1 / (2^32 - 1), so the largest word gives x itself.
  double r = static_cast<double>(x) * next() * 2.3283064370807974e-10;
  // Reduced after the rounding to float, so a draw that rounds up to x itself becomes 0 as well.
  return std::fmod(static_cast<float>(r), x);
}
