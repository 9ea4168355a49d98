/*
 * Runs the handler through start-up, loop and exit, with one window behind a common interface.
 * createMain picks an SDL window, or a windowless one when video is not wanted or fails. Each loop
 * turn reads SDL's events, then a close request from the system, then the posted queue, and ends
 * with one idle call. Handler calls can destroy the window, which sets the shared destroyed flag,
 * so the flag is tested again before each further step.
 */
#include "platform/App.h"

#include <SDL.h>

#include <cstdio>
#include <deque>

#include "platform/Backend.h"
#include "platform/InputEvents.h"
#include "platform/Places.h"
#include "platform/Sys.h"

namespace plat {

namespace {

std::vector<std::string> arguments;
Window* theWindow = nullptr;
// Set by either window's destroy and by nothing else; nothing clears it, so once the loop has
// ended it cannot run again in the same process.
bool destroyed = false;

enum class EventKind { Close, LeftClick };
struct Event {
  EventKind kind;
  int a = 0, b = 0;
};
std::deque<Event> pending;  // posted messages, handled in order by the loop

class NullWindow : public Window {
 public:
  explicit NullWindow(const std::string& title) : Window(title) {}
  void show() override { shown_ = true; }
  void setCaptionStyle(bool) override {}
  void placeClientCentred(int, int) override {}
  void leaveFullScreen() override {}
  bool isForeground() const override { return focused_ && !minimised_; }
  bool isMinimised() const override { return minimised_; }
  bool isShown() const override { return shown_; }
  void postClose() override { pending.push_back({EventKind::Close}); }
  void destroy() override { destroyed = true; }
  void* nativeHandle() override { return nullptr; }

  bool focused_ = true;
  bool minimised_ = false;
  bool shown_ = false;
};

class SdlWindow : public Window {
 public:
  SdlWindow(const std::string& title, SDL_Window* w) : Window(title), w_(w) {}
  ~SdlWindow() override {
    // destroy may already have released the window and left null here.
    if (w_) SDL_DestroyWindow(w_);
  }
  void show() override {
    SDL_ShowWindow(w_);
    SDL_RaiseWindow(w_);
  }
  void setCaptionStyle(bool caption) override { SDL_SetWindowBordered(w_, caption ? SDL_TRUE : SDL_FALSE); }
  void placeClientCentred(int width, int height) override {
    SDL_SetWindowSize(w_, width, height);
    SDL_SetWindowPosition(w_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  void leaveFullScreen() override { SDL_SetWindowFullscreen(w_, 0); }
  bool isForeground() const override {
    // Under a bare X server without a window manager focus may never be reported: count the
    // window as in front until a real loss has been seen.
    Uint32 f = SDL_GetWindowFlags(w_);
    if (f & SDL_WINDOW_MINIMIZED) return false;
    return !lossSeen_ || (f & SDL_WINDOW_INPUT_FOCUS) != 0;
  }
  bool isMinimised() const override { return (SDL_GetWindowFlags(w_) & SDL_WINDOW_MINIMIZED) != 0; }
  bool isShown() const override { return (SDL_GetWindowFlags(w_) & SDL_WINDOW_SHOWN) != 0; }
  void postClose() override { pending.push_back({EventKind::Close}); }
  void destroy() override {
    destroyed = true;
    SDL_DestroyWindow(w_);
    w_ = nullptr;
  }
  void* nativeHandle() override { return w_; }

  void noteFocusLost() { lossSeen_ = true; }

 private:
  SDL_Window* w_;
  bool lossSeen_ = false;
};

void pumpSdl(AppHandler& handler) {
  SDL_Event e;
  // Tested before each poll, as a handler call for the previous event may have destroyed the
  // window.
  while (!destroyed && SDL_PollEvent(&e)) {
    input::detail::onEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        handler.OnClose();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) handler.OnClose();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && theWindow) {
          // The cast holds because runApp pumps only when the main window is an SdlWindow.
          static_cast<SdlWindow*>(theWindow)->noteFocusLost();
          input::detail::onFocusLost();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) handler.OnLButtonDown(e.button.x, e.button.y);
        break;
      default:
        break;
    }
  }
}

void dispatchPending(AppHandler& handler) {
  while (!destroyed && !pending.empty()) {
    // Taken off the queue before the handler runs; messages the handler posts go to the back and
    // are handled in this same call.
    Event e = pending.front();
    pending.pop_front();
    switch (e.kind) {
      case EventKind::Close:
        handler.OnClose();
        break;
      case EventKind::LeftClick:
        handler.OnLButtonDown(e.a, e.b);
        break;
    }
  }
}

}  // namespace

std::string commandTail() {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) tail += (i > 0 ? " " : "") + arguments[i];
  return tail;
}

const std::vector<std::string>& commandArguments() {
  return arguments;
}

Window* mainWindow() {
  return theWindow;
}

bool closePending() {
  bool asked = sys::takeCloseRequest();
  if (!asked && dynamic_cast<SdlWindow*>(theWindow) != nullptr) {
    SDL_PumpEvents();
    SDL_Event e;
    // Takes at most one quit event out of SDL's queue; other events, such as clicks and keys, stay
    // for the loop to read.
    asked = SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
  }
  if (asked && theWindow != nullptr) theWindow->postClose();
  return asked;
}

Window* Window::createMain(const std::string& title, bool popup) {
  // A second call returns the existing window and ignores its arguments.
  if (theWindow) return theWindow;
  if (videoBackend() == VideoBackend::Sdl) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
      Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | (popup ? SDL_WINDOW_BORDERLESS : 0);
      SDL_Window* w =
          SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, flags);
      if (w) theWindow = new SdlWindow(title, w);
    }
    // SDL refused the subsystem or the window: the failure is recorded and the program goes on
    // with a NullWindow, so callers get a window in either case.
    if (!theWindow) {
      std::fprintf(stderr, "Video unavailable (%s); running without a window.\n", SDL_GetError());
      markDisplayUnavailable();
    }
  }
  if (!theWindow) theWindow = new NullWindow(title);
  sys::listenForCloseRequests(title);
  return theWindow;
}

int runApp(AppHandler& handler, int argc, char** argv) {
  arguments.assign(argv + 1, argv + argc);
  places::settleFor(sys::exePath());
  // As the old class library did: a start that declines still ends through ExitInstance, its code.
  if (!handler.InitInstance()) return handler.ExitInstance();
  long idleCount = 0;
  while (!destroyed) {
    if (dynamic_cast<SdlWindow*>(theWindow)) pumpSdl(handler);
    // The request is taken even when the pump has just destroyed the window; then no further close
    // is delivered.
    if (sys::takeCloseRequest() && !destroyed) handler.OnClose();
    dispatchPending(handler);
    if (destroyed) break;
    handler.OnIdle(idleCount++);
  }
  sys::stopListeningForCloseRequests();
  // The handler's exit code runs while the window object still exists; the object goes next, and
  // SDL itself last.
  int code = handler.ExitInstance();
  delete theWindow;
  theWindow = nullptr;
  if (SDL_WasInit(0)) SDL_Quit();
  return code;
}

namespace test {
void setFocused(bool focused) {
  auto* w = dynamic_cast<NullWindow*>(theWindow);
  if (w == nullptr) return;
  // Only a change from focused to unfocused counts as a loss; setting the same state twice reports
  // it once.
  if (w->focused_ && !focused) input::detail::onFocusLost();
  w->focused_ = focused;
}
void setMinimised(bool minimised) {
  auto* w = dynamic_cast<NullWindow*>(theWindow);
  if (w == nullptr) return;
  if (!w->minimised_ && minimised) input::detail::onFocusLost();
  w->minimised_ = minimised;
}
void postLeftClick(int x, int y) {
  pending.push_back({EventKind::LeftClick, x, y});
}
}  // namespace test

}  // namespace plat
