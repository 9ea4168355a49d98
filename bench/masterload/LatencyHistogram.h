// Reply times in buckets 5% wide from a microsecond up, so that the workers of a load run can add
// theirs together and the quantiles come out within 5%.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

class LatencyHistogram {
 public:
  static constexpr int BUCKETS = 480;  // up to some 1.5e4 s

  void add(double seconds) {
    int b = 0;
    if (seconds > kFirst) b = static_cast<int>(std::ceil(std::log(seconds / kFirst) / std::log(kStep)));
    ++buckets[std::clamp(b, 0, BUCKETS - 1)];
    largest = std::max(largest, seconds);
    ++total;
  }

  void merge(const LatencyHistogram& other) {
    for (int i = 0; i < BUCKETS; ++i) buckets[i] += other.buckets[i];
    largest = std::max(largest, other.largest);
    total += other.total;
  }

  uint64_t count() const { return total; }
  double max() const { return largest; }

  // The upper edge of the bucket that holds the q-quantile (0 < q <= 1); 0 without samples.
  double quantile(double q) const {
    if (total == 0) return 0.0;
    uint64_t rank = static_cast<uint64_t>(std::ceil(q * static_cast<double>(total)));
    uint64_t seen = 0;
    for (int i = 0; i < BUCKETS; ++i) {
      seen += buckets[i];
      if (seen >= std::max<uint64_t>(rank, 1)) return std::min(largest, kFirst * std::pow(kStep, i));
    }
    return largest;
  }

 private:
  static constexpr double kFirst = 1e-6;
  static constexpr double kStep = 1.05;

  uint64_t buckets[BUCKETS] = {};
  uint64_t total = 0;
  double largest = 0.0;
};
