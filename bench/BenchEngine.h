// The engine the benchmarks share, on a fake clock made before it.
#pragma once

#include "support/FakeClock.h"
#include "support/TestEngine.h"

struct BenchEngine {
  FakeClock clock;
  TestEngine engine;
};

extern BenchEngine* benchEngine;
