// The mixer's cost: one second of sound at 44100 Hz with 32 effects playing at once (resampled
// from their own rates, with volumes and pans of their own) and the music stream decoding beside
// them. The counter "cpuPerSecond" is the processor time of every thread of the process per second
// of sound: the share of real time that mixing takes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "platform/Audio.h"

namespace {

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_MixOneSecondOf32ChannelsAndMusic(benchmark::State& state) {
  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
  const char* effects[] = {"sfx/(ufoEngine).ogg", "sfx/(lightningMiss).ogg", "sfx/(plasmaMiss).ogg",
                           "sfx/(redBeam).ogg"};
  std::vector<Sound*> sounds;
  for (const char* file : effects)
    sounds.push_back(new Sound(file, plat::audio::kSampleOverPos | plat::audio::kSampleLoop, 8));
  for (int i = 0; i < 32; ++i) {
    SoundChannel channel(sounds[i % 4]);
    channel.setFrequency(0.75 + 0.02 * i, false);
    channel.setVolume(0.5 + 0.015 * i);
    channel.setPan(-1.0 + i / 16.0);
    channel.play();
  }
  SoundStream music("sfx/music/VQ4ChristmasTheme.ogg", plat::audio::kSampleLoop);
  kiv->pKivAudio->playMusic(&music);
  plat::audio::test::advance(4410);

  double cpu = processSeconds();
  for (auto _ : state) {
    std::vector<float> mix = plat::audio::test::advance(44100);
    benchmark::DoNotOptimize(mix.data());
  }
  cpu = processSeconds() - cpu;
  state.counters["cpuPerSecond"] = cpu / static_cast<double>(state.iterations());

  kiv->pKivAudio->stopMusic();
  for (Sound* s : sounds) delete s;
}
BENCHMARK(BM_MixOneSecondOf32ChannelsAndMusic)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
