#include "platform/GfxPartCopy.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace plat::gfx::detail {

namespace {

using Extensions = const char* (*)(Display*, int);
using Copy = void (*)(Display*, XID, int, int, int, int);
using CurrentDrawable = XID (*)();

}  // namespace

PartCopy::PartCopy(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const char* names = extensions != nullptr ? extensions(display, DefaultScreen(display)) : nullptr;
  if (names == nullptr || std::strstr(names, "GLX_MESA_copy_sub_buffer") == nullptr) return;
  void* copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
  void* drawable = SDL_GL_GetProcAddress("glXGetCurrentDrawable");
  if (copy == nullptr || drawable == nullptr) return;
  display_ = display;
  copy_ = copy;
  drawable_ = drawable;
}

void PartCopy::copy(int x, int y, int width, int height) const {
  auto* display = static_cast<Display*>(display_);
  reinterpret_cast<Copy>(copy_)(display, reinterpret_cast<CurrentDrawable>(drawable_)(), x, y, width, height);
}

}  // namespace plat::gfx::detail
