// The real game window under a virtual X server, driven the way a player drives it: keys and
// mouse buttons are the X server's own events (xdotool), the pointer is moved by mouse counts from
// where the game's pointer stands, and the picture is the game's own F9 screenshot of its back
// buffer, read back pixel by pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/Poll.h"

// An F9 screenshot: 0xRRGGBB, rows from the top; empty when none came.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // The file's whole path, which failure messages name: the game's folder stays after a failure.
  // A wait that got no picture at all says so here instead.
  std::string name;

  bool empty() const { return pixels.empty(); }
  // A pixel; black outside the picture (or in an empty one).
  uint32_t at(int x, int y) const {
    return x >= 0 && x < width && y >= 0 && y < height ? pixels[static_cast<size_t>(y) * width + x] : 0;
  }
  // The pixels of the rectangle (left and top inclusive) whose brightest channel passes the level.
  int lit(int left, int top, int right, int bottom, int level = 60) const;
  // The columns of the rectangle that hold a lit pixel: the first and the last, or -1 and -1.
  std::pair<int, int> litColumns(int left, int top, int right, int bottom, int level = 60) const;
  // The same for the pixels of a colour: each channel within the tolerance of the colour's.
  std::pair<int, int> columnsOf(uint32_t rgb, int left, int top, int right, int bottom,
                                int tolerance = 40) const;
};

// The BMP file that F9 writes, read; empty unless it is a whole 24-bit picture.
Screenshot readScreenshot(const std::string& path);

class GameWindow {
 public:
  // The game runs in the folder, where its screenshots go; its window shows the field of 800 by
  // 600 one to one, and its pointer stands at the field's centre, where the game takes the mouse.
  explicit GameWindow(std::string folder);
  // The same on another X server than the test's own (an X display name such as ":3").
  GameWindow(std::string folder, std::string display);

  // A key (an xdotool key name) held for a few frames and let go; then a few frames pass.
  void press(const std::string& key);
  // Each character as its key, with Shift where the US layout needs it.
  void type(const std::string& text);
  // The game's pointer to the field's point (origin at the centre, y up), by mouse counts (each
  // count one unit at the default sensitivity).
  void pointAt(float x, float y);
  // The left button pressed and let go where the pointer stands.
  void click();
  void clickAt(float x, float y);

  // F9, then the picture it saved; empty when none came within the time.
  Screenshot screenshot(double timeoutSeconds = 10);
  // Screenshots until one passes the test, within the time: that one, or else the last look.
  Screenshot waitForPicture(const std::function<bool(const Screenshot&)>& test,
                            double timeoutSeconds = kPatienceSeconds);

  float pointerX = 0, pointerY = 0;

 private:
  int run(const std::string& command) const;
  // A screenshot in the folder that no earlier call took, whole; empty when there is none yet.
  Screenshot takeNewScreenshot();

  std::string folder, display;
  std::set<std::string> taken;
};

// The field's point (origin at the centre, y up) as the screenshot's pixel.
inline int pixelX(float x) {
  return static_cast<int>(x) + 400;
}
inline int pixelY(float y) {
  return 300 - static_cast<int>(y);
}

// A button of the width centred on the field's point: a frame of the button texture lights most
// of its pixels; an empty place lights few.
inline bool buttonAt(const Screenshot& s, float x, float y, int width = 256) {
  const int left = pixelX(x) - width / 2 + 8, right = pixelX(x) + width / 2 - 8;
  const int top = pixelY(y) - 10, bottom = pixelY(y) + 10;
  return s.lit(left, top, right, bottom, 40) > (right - left) * (bottom - top) / 2;
}
