// Start-up from the first idle call to the first screen with the full data set: the whole of
// Global::init, and beside it what the resources cost when made without their progress frames
// (images decoded and uploaded, sounds decoded, streams opened). The rest is the engine's own
// start and the one paced frame per resource. A timing program, not a test: figures are printed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Global.h"
#include "app/ResourceList.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/Texture.h"
#include "platform/App.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class Make>
double timed(Make make) {
  double t = now();
  delete make();
  return now() - t;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("PLAT_MSGBOX", "log", 1);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  char tmpl[] = "/tmp/vq4startbench.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::filesystem::create_symlink(VQ4_DATA_ARCHIVE, dir + "/VQ4Yorn.dat");
  if (chdir(dir.c_str()) != 0) return 1;
  setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
  plat::Window::createMain("VQ4YornStartupBench", true);

  std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
  std::printf("run   init (s)  frames  period (ms)  textures (s)  sounds (s)  streams (s)  rest (s)\n");
  for (int run = 0; run < runs; ++run) {
    global = new Global();
    double t = now();
    global->init();
    double init = now() - t;
    int frames = kiv->frames;
    double period = kiv->timer.period;

    // The same resources again, without registration or progress frames.
    double textures =
        timed([] { return new Texture(kProgressBarTexture.file, kProgressBarTexture.flags, 0); });
    for (int i = 0; i < kTextureResourceCount; ++i)
      textures +=
          timed([i] { return new Texture(kTextureResources[i].file, kTextureResources[i].flags, 0); });
    double sounds = 0.0;
    for (int i = 0; i < kJingleResourceCount; ++i)
      sounds += timed([i] { return new Sound(kJingleResources[i].file, kJingleResources[i].flags, 2); });
    for (int i = 0; i < kSoundResourceCount; ++i)
      sounds += timed([i] {
        const SoundResource& r = kSoundResources[i];
        return new Sound(r.file, r.flags, r.maxPlaybacks);
      });
    double streams = 0.0;
    for (int i = 0; i < kMusicResourceCount; ++i)
      streams += timed([i] { return new SoundStream(kMusicResources[i].file, kMusicResources[i].flags); });
    std::printf("%3d  %9.3f  %6d  %11.2f  %12.3f  %10.3f  %11.3f  %8.3f\n", run, init, frames, period * 1000,
                textures, sounds, streams, init - textures - sounds - streams);
    delete global;
    global = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
