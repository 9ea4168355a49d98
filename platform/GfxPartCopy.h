// Inside the display layer: the window system's present of a part of an OpenGL window, where a
// swap presents all of it. Apart from the device's headers: the window system's own define names
// that clash with ours.
#pragma once

struct SDL_Window;

namespace plat::gfx::detail {

// Whether the space-separated list of extension names holds the name itself; a longer name that
// starts with it does not count.
bool namesExtension(const char* list, const char* name);

class PartCopy {
 public:
  // Unavailable when the window system or its driver offers no such copy.
  explicit PartCopy(SDL_Window* window);
  bool available() const { return copy_ != nullptr; }
  // Copies the rectangle (GL's window coordinates, rows from the bottom) of the current context's
  // back buffer to the window.
  void copy(int x, int y, int width, int height) const;

 private:
  void* display_ = nullptr;
  void* copy_ = nullptr;
  void* drawable_ = nullptr;
};

}  // namespace plat::gfx::detail
