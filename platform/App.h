// The application shell: the message loop that calls the idle handler whenever no event waits,
// and the one main window. Shaped like the old class library's application and frame window.
#pragma once

#include <string>
#include <vector>

namespace plat {

class AppHandler {
 public:
  virtual ~AppHandler() = default;
  virtual bool InitInstance() = 0;      // false ends the process before the loop, with ExitInstance's code
  virtual bool OnIdle(long count) = 0;  // called once per loop turn when no event waits
  virtual void OnClose() = 0;           // the close message: posted, the window's button, or a close request
  virtual void OnLButtonDown(int x, int y) = 0;  // client coordinates
  virtual int ExitInstance() { return 0; }
};

// Runs the handler's start-up and then the loop until the main window is destroyed.
int runApp(AppHandler& handler, int argc, char** argv);

// The command line after the program name, arguments joined by blanks; and one by one.
std::string commandTail();
const std::vector<std::string>& commandArguments();

class Window {
 public:
  // Creates the main window, hidden; starts listening for close requests under its title.
  static Window* createMain(const std::string& title, bool popup);
  virtual ~Window() = default;

  virtual void show() = 0;
  virtual void setCaptionStyle(bool caption) = 0;
  virtual void placeClientCentred(int width, int height) = 0;
  virtual void leaveFullScreen() = 0;
  virtual bool isForeground() const = 0;
  virtual bool isMinimised() const = 0;
  virtual bool isShown() const = 0;
  virtual void postClose() = 0;  // handled by the loop between two idle calls
  virtual void destroy() = 0;    // ends the loop
  virtual void* nativeHandle() = 0;
  const std::string& title() const { return title_; }

 protected:
  explicit Window(std::string title) : title_(std::move(title)) {}

 private:
  std::string title_;
};

Window* mainWindow();

// For work that holds the loop up (the start-up's loading): whether a close has been asked for (a
// termination signal, another copy's request, the window closed) since the loop last looked. When
// one has, the close is posted, and the loop handles it once the work has given up.
bool closePending();

namespace test {
// The windowless back end's window state, set at once.
void setFocused(bool focused);
void setMinimised(bool minimised);
// A click delivered by the loop before the next idle call.
void postLeftClick(int x, int y);
}  // namespace test

}  // namespace plat
