/*
 * Feeds a latency histogram known samples in seconds and compares the quantiles it reports with
 * the values put in. One test runs a table of sample mixes; the other splits samples over two
 * histograms, merges them and expects the same quantiles as from one histogram that got them all.
 */
#include "bench/masterload/LatencyHistogram.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LatencyHistogram, QuantilesComeWithinTheirBucketOfTheSamples) {
  const struct {
    const char* what;
    std::vector<std::pair<double, int>> samples;  // seconds, how many
    double q, expected;
  } cases[] = {
      {"one time", {{0.002, 100}}, 0.5, 0.002},
      {"the median of two times", {{0.001, 60}, {0.1, 40}}, 0.5, 0.001},
      {"the 99th percentile past the bulk", {{0.0001, 980}, {0.03, 20}}, 0.99, 0.03},
      {"the 99th percentile within the bulk", {{0.0001, 995}, {0.03, 5}}, 0.99, 0.0001},
      {"below a microsecond", {{1e-8, 10}}, 0.5, 1e-8},
      {"the largest", {{0.005, 10}, {2.0, 1}}, 1.0, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LatencyHistogram h;
    for (const auto& [seconds, n] : c.samples)
      for (int i = 0; i < n; ++i) h.add(seconds);
    EXPECT_NEAR(h.quantile(c.q), c.expected, c.expected * 0.05);
    // With the check above, the answer may lie from 0.1% below the sample to 5% above it.
    EXPECT_GE(h.quantile(c.q), c.expected * 0.999) << "never below the sample";
  }
}

TEST(LatencyHistogram, WorkersAddUpToOne) {
  LatencyHistogram a, b, all;
  for (int i = 1; i <= 100; ++i) {
    (i % 2 ? a : b).add(i * 0.001);
    all.add(i * 0.001);
  }
  a.merge(b);
  EXPECT_EQ(a.count(), 100u);
  // The largest sample, i = 100, went to b, so this holds only if merge carries the maximum over.
  EXPECT_EQ(a.max(), 0.1);
  for (double q : {0.1, 0.5, 0.9, 0.99}) EXPECT_EQ(a.quantile(q), all.quantile(q)) << q;
  EXPECT_NEAR(a.quantile(0.5), 0.05, 0.05 * 0.05);
  EXPECT_EQ(LatencyHistogram().quantile(0.5), 0.0);
}

}  // namespace
