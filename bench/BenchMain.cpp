// The benchmarks run on one headless engine whose clock is a fake one, made first: the simulated
// sessions step it, and sound goes to the null device that the mixer benchmark advances.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BenchEngine.h"
#include "engine/core/RuntimeClassManager.h"

BenchEngine* benchEngine = nullptr;

int main(int argc, char** argv) {
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  BenchEngine engine;
  benchEngine = &engine;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
