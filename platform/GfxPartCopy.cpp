/*
 * Finds GLX's partial copy at run time through SDL and calls it by stored pointers. The
 * constructor sets all three members or none, so a non-null copy_ vouches for the others; copy()
 * checks nothing and needs available() to be true first.
 */
#include "platform/GfxPartCopy.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string_view>

namespace plat::gfx::detail {

namespace {

using Extensions = const char* (*)(Display*, int);
using Copy = void (*)(Display*, XID, int, int, int, int);
using CurrentDrawable = XID (*)();

}  // namespace

bool namesExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::string_view names(list), wanted(name);
  for (size_t at = 0; at < names.size();) {
    // The last name has no space after it, so npos becomes the list's length: in "A BC", at 2
    // gives end 4, then at 5 ends the loop.
    const size_t end = std::min(names.find(' ', at), names.size());
    if (names.substr(at, end - at) == wanted) return true;
    at = end + 1;
  }
  return false;
}

PartCopy::PartCopy(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const char* names = extensions != nullptr ? extensions(display, DefaultScreen(display)) : nullptr;
  // GLX may return a non-null address even for a function the driver lacks, so the extension list
  // has to decide.
  if (!namesExtension(names, "GLX_MESA_copy_sub_buffer")) return;
  void* copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
  void* drawable = SDL_GL_GetProcAddress("glXGetCurrentDrawable");
  if (copy == nullptr || drawable == nullptr) return;
  display_ = display;
  copy_ = copy;
  drawable_ = drawable;
}

void PartCopy::copy(int x, int y, int width, int height) const {
  auto* display = static_cast<Display*>(display_);
  // The drawable is asked for on each call, so the copy follows whichever context is current on
  // this thread.
  reinterpret_cast<Copy>(copy_)(display, reinterpret_cast<CurrentDrawable>(drawable_)(), x, y, width, height);
}

}  // namespace plat::gfx::detail
