/*
 * Makes small images for the engine to load, draws with its device and hands the result back as
 * plain pixels. Texture helpers write files first and then let the engine read them by name.
 * Drawing helpers clear the target, draw between beginScene and endScene, and copy the back buffer
 * after the scene has ended. They all work on the global kiv and its graphics device, which must
 * exist before any of them is called.
 */
#include "support/GraphicsFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/core/Kiv.h"
#include "engine/core/MemoryImageFile.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"

const char* const kWindowedConfig = "[KivGraphics]\r\nbFullScreen=No\r\n";

void writeImage(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  // The reader takes a TGA's rows from the bottom up and the writer stores them from the top.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  // Stored upside down to undo that difference: with h = 2, the pixels of y = 0 go into row 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(h - 1 - y) * w + x] = pixel(x, y);
  MemoryImageFile::saveTGA(path, reinterpret_cast<const uint8_t*>(pixels.data()), w, h);
}

void writeSkins(const std::string& imagePath, const std::vector<SkinRect>& skins) {
  // The suffix follows the whole name, so "a.tga" gets "a.tga.ini". Binary mode keeps the line
  // breaks exactly as written below.
  std::ofstream out(imagePath + ".ini", std::ios::binary);
  for (size_t i = 0; i < skins.size(); ++i) {
    const SkinRect& s = skins[i];
    out << "[Skin " << i << "]\r\nleft=" << s.left << "\r\ntop=" << s.top << "\r\nwidth=" << s.width
        << "\r\nheight=" << s.height << "\r\n";
  }
}

std::unique_ptr<Texture> loadTexture(const std::string& name, int w, int h,
                                     const std::function<uint32_t(int, int)>& pixel,
                                     const std::vector<SkinRect>& skins, uint32_t flags) {
  // Both files must be on disk before the Texture is made, as it is given nothing but their name.
  writeImage(name, w, h, pixel);
  if (!skins.empty()) writeSkins(name, skins);
  return std::make_unique<Texture>(name, flags, 0);
}

Renderable* addSprite(KivBase& scene, Skin* skin, float x, float y, uint32_t colour) {
  auto* r = new Renderable();
  r->colour = colour;
  r->setSkin(skin);
  r->setPosition(x, y, 0);
  // From here the scene owns the renderable; the returned pointer is for looking at or changing
  // it, not for deleting.
  scene.addLast(r);
  return r;
}

Picture readBackBuffer() {
  Surface* back = kiv->pKivGraphics->pBackSurface;
  Picture p;
  p.width = back->width;
  p.height = back->height;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  plat::gfx::SurfaceDesc desc;
  // getPixel reads through the description that the lock fills in, so the copying stays between
  // lock and unlock. Without a lock there is no picture to compare, and the test program ends.
  if (plat::failed(back->dxSurf->lock(&desc))) std::abort();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.pixels[static_cast<size_t>(y) * p.width + x] = back->getPixel(desc, x, y);
  back->dxSurf->unlock();
  return p;
}

void drawFrame(Context& scene, uint32_t background) {
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->clear(0, nullptr, plat::gfx::clearFlags::Target, background, 1.0f, 0);
  device->beginScene();
  scene.renderFrame();
  device->endScene();
}

Picture drawWith(Context& scene, uint32_t background, const std::function<void()>& drawing) {
  // This closes its own scene. The second one below follows without a clear, so the drawing lands
  // on top of the frame.
  drawFrame(scene, background);
  scene.pCamera->render();
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->beginScene();
  drawing();
  device->endScene();
  return readBackBuffer();
}

Picture drawAlone(Context& scene, uint32_t background, const std::function<void()>& drawing) {
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->clear(0, nullptr, plat::gfx::clearFlags::Target, background, 1.0f, 0);
  // Sets up the camera without renderFrame, which keeps the context's own objects out of the
  // picture.
  scene.pCamera->render();
  device->beginScene();
  drawing();
  device->endScene();
  return readBackBuffer();
}

bool sameColour(uint32_t a, uint32_t b, int tolerance) {
  // Goes through all four bytes, so alpha counts as well. With a tolerance of 3, 0x10 matches 0x13
  // but not 0x14.
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

std::ostream& operator<<(std::ostream& os, Colour c) {
  char buf[16];
  // Eight padded digits keep a zero alpha visible, and the stream's own number format stays
  // untouched.
  std::snprintf(buf, sizeof buf, "0x%08X", c.argb);
  return os << buf;
}
