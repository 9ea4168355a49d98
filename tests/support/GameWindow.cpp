/*
 * Plays the game from outside by running xdotool commands and judges what it shows from the BMP
 * files it saves. Input methods build a shell command, hand it to run and then sleep, so that one
 * input is over before the next begins. A screenshot is an F9 press followed by polling the folder
 * for a complete file whose name is not yet in taken. The pointer's place is tracked here by
 * adding up the movements sent, never asked of the game, so movements made by other means would
 * put pointAt out.
 */
#include "support/GameWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/Process.h"

namespace {

// Long enough for several frames of the slowest run (software GL under a virtual server).
constexpr const char* kHold = "0.25";
constexpr auto kSettle = std::chrono::milliseconds(150);

// Starts at the highest byte, so the bytes 20 03 become 0x0320 = 800. The caller must have checked
// that the bytes exist. The cast to uint8_t keeps a negative char from setting the higher bits.
uint32_t readLE(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

int brightest(uint32_t rgb) {
  return static_cast<int>(std::max({(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF}));
}

// The xdotool key of a character on a US layout, and whether it needs Shift.
std::pair<std::string, bool> keyOf(char c) {
  // These two strings and names run in parallel, one index for one physical key: ':' and ';' both
  // stand at 16, which is "semicolon". A change to one needs the same change in the others.
  static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
  static const std::string plain = "`1234567890-=[]\\;',./";
  static const char* const names[] = {"grave",     "1",         "2",          "3",           "4",
                                      "5",         "6",         "7",          "8",           "9",
                                      "0",         "minus",     "equal",      "bracketleft", "bracketright",
                                      "backslash", "semicolon", "apostrophe", "comma",       "period",
                                      "slash"};
  if (c == ' ') return {"space", false};
  if (c >= 'a' && c <= 'z') return {std::string(1, c), false};
  if (c >= 'A' && c <= 'Z') return {std::string(1, static_cast<char>(c - 'A' + 'a')), true};
  if (size_t i = plain.find(c); i != std::string::npos) return {names[i], false};
  if (size_t i = shifted.find(c); i != std::string::npos) return {names[i], true};
  return {std::string(1, c), false};
}

}  // namespace

int Screenshot::lit(int left, int top, int right, int bottom, int level) const {
  int count = 0;
  // Right and bottom are exclusive. A rectangle may reach past the picture: at() gives black
  // there, which passes no level of 0 or more.
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += brightest(at(x, y)) > level;
  return count;
}

std::pair<int, int> Screenshot::litColumns(int left, int top, int right, int bottom, int level) const {
  int first = -1, last = -1;
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y)
      if (brightest(at(x, y)) > level) {
        if (first < 0) first = x;
        last = x;
        // Leaves the rows alone, not the columns: one lit pixel settles this column and the scan
        // goes on to the next.
        break;
      }
  return {first, last};
}

std::pair<int, int> Screenshot::columnsOf(uint32_t rgb, int left, int top, int right, int bottom,
                                          int tolerance) const {
  auto near = [&](uint32_t p) {
    // The channels are compared as signed ints, since an unsigned difference would wrap when the
    // pixel is darker than the colour. The top byte is ignored.
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) >
          tolerance)
        return false;
    return true;
  };
  int first = -1, last = -1;
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y)
      if (near(at(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

Screenshot readScreenshot(const std::string& path) {
  Screenshot shot;
  const std::string bmp = readTextFile(path);
  // The size is tested first because readLE needs the 54 bytes of the headers to be there.
  if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0 || readLE(bmp, 28, 2) != 24) return shot;
  const int w = static_cast<int>(readLE(bmp, 18, 4)), h = static_cast<int>(readLE(bmp, 22, 4));
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and a stride of 12,
  // while 800 take 2400 and need no padding.
  const size_t offset = readLE(bmp, 10, 4), stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  // A file whose last rows have not arrived yet is turned down here, which lets takeNewScreenshot
  // try it again later. A negative height, the mark of rows stored from the top, is turned down
  // too.
  if (w <= 0 || h <= 0 || bmp.size() < offset + stride * static_cast<size_t>(h)) return shot;
  shot.width = w;
  shot.height = h;
  shot.pixels.resize(static_cast<size_t>(w) * h);
  // The file's rows run from the bottom up, so y = 0 reads row h - 1. Its bytes are blue, green,
  // red, which readLE joins into 0xRRGGBB.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      shot.pixels[static_cast<size_t>(y) * w + x] =
          readLE(bmp, offset + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3, 3);
  return shot;
}

GameWindow::GameWindow(std::string gameFolder) : folder(std::move(gameFolder)) {
  // The screenshots of an earlier run in the folder are not this run's.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    taken.insert(entry.path().filename().string());
}

// A delegating constructor can't initialise members beside the call, so the display is set in the
// body. Nothing runs a command before that.
GameWindow::GameWindow(std::string gameFolder, std::string xDisplay) : GameWindow(std::move(gameFolder)) {
  display = std::move(xDisplay);
}

int GameWindow::run(const std::string& command) const {
  // An empty display leaves the test's own environment in force. The export holds for the whole
  // command that follows.
  return std::system((display.empty() ? command : "export DISPLAY='" + display + "'; " + command).c_str());
}

void GameWindow::press(const std::string& key) {
  // One xdotool process does the pressing, holding and releasing, so the hold is not stretched by
  // starting a second one.
  run("xdotool keydown " + key + " sleep " + kHold + " keyup " + key);
  std::this_thread::sleep_for(kSettle);
}

void GameWindow::type(const std::string& text) {
  for (char c : text) {
    auto [key, shift] = keyOf(c);
    // Shift goes down 0.05 s ahead of the key and is released after it, so the key is under Shift
    // for its whole hold.
    if (shift)
      run(std::string("xdotool keydown shift sleep 0.05 keydown ") + key + " sleep " + kHold + " keyup " +
          key + " keyup shift");
    else
      press(key);
    std::this_thread::sleep_for(kSettle);
  }
}

void GameWindow::pointAt(float x, float y) {
  // The casts drop the fraction, and the position below advances by the counts sent rather than by
  // the request, so the remainders don't add up: going to x = 10.6 sends 10, and then to 20.4
  // sends 10 more and records 20.
  const int dx = static_cast<int>(x - pointerX), dy = static_cast<int>(pointerY - y);  // X counts run down
  // The "--" ends the options, or a negative count would be taken for one.
  run("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
  pointerX += static_cast<float>(dx);
  pointerY -= static_cast<float>(dy);
  std::this_thread::sleep_for(kSettle);
}

void GameWindow::click() {
  run(std::string("xdotool mousedown 1 sleep ") + kHold + " mouseup 1");
  std::this_thread::sleep_for(kSettle);
}

void GameWindow::clickAt(float x, float y) {
  pointAt(x, y);
  click();
}

Screenshot GameWindow::takeNewScreenshot() {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("VQ4Yorn ", 0) != 0 || entry.path().extension() != ".bmp" || taken.count(name) != 0)
      continue;
    Screenshot shot = readScreenshot(entry.path().string());
    // Skipped before its name goes into taken, so a later poll can still pick the file up once it
    // is whole.
    if (shot.empty()) continue;  // still being written
    taken.insert(name);
    shot.name = entry.path().string();
    return shot;
  }
  return {};
}

Screenshot GameWindow::screenshot(double timeoutSeconds) {
  // A press that falls between two frames of a slow run is not seen: F9 again after a while.
  auto pressAgainAt = std::chrono::steady_clock::now();
  Screenshot shot;
  pollUntil(
      [&] {
        // The first poll is already due and presses at once. Later presses wait two seconds from
        // the end of the one before.
        if (std::chrono::steady_clock::now() >= pressAgainAt) {
          press("F9");
          pressAgainAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        shot = takeNewScreenshot();
        return !shot.empty();
      },
      timeoutSeconds, std::chrono::milliseconds(50));
  return shot;
}

Screenshot GameWindow::waitForPicture(const std::function<bool(const Screenshot&)>& test,
                                      double timeoutSeconds) {
  Screenshot last;
  const bool shown = pollUntil(
      [&] {
        // Each look has screenshot's own default limit of 10 seconds, whatever timeoutSeconds is.
        Screenshot shot = screenshot();
        if (shot.empty()) return false;
        // Replaced by real pictures alone, so a last look that brings nothing does not wipe the
        // one before it.
        last = std::move(shot);
        return test(last);
      },
      timeoutSeconds, std::chrono::milliseconds(0));
  if (!shown && last.empty())
    last.name = "no screenshot came from " + folder + " in " + std::to_string(timeoutSeconds) + " s";
  return last;
}
