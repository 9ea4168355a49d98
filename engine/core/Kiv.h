// The engine root: reads the engine's configuration section, creates the engine services in a
// fixed order and deletes them in reverse, runs the frame, keeps the frame statistics and the
// list of every live KivBase.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "engine/core/KivTimer.h"
#include "engine/core/ObjectList.h"
#include "engine/core/RuntimeClass.h"

class Logger;
class ErrorManager;
class KivInput;
class KivGraphics;
class KivAudio;
class FileManager;
class ResourceManager;
class TimeKeeper;
class Console;
class FontGDI;
class Context;

class Kiv : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  Kiv();
  ~Kiv() override;

  void runFrame(Context* root);
  void waitForFocus();
  void onFocusLost();
  void onFocusGained();

  double getTime() const { return timer.lastTime; }
  double getFrameTime() const;
  double getAverageFrameTime() const { return frames > 0 ? sumFrameWork * 1000.0 / frames : 0.0; }
  void saveSettings();
  void dumpSystemInfo();
  // Called first by the fatal path: the crash screenshot, then the device released so that the
  // message box can be seen.
  void saveCrashScreenshot();

  static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static std::string vformat(const char* fmt, va_list args);

  // The debug access code that "debugCode" must hold for debug mode (a build setting).
  static int debugAccessCode();

  int32_t frames = 0;
  int32_t renderablesRendered = 0;
  int32_t renderablesVisible = 0;
  int32_t verticesDrawn = 0;
  int32_t texturesUsed = 0;
  int32_t textureBytesUsed = 0;
  int32_t collisionTests = 0;
  int32_t vertexBufferWrites = 0;
  int32_t visualUpdates = 0;
  int32_t fpsHistory[512] = {};
  double maxFrameDuration = 0.5;
  double lastFrameEnd = 0.0;
  double minFrameWork = 1000.0;
  double maxFrameWork = 0.0;
  double sumFrameWork = 0.0;
  Context* pCurrentContext = nullptr;
  Logger* pLogger = nullptr;
  ErrorManager* pErrorManager = nullptr;
  KivInput* pKivInput = nullptr;
  KivGraphics* pKivGraphics = nullptr;
  KivAudio* pKivAudio = nullptr;
  FileManager* pFileManager = nullptr;
  ResourceManager* pResourceManager = nullptr;
  TimeKeeper* pTimeKeeper = nullptr;
  Console* pConsole = nullptr;
  KivTimer timer;
  FontGDI* pFontGDI = nullptr;
  bool bNotDebug = true;
  int32_t debugLevel = 0;
  std::string osName = "unknown";
  double framesPerSecond = 0.0;
  double workFramesPerSecond = 0.0;
  int32_t defaultLanguage = -1;
  bool bActive = true;
  ObjectList objects;

  // The frame's time stamps in game seconds; they survive from one frame to the next.
  double timeFrameCalled = 0.0;
  double timeFrameStart = 0.0;
  double timeTicked = 0.0;
  double timeConsoleTicked = 0.0;
  double timeRendered = 0.0;
  double timeBeforePresent = 0.0;
  double timePresented = 0.0;
  double timeWaited = 0.0;
  double hudDuration = 0.0;

 private:
  void clearFrameCounters();
  // F9 down in this frame and up in the previous one.
  void updateFrameStatistics(double rendered);
  // The statistics lines that the debug level selects, on the back buffer.
  void drawDebugOverlays();
  double clockNow();
};

extern Kiv* kiv;
