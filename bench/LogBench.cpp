// The cost of one log line of the kind a flood of strangers makes (a refusal naming an address),
// formatted and written to the game's log: most lines of a flood come within a flush of the one
// before.
#include <benchmark/benchmark.h>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"

namespace {

void BM_LogLine(benchmark::State& state) {
  for (auto _ : state) KIV_LOG("Sending FULL to %s", "192.168.1.77:23006");
}
BENCHMARK(BM_LogLine);

}  // namespace
