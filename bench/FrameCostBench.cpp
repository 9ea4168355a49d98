// The processor's cost of whole frames on the real clock in a real window, as a player's machine
// pays it: the game's own frame loop (input, tick, draw, present, the paced wait) for a few
// screens, beside a bare loop that only clears and swaps an OpenGL window at the same pacing, and
// beside a floor for each screen: the same loop drawing as many pixels as that screen drew (its
// present included), as full-window quads of one texture, blended, one draw each, in OpenGL's own
// defaults otherwise (linear filtering, the texture modulated by white).
// Meant for an X server without a GPU (Xvfb with Mesa's software renderer): there the driver draws
// every pixel on the processor, so its threads count. Each case runs in a process of its own and
// measures itself: the processor time of all its threads per second of play, after a warm-up.
// The game's cases also count their calls into OpenGL (bench/GlCallCount, preloaded into them): a
// figure per frame that the machine's load leaves as it is.
//   vq4_frame_bench [seconds [rounds]]         every case, one line each, with both ratios
//   vq4_frame_bench --case NAME SECS [PIXELS]  one case (what the first form runs); the floor
//                                              draws PIXELS a frame
// A timing program, not a test: figures are printed, never asserted.
#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CkivDX8frameworkApp.h"
#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/net/Client.h"
#include "engine/screen/ContextManager.h"
#include "game/core/GameController.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextOverlay.h"
#include "game/frontend/ContextProfileName.h"
#include "game/session/ContextNetManager.h"
#include "platform/App.h"

namespace {

constexpr double kWarmUp = 2.0;
constexpr double kBarePeriod = 0.01;  // the game's default cap of 100 frames a second

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds of every thread of this process.
// The GL calls of this process so far, when the counting library is loaded; 0 without it.
uint64_t glCalls() {
  static auto* count = reinterpret_cast<uint64_t (*)()>(dlsym(RTLD_DEFAULT, "vq4GlCalls"));
  return count != nullptr ? count() : 0;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Measures from the end of the warm-up to its end; prints one line for the parent: processor
// cores, frames a second, then what the frame holds (the game's only).
struct Meter {
  explicit Meter(double seconds) : seconds(seconds) {}

  // Called once per frame; false once the measurement is over.
  bool frame(const std::string& inside = "") {
    double t = now();
    if (warmEnd == 0.0) warmEnd = t + kWarmUp;
    if (t < warmEnd) return true;
    if (start == 0.0) {
      start = t;
      startCpu = cpuSeconds();
      return true;
    }
    ++frames;
    if (t - start < seconds) return true;
    std::printf("%.3f %.1f %s\n", (cpuSeconds() - startCpu) / (t - start), frames / (t - start),
                inside.c_str());
    std::fflush(stdout);
    return false;
  }

  double seconds, warmEnd = 0.0, start = 0.0, startCpu = 0.0;
  int frames = 0;
};

// The references: an OpenGL window of the desktop's size that is cleared, drawn into `pixels` a
// frame and swapped, nothing else; the bare loop draws nothing.
int runReferenceLoop(double seconds, double pixels) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_DisplayMode desktop;
  SDL_GetDesktopDisplayMode(0, &desktop);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("reference loop", 0, 0, desktop.w, desktop.h,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) return 1;
  SDL_GL_SetSwapInterval(0);
  const int w = desktop.w, h = desktop.h;

  // A translucent pattern, one texel a pixel.
  constexpr int kSide = 256;
  std::vector<uint32_t> texels(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i)
    texels[i] =
        (0x80u + static_cast<uint32_t>((i * 7) & 0x7F)) << 24 | static_cast<uint32_t>(i * 2654435761u >> 8);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               texels.data());
  // The magnification default; the minification default needs mipmaps, which the texture lacks.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Whole windows, then a band of the window's width for the rest.
  const double screen = static_cast<double>(w) * h;
  const int whole = static_cast<int>(pixels / screen);
  const float band = static_cast<float>((pixels - whole * screen) / w);
  auto quad = [](float bottom, float right) {
    const float u = right / kSide, v = bottom / kSide;
    const GLfloat xy[] = {0, 0, right, 0, 0, bottom, right, bottom};
    const GLfloat uv[] = {0, 0, u, 0, 0, v, u, v};
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  };
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  Meter meter(seconds);
  double last = now();
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < whole; ++i) quad(static_cast<float>(h), static_cast<float>(w));
    if (band > 0.0f) quad(band, static_cast<float>(w));
    SDL_GL_SwapWindow(window);
    if (!meter.frame()) break;
    double wait = last + kBarePeriod - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    last = now();
  }
  glDeleteTextures(1, &texture);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// The game as it starts, with the case's screen pushed once the graphics self-test is done.
class BenchApp : public CkivDX8frameworkApp {
 public:
  BenchApp(std::string name, double seconds) : name_(std::move(name)), meter_(seconds) {}

  // A case measures frames, not the start-up's checks of the command line and the data folder.
  bool InitInstance() override {
    plat::Window::createMain(kTitle, true);
    return true;
  }

  bool OnIdle(long count) override {
    bool more = CkivDX8frameworkApp::OnIdle(count);
    ContextManager* screens = global->pContextManager;
    if (!pushed_) {
      Context* top = screens->top();
      if (dynamic_cast<ContextAutoConfigure*>(top) != nullptr) return more;
      // The logo and the intro are skipped, as a player skips them, down to the main menu.
      if (top != global->pMainMenu) {
        // The first run's name entry closes only with a new profile, as Enter gives it.
        if (dynamic_cast<ContextProfileName*>(top) != nullptr) ProfileManager::running->add("Bench");
        top->bFinished = true;
        return more;
      }
      if (name_ != "menu") screens->push(makeScreen());
      pushed_ = true;
    }
    // The story before the first wave is skipped as Escape skips it, so the wave case measures a
    // wave; the meter starts once the first wave's ships show.
    if (name_ == "wave") {
      Client* client = session_ != nullptr ? session_->client : nullptr;
      auto* root = client != nullptr ? dynamic_cast<RootObject*>(client->root) : nullptr;
      ContextOverlay* story = root != nullptr ? root->getOverlay() : nullptr;
      if (story != nullptr) story->bSkipRequested = true;
      GameController* game = root != nullptr ? root->getGameController() : nullptr;
      if (game != nullptr && game->state == GameController::WAVE_RUNNING) waveStarted_ = true;
      if (!waveStarted_) return more;
    }
    if (meter_.start > 0.0) {
      // The main thread's share of each phase; the driver's threads draw while it presents.
      ticked_ += kiv->timeTicked - kiv->timeFrameStart;
      drawn_ += kiv->timeRendered - kiv->timeTicked;
      presented_ += kiv->timePresented - kiv->timeBeforePresent;
      waited_ += kiv->timeWaited - kiv->timePresented;
      ++frames_;
      if (frames_ == 1) {
        statsAtStart_ = kiv->pKivGraphics->dxDevice->stats();
        glCallsAtStart_ = glCalls();
      }
    }
    if (!meter_.frame(inside())) {
      if (plat::Window* w = plat::mainWindow()) w->postClose();
    }
    return more;
  }

 private:
  Context* makeScreen() {
    if (name_ == "wave") return session_ = new ContextNetManager(ContextNetManager::MODE_LOCAL, false);
    return new Context();  // black, nothing drawn
  }

  std::string inside() const {
    if (frames_ < 2) return "";
    const auto& stats = kiv->pKivGraphics->dxDevice->stats();
    const double n = frames_ - 1, ms = 1000.0 / frames_;
    char line[200];
    std::snprintf(line, sizeof line, "%9.0f %6.2f %6.2f %6.2f %6.2f %7.0f %7.0f %8.0f %8.0f",
                  static_cast<double>(stats.fragments - statsAtStart_.fragments) / n, ticked_ * ms,
                  drawn_ * ms, presented_ * ms, waited_ * ms,
                  static_cast<double>(stats.draws - statsAtStart_.draws) / n,
                  static_cast<double>(stats.batches - statsAtStart_.batches) / n,
                  static_cast<double>(stats.vertices - statsAtStart_.vertices) / n,
                  static_cast<double>(glCalls() - glCallsAtStart_) / n);
    return line;
  }

  std::string name_;
  Meter meter_;
  bool pushed_ = false;
  bool waveStarted_ = false;
  ContextNetManager* session_ = nullptr;  // the wave's, owned by the screen stack
  double ticked_ = 0.0, drawn_ = 0.0, presented_ = 0.0, waited_ = 0.0;
  int frames_ = 0;
  plat::gfx::Device::Stats statsAtStart_;
  uint64_t glCallsAtStart_ = 0;
};

int runGame(const std::string& name, double seconds, char* argv0) {
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_BROWSER", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);  // the frame's cost, not the mixer's
  char tmpl[] = "/tmp/vq4framebench.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::filesystem::create_symlink(VQ4_DATA_ARCHIVE, dir + "/VQ4Yorn.dat");
  if (chdir(dir.c_str()) != 0) return 1;
  setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
  BenchApp app(name, seconds);
  char* args[] = {argv0, nullptr};
  int rc = plat::runApp(app, 1, args);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}

// Runs one case in a child process and reads its "cores fps" line.
bool runCase(const char* self, const char* name, double seconds, double pixels, double* cores, double* fps,
             std::string* inside) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    std::string secs = std::to_string(seconds), px = std::to_string(pixels);
    if (std::strcmp(name, "bare") != 0 && std::strcmp(name, "floor") != 0)
      setenv("LD_PRELOAD", VQ4_GL_COUNT, 1);
    execl(self, self, "--case", name, secs.c_str(), px.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The figures are the child's last line: the game may print before it.
  size_t line = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  std::string last = line == std::string::npos ? out : out.substr(line + 1);
  int used = 0;
  if (std::sscanf(last.c_str(), "%lf %lf %n", cores, fps, &used) < 2) return false;
  *inside = last.substr(static_cast<size_t>(used));
  while (!inside->empty() && inside->back() == '\n') inside->pop_back();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--case") == 0) {
    std::string name = argv[2];
    double seconds = std::atof(argv[3]);
    if (name == "bare") return runReferenceLoop(seconds, 0.0);
    if (name == "floor") return runReferenceLoop(seconds, argc > 4 ? std::atof(argv[4]) : 0.0);
    return runGame(name, seconds, argv[0]);
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(0, &desktop);
  SDL_Quit();
  std::printf(
      "%u hardware threads; an X screen of %dx%d; %.0f s per case after %.0f s of warm-up; the median "
      "of %d rounds\n",
      std::thread::hardware_concurrency(), desktop.w, desktop.h, seconds, kWarmUp, rounds);
  struct Case {
    const char* name;
    const char* title;
    std::vector<double> cores, fps, floorCores;
    std::vector<std::string> inside;
  };
  std::vector<Case> cases = {{"bare", "bare SDL2 + OpenGL loop", {}, {}, {}, {}},
                             {"empty", "game: empty screen", {}, {}, {}, {}},
                             {"menu", "game: main menu (stars, snow, logo)", {}, {}, {}, {}},
                             {"wave", "game: solo wave with the HUD", {}, {}, {}, {}}};
  // Rounds interleave the cases, so a change in the machine's load reaches all of them alike; each
  // screen's floor runs right after it with the pixels it drew.
  for (int round = 0; round < rounds; ++round)
    for (Case& c : cases) {
      double cores = 0.0, fps = 0.0;
      std::string inside;
      if (!runCase(argv[0], c.name, seconds, 0.0, &cores, &fps, &inside)) continue;
      double floorCores = 0.0;
      if (c.name != std::string("bare")) {
        double floorFps = 0.0;
        std::string ignored;
        const double pixels = std::atof(inside.c_str());
        if (!runCase(argv[0], "floor", seconds, pixels, &floorCores, &floorFps, &ignored)) continue;
      }
      // As they come: a start-up on a loaded machine takes long, and a cut-short run keeps these.
      std::printf("  round %d: %-35s %6.3f %6.1f %6.3f   %s\n", round + 1, c.title, cores, fps, floorCores,
                  inside.c_str());
      std::fflush(stdout);
      c.cores.push_back(cores);
      c.fps.push_back(fps);
      c.floorCores.push_back(floorCores);
      c.inside.push_back(inside);
    }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::printf("%-35s %6s %6s %6s %6s %6s   %s\n", "case", "cores", "fps", "/bare", "floor", "/floor",
              "per frame: pixels; main thread (ms): tick draw present wait; draws batches vertices gl-calls");
  const double bare = median(cases[0].cores);
  for (const Case& c : cases) {
    if (c.cores.empty()) {
      std::printf("%-35s failed\n", c.title);
      continue;
    }
    const double cores = median(c.cores), floorCores = median(c.floorCores);
    size_t at = 0;  // the round that gave the median, for its breakdown
    for (size_t i = 0; i < c.cores.size(); ++i)
      if (c.cores[i] == cores) at = i;
    std::printf("%-35s %6.3f %6.1f %6.2f %6.3f %6.2f   %s\n", c.title, cores, median(c.fps),
                bare > 0 ? cores / bare : 0.0, floorCores, floorCores > 0 ? cores / floorCores : 0.0,
                c.inside[at].c_str());
  }
  return 0;
}
