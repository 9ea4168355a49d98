#include "fuzz/FuzzEngine.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Logger.h"
#include "engine/core/RuntimeClassManager.h"
#include "platform/Fs.h"
#include "platform/Sys.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

void startFuzzEngine() {
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  // Time stands still unless the target moves it: what the code under test does with the clock
  // (timeouts, rate limits) must not depend on how fast this machine runs the inputs. The date and
  // the random source are fixed too, so that a run repeats on every machine.
  static FakeClock clock;
  plat::sys::setCrtTimeForTests(1767225600);  // 2026-01-01
  plat::sys::setSecureRandomSeedForTests(1);
  // libFuzzer leaves a crash signal that has a handler to it, and the log's flush on crash signals
  // takes them when the engine's log opens: they go back to what they were, so that libFuzzer
  // still reports every crash and keeps its input.
  constexpr const auto& crashSignals = plat::fs::TextWriter::CRASH_SIGNALS;
  struct sigaction before[std::size(crashSignals)];
  for (size_t i = 0; i < std::size(crashSignals); ++i) sigaction(crashSignals[i], nullptr, &before[i]);
  static TestEngine engine;  // removes its folder when the fuzzer exits
  for (size_t i = 0; i < std::size(crashSignals); ++i) sigaction(crashSignals[i], &before[i], nullptr);
  loadGameData();
  ErrorManager::setTestHook([](const std::string& message) { throw FatalError(message); });
  // The opening lines name the executable's path: written out now, so that where the log's buffer
  // next fills, and so which input takes the flush's path, is the same wherever the build lies.
  Logger::flushNow();
}

std::vector<std::vector<uint8_t>> fuzzFrames(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  while (at + 2 <= size) {
    size_t n = data[at] | (data[at + 1] << 8);
    at += 2;
    if (at + n > size) break;
    frames.emplace_back(data + at, data + at + n);
    at += n;
  }
  return frames;
}

void appendFrame(std::vector<uint8_t>& input, const std::vector<uint8_t>& frame) {
  input.push_back(static_cast<uint8_t>(frame.size()));
  input.push_back(static_cast<uint8_t>(frame.size() >> 8));
  input.insert(input.end(), frame.begin(), frame.end());
}

void startFuzzTarget(SeedWriter writer) {
  const char* folder = std::getenv("VQ4_FUZZ_SEEDS");
  if (folder == nullptr) {
    startFuzzEngine();
    return;
  }
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  writer(folder);
  std::exit(0);
}

void writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
