// The benchmarks run inside one engine, headless, with sound on the null device that they advance.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/RuntimeClassManager.h"
#include "support/TestEngine.h"

int main(int argc, char** argv) {
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  TestEngine engine;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
