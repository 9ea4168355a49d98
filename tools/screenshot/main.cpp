// Takes the picture that the game's AppStream data shows: the real game, started as a player
// starts it but on the windowless device, run through the graphics self-test with the studio logo
// and the intro skipped, to its main menu; the back buffer then goes to a PNG file.
// Usage: vq4shot ARCHIVE OUT.png
#include <cairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Surface.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextMainMenu.h"
#include "platform/Gfx.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "vq4shot: %s\n", why.c_str());
  return 1;
}

// The menu's buttons and greeting have faded in by then.
constexpr double kMenuSettled = 3.0;
// Only a hung start-up takes this long.
constexpr int kMostFrames = 20000;

bool writePng(const std::string& path) {
  Surface* back = kiv->pKivGraphics->pBackSurface;
  if (back == nullptr || !back->dxSurf) return false;
  const int w = back->width, h = back->height;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  plat::gfx::SurfaceDesc desc;
  if (plat::failed(back->dxSurf->lock(&desc))) {
    cairo_surface_destroy(image);
    return false;
  }
  cairo_surface_flush(image);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) row[x] = back->getPixel(desc, x, y) & 0xFFFFFFu;
  }
  back->dxSurf->unlock();
  cairo_surface_mark_dirty(image);
  const bool ok = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: vq4shot ARCHIVE OUT.png");
  const std::filesystem::path archive = std::filesystem::absolute(argv[1]);
  const std::filesystem::path out = std::filesystem::absolute(argv[2]);

  // A data folder of its own, as a new player's: the game starts in it with the archive beside it.
  std::string folder = (std::filesystem::temp_directory_path() / "vq4shot.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return fail("no temporary folder");
  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  std::filesystem::create_symlink(archive, std::filesystem::path(folder) / "VQ4Yorn.dat", ec);
  if (ec || chdir(folder.c_str()) != 0) return fail("cannot prepare " + folder);
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_AUDIO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  unsetenv("U3_APP_DATA_PATH");

  int result = 0;
  global = new Global();
  // A player who has named themselves: the menu greets them instead of asking for a name.
  ProfileManager::running->add("Pilot");
  global->init();
  ContextManager& stack = *global->pContextManager;
  int frame = 0;
  for (; frame < kMostFrames; ++frame) {
    kiv->runFrame(&stack);
    Context* top = stack.top();
    if (top == global->pMainMenu) {
      if (top->time > kMenuSettled) break;
    } else if (top != nullptr && dynamic_cast<ContextAutoConfigure*>(top) == nullptr) {
      top->bFinished = true;  // the studio logo and the intro, as Escape skips them
    }
  }
  if (frame == kMostFrames)
    result = fail("the main menu did not come");
  else if (!writePng(out.string()))
    result = fail("cannot write " + out.string());
  delete global;
  global = nullptr;
  std::filesystem::remove_all(folder, ec);
  return result;
}
