/*
 * Runs the engine between construction and shutdown. The constructor reads its settings before it
 * creates a service, then builds the logger ahead of the others so that their start can be logged.
 * From then on runFrame polls input, ticks, draws, presents and waits, taking clock stamps between
 * the stages; the statistics and overlays are computed from those stamps. Losing focus clears
 * bActive, and runFrame then does no more than test for the window and device until onFocusGained
 * sets it again.
 */
#include "engine/core/Kiv.h"

#include <cstdio>

#include "engine/audio/KivAudio.h"
#include "engine/core/Config.h"
#include "engine/core/Console.h"
#include "engine/core/DataPath.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/TimeKeeper.h"
#include "engine/graphics/FontGDI.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/Context.h"
#include "platform/App.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Places.h"
#include "platform/Sys.h"

#ifndef VQ4_DEBUG_ACCESS_CODE
#define VQ4_DEBUG_ACCESS_CODE 40962
#endif

KIV_REGISTER_CLASS(Kiv, Kiv, Plain, nullptr);

Kiv* kiv = nullptr;

namespace {

struct OsRow {
  uint32_t major, minor;
  int platformId;  // -1: any
  const char* name;
};

// Version 4.0 appears twice and only the platform id separates the two: 1 gives Windows95, 2 gives
// WindowsNT40. A version without a row leaves osName at "unknown". KivTimer::wait compares osName
// with "Windows95", so that spelling must stay.
constexpr OsRow kOsNames[] = {
    {4, 0, 1, "Windows95"},      {4, 10, -1, "Windows98"}, {4, 90, -1, "WindowsMe"},
    {3, 51, -1, "WindowsNT351"}, {4, 0, 2, "WindowsNT40"}, {5, 0, -1, "Windows2000"},
    {5, 1, -1, "WindowsXP"},
};

// Takes the pointer by reference so that it is null once the service is gone, which later null
// checks such as the one in saveSettings depend on.
template <class T>
void deleteService(T*& service) {
  delete service;
  service = nullptr;
}

}  // namespace

int Kiv::debugAccessCode() {
  return VQ4_DEBUG_ACCESS_CODE;
}

// Formats twice: once to measure, once to write. The measuring pass works on a copy because
// vsnprintf uses up its va_list. "%d..." with 7 measures 4, gets a buffer of 5 for the terminator,
// and is cut back to 4. A format error or an empty result gives an empty string.
std::string Kiv::vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, args);
  s.resize(static_cast<size_t>(n));
  return s;
}

std::string Kiv::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

Kiv::Kiv() {
  // Set before any service exists, because code run during construction reaches the engine through
  // this global: KivTimer::init reads the clock from it and each new KivBase joins its object
  // list.
  kiv = this;

  const std::string section = classRecord.name;
  Config::readText(section, "warning",
                   "Do NOT modify this file unless you are explicitly instructed to do so!");
  debugLevel = Config::readInt(section, "debugLevel", 0);
  int code = Config::readInt(section, "debugCode", 1);
  // Unless the code matches, the configured debug level is dropped, which also keeps the overlays
  // off and the speed keys without effect.
  bNotDebug = code != debugAccessCode();
  if (bNotDebug) debugLevel = 0;
  // Despite its name this is a period in seconds: 0.015 allows about 67 frames a second. KivTimer
  // clamps it to between 0.0025 and 0.1.
  double frameRate = Config::readReal(section, "frameRate", 0.015);
  maxFrameDuration = Config::readReal(section, "maxFrameDuration", 0.5);
  defaultLanguage = Config::readInt(section, "defaultLanguage", -1);

  pLogger = new Logger();
  pLogger->log("Kiv engine, the frame, object and device layer of VQ4Yorn");
  pLogger->log("Version: KivDX8 build %s", __TIMESTAMP__);
  dumpSystemInfo();

  pErrorManager = new ErrorManager();
  pTimeKeeper = new TimeKeeper();
  pFileManager = new FileManager();
  pResourceManager = new ResourceManager();
  new KivGraphics();
  pKivInput = new KivInput();
  pKivAudio = new KivAudio();
  pFontGDI = new FontGDI();
  pConsole = new Console();

  // Needs pTimeKeeper, whose time becomes both of the timer's stamps; getFrameTime therefore
  // returns 0 until the first wait.
  timer.init(frameRate);
  for (int32_t& f : fpsHistory) f = 0;
  KIV_LOG("Started.");
}

Kiv::~Kiv() {
  const char* fn = "Kiv::~Kiv";
  Logger::logFrom(fn, "Initiating shutdown...");
  // No request outlives the program: those given up while running are cancelled and awaited here.
  HTTPfile::joinAbandoned();
  // Must precede the deletions: the graphics settings are saved through pKivGraphics, which is
  // null afterwards.
  saveSettings();
  // Without a frame the minimum would still be its starting value of 1000 seconds.
  if (frames > 0)
    Logger::logFrom(fn, "Rendered %d frames, min=%.1lfms, max=%.1lfms, avg=%.1lfms.", frames,
                    minFrameWork * 1000.0, maxFrameWork * 1000.0, getAverageFrameTime());
  // Services go in reverse order of creation; every step is logged, whether its service exists or not.
  auto countdown = [fn](int step) { Logger::logFrom(fn, "%d...", step); };
  deleteService(pConsole);
  countdown(1);
  deleteService(pFontGDI);
  countdown(2);
  deleteService(pKivAudio);
  countdown(3);
  deleteService(pKivInput);
  countdown(4);
  deleteService(pKivGraphics);
  countdown(5);
  deleteService(pResourceManager);
  countdown(6);
  deleteService(pFileManager);
  countdown(7);
  deleteService(pTimeKeeper);
  countdown(8);
  deleteService(pErrorManager);
  countdown(9);
  // A KivBase leaves this list in its destructor, so whatever is still here after the services
  // went was not deleted.
  if (!bNotDebug) {
    Logger::logFrom(fn, "Objects still allocated (memory leaks?):");
    objects.forEach([fn](KivBase* o) { Logger::logFrom(fn, "%s", o->getRuntimeClass()->name.c_str()); });
  }
  Logger::logFrom(fn, "Done. Clean exit.");
  deleteService(pLogger);
}

void Kiv::saveSettings() {
  Config::writeInt(classRecord.name, "defaultLanguage", defaultLanguage);
  if (pKivGraphics != nullptr) pKivGraphics->saveSettings();
}

void Kiv::dumpSystemInfo() {
  const char* fn = "Kiv::dumpSystemInfo";
  plat::sys::OsVersion v = plat::sys::osVersion();
  for (const OsRow& row : kOsNames) {
    if (row.major == v.major && row.minor == v.minor &&
        (row.platformId < 0 || static_cast<uint32_t>(row.platformId) == v.platformId)) {
      osName = row.name;
      break;
    }
  }
  Logger::logFrom(fn, "Operating system version : %s", osName.c_str());
  Logger::logFrom(fn, "dwMajorVersion: %08x", v.major);
  Logger::logFrom(fn, "dwMinorVersion: %08x", v.minor);
  Logger::logFrom(fn, "dwBuildNumber: %08x", v.build);
  if (v.platformId == 1) Logger::logFrom(fn, "Platform ID: Windows 9x-based");
  if (v.platformId == 2) Logger::logFrom(fn, "Platform ID: Windows NT-based");
  Logger::logFrom(fn, "szCSDVersion: %s", v.csd.c_str());

  plat::sys::MemoryStatus m = plat::sys::memoryStatus();
  Logger::logFrom(fn, "Memory information:");
  Logger::logFrom(fn, "dwMemoryLoad: %d", m.loadPercent);
  // Divides in 64 bits before narrowing: 8 GB does not fit in 32 bits as bytes but does as
  // 8388608K.
  auto k = [](uint64_t bytes) { return static_cast<unsigned>(bytes / 1024); };
  Logger::logFrom(fn, "dwTotalPhys: %dK", k(m.totalPhys));
  Logger::logFrom(fn, "dwAvailPhys: %dK", k(m.availPhys));
  Logger::logFrom(fn, "dwTotalPageFile: %dK", k(m.totalPage));
  Logger::logFrom(fn, "dwAvailPageFile: %dK", k(m.availPage));
  Logger::logFrom(fn, "dwTotalVirtual: %dK", k(m.totalVirt));
  Logger::logFrom(fn, "dwAvailVirtual: %dK", k(m.availVirt));
}

void Kiv::saveCrashScreenshot() {
  // Without a graphics device there is no back buffer to save and nothing to release.
  if (pKivGraphics == nullptr) return;
  // Beside the crash log in the data folder, where the crash report looks for it.
  pKivGraphics->saveScreenshot(getDataPath() + format("crash.%s.jpg", "VQ4Yorn"), nullptr);
  pKivGraphics->release();
}

// The time between the ends of the last two waits, constant within a frame. In debug mode a held
// key scales it, so 0.015 becomes 0.075 or 0.0015, and fast motion wins if both are down. getTime
// is not scaled.
double Kiv::getFrameTime() const {
  double frameTime = timer.lastTime - timer.previousTime;
  if (bNotDebug || pKivInput == nullptr) return frameTime;
  if (pKivInput->isKeyDown(87)) return frameTime * 5;    // F11: fast motion
  if (pKivInput->isKeyDown(68)) return frameTime * 0.1;  // F10: slow motion
  return frameTime;
}

// Reads the clock afresh at each call, whereas getTime stands still until the next wait.
double Kiv::clockNow() {
  return pTimeKeeper->getTime();
}

void Kiv::clearFrameCounters() {
  renderablesRendered = renderablesVisible = verticesDrawn = texturesUsed = 0;
  textureBytesUsed = collisionTests = vertexBufferWrites = visualUpdates = 0;
}

void Kiv::runFrame(Context* root) {
  pLogger->flushIfDue();
  // Returns before frames is incremented, so time spent without focus adds nothing to the work
  // statistics.
  if (!bActive) {
    waitForFocus();
    return;
  }
  ++frames;
  clearFrameCounters();
  pKivInput->poll();
  pKivAudio->update();

  timeFrameCalled = clockNow();
  timeFrameStart = clockNow();
  // On the first frame there is no previous end; without this the interval would count from the
  // clock's zero.
  if (lastFrameEnd == 0.0) lastFrameEnd = timeFrameStart;

  if (root != nullptr) {
    root->tickFrame(0.0, 0.0);
    timeTicked = clockNow();
  }
  if (pConsole != nullptr) {
    pConsole->tick(0.0, 0.0);
    timeConsoleTicked = clockNow();
  }

  plat::gfx::Device* device = pKivGraphics->dxDevice.get();
  if (!bNotDebug) device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFFFF0000, 1.0f, 0);
  device->beginScene();
  if (root != nullptr) root->renderFrame();
  device->endScene();
  timeRendered = clockNow();

  // Comes before this frame's console and overlays are drawn. Holding key 54 along with F9 selects
  // tga instead of bmp.
  if (pKivInput->isKeyNewlyPressed(67)) {  // F9
    const char* extension = pKivInput->isKeyDown(54) ? "tga" : "bmp";
    pKivGraphics->saveScreenshot(plat::places::outputFolder() + format("%s %s %.3lf.%s", "VQ4Yorn",
                                                                       plat::sys::localTime("%Y%m%d").c_str(),
                                                                       pTimeKeeper->getTime(), extension),
                                 root);
  }
  if (pConsole != nullptr) pConsole->render();

  // The statistics come first because the overlays print them. Everything since timeRendered, a
  // screenshot included, counts as hud time and not as work.
  updateFrameStatistics(timeRendered);
  drawDebugOverlays();
  timeBeforePresent = clockNow();
  hudDuration = timeBeforePresent - timeRendered;

  pKivGraphics->present();
  timePresented = clockNow();
  // Sleeps for what is left of the period and moves the frame clock on, so the next frame's ticks
  // see the new time.
  timer.wait();
  timeWaited = clockNow();
}

// The interval runs from one render end to the next and includes present and wait; work covers
// this frame up to its render end. With 4 ms of work in a 15 ms interval, workFramesPerSecond is
// 250 and framesPerSecond about 67.
void Kiv::updateFrameStatistics(double rendered) {
  double interval = rendered - lastFrameEnd;
  lastFrameEnd = rendered;
  double work = rendered - timeFrameStart;
  if (!(work > minFrameWork)) minFrameWork = work;
  if (!(work < maxFrameWork)) maxFrameWork = work;
  sumFrameWork += work;
  // The floors prevent a division by zero and cap both rates at 100000, which fits the int32_t
  // history. The sum above keeps the unfloored work.
  if (interval < 0.00001) interval = 0.00001;
  if (work < 0.00001) work = 0.00001;
  framesPerSecond = 1.0 / interval;
  workFramesPerSecond = 1.0 / work;
  // A ring of 512 entries; frames is already incremented, so the first frame fills slot 1 and
  // frame 512 fills slot 0.
  fpsHistory[frames % 512] = static_cast<int32_t>(workFramesPerSecond);
}

// The level is a bit mask: 1 shows the summary line, 2 the detail lines, 3 both.
void Kiv::drawDebugOverlays() {
  if (debugLevel & 1)
    pFontGDI->print(
        0, 0,
        "frame: fps=%.1lf(forced=%.1lf), min=%.1lfms, max=%.1lfms, avg=%.1lfms, accuracy=%.1lfms, "
        "audio=%.2lf%%",
        workFramesPerSecond, framesPerSecond, minFrameWork * 1000.0, maxFrameWork * 1000.0,
        sumFrameWork * 1000.0 / frames, timer.accuracy * 1000.0,
        static_cast<double>(plat::audio::cpuPercent()));
  if (!(debugLevel & 2)) return;
  auto ms = [](double seconds) { return static_cast<int>(seconds * 1000.0); };
  pFontGDI->print(0, 10, "global clock: %.3lf , delta %.3lf", getTime(), getFrameTime());
  // Drawn before this frame presents, so hud, present and timerwait are the previous frame's
  // figures, and misc is the gap between that frame's wait and this frame's start.
  pFontGDI->print(0, 20,
                  "tick(%2dms), console(%2dms), render(%2dms), hud(%2dms), present(%2dms), timerwait(%2dms), "
                  "misc(%2dms)",
                  ms(timeTicked - timeFrameStart), ms(timeConsoleTicked - timeTicked),
                  ms(timeRendered - timeConsoleTicked), ms(hudDuration),
                  ms(timePresented - timeBeforePresent), ms(timeWaited - timePresented),
                  ms(timeFrameCalled - timeWaited));
  pFontGDI->print(0, 30,
                  "%d/%d renderables, %d vertices, %d vbuffer writes, %d update visuals, %d collisions",
                  renderablesVisible, renderablesRendered, verticesDrawn, vertexBufferWrites, visualUpdates,
                  collisionTests);
  pFontGDI->print(0, 40, "%d textures used (%dK/%dK) ", texturesUsed, textureBytesUsed / 1024,
                  pKivGraphics->textureMemoryTotal / 1024);
  const float* pointer = pKivInput->pointerPos;
  pFontGDI->print(0, 50, "mouse: %lf,%lf,%lf", static_cast<double>(pointer[0]),
                  static_cast<double>(pointer[1]), static_cast<double>(pointer[2]));
}

// Resumes only when the window is in front and the device answers without failure. Otherwise it
// sleeps half a second, so an inactive game does not spin but may notice its return that much
// later.
void Kiv::waitForFocus() {
  plat::Window* window = plat::mainWindow();
  if (window != nullptr && window->isForeground() &&
      !plat::failed(pKivGraphics->dxDraw->testCooperativeLevel())) {
    onFocusGained();
    return;
  }
  plat::clock::sleepMs(500);
}

void Kiv::onFocusLost() {
  const char* fn = "Kiv::onFocusLost";
  Logger::logFrom(fn, "Note: Application lost focus at %.3lf.", pTimeKeeper->getTime());
  bActive = false;
  Logger::logFrom(fn, "Notifying %d objects.", objects.getCount());
  objects.forEach([](KivBase* o) { o->onApplicationFocusLost(); });
  Logger::logFrom(fn, "Notification complete.");
  plat::audio::pause();
  Logger::logFrom(fn, "Returning...");
}

// The device objects are rebuilt before the live objects are told, so that their handlers find the
// device ready for use.
void Kiv::onFocusGained() {
  Logger::logFrom("Kiv::onFocusGained", "Note: Application regained focus at %.3lf.", pTimeKeeper->getTime());
  bActive = true;
  pKivGraphics->release();
  pKivGraphics->allocateDXobjects();
  pKivGraphics->dxDraw->restoreAllSurfaces();
  objects.forEach([](KivBase* o) { o->onApplicationFocusGained(); });
  plat::audio::start();
}
