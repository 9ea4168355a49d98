/*
 * Picks the back ends from environment variables, read afresh on each call. The only state kept is
 * a flag that markDisplayUnavailable() sets and unattended() checks; nothing here clears it.
 */
#include "platform/Backend.h"

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
bool displayUnavailable = false;

bool envIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}
}  // namespace

VideoBackend videoBackend() {
  return envIs("PLAT_VIDEO", "null") ? VideoBackend::Null : VideoBackend::Sdl;
}

AudioBackend audioBackend() {
  return envIs("PLAT_AUDIO", "null") ? AudioBackend::Null : AudioBackend::Sdl;
}

bool unattended() {
  if (displayUnavailable || envIs("PLAT_MSGBOX", "log") || videoBackend() == VideoBackend::Null) return true;
  const char* display = std::getenv("DISPLAY");
  // An empty variable counts as unset, so DISPLAY="" without WAYLAND_DISPLAY gives true.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0);
}

bool browserToLog() {
  return envIs("PLAT_BROWSER", "log");
}

void markDisplayUnavailable() {
  displayUnavailable = true;
}

}  // namespace plat
