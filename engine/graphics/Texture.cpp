/*
 * Loads an image into a device texture and turns it into drawable skins. The file constructor
 * creates the texture at the image's size, compares what the device granted with the image, then
 * copies the image whole, halves it first, or hands it to buildMosaic. The skins are built before
 * the texels are copied, because buildMosaic needs their rectangles and replaces them. Three sizes
 * are kept apart: requested is what was asked for, real is what was granted in texels, and width
 * and height are the divisors for texture coordinates.
 */
#include "engine/graphics/Texture.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryImageFile.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/SkinMosaic.h"

KIV_REGISTER_CLASS(Texture, KivBase, Plain, nullptr);

namespace gfx = plat::gfx;

namespace {

// A mask's shift (zero bits below it) and loss (8 minus its width); 0 and 8 for an empty mask.
struct ChannelPacking {
  uint32_t mask;
  int32_t shift, loss;
  explicit ChannelPacking(uint32_t m) : mask(m), shift(0), loss(8) {
    // An empty mask must leave here, since the next loop looks for a set bit and would shift past
    // bit 31. Its loss of 8 then shifts an 8-bit channel out to zero. A mask of 0x7C00 gives shift
    // 10 and width 5, so loss 3.
    if (m == 0) return;
    while (((m >> shift) & 1u) == 0) ++shift;
    int32_t bits = 0;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1u) != 0) ++bits;
    loss = 8 - bits;
  }
  // Drops the low bits that the field has no room for and moves the rest into place: 0xFF with
  // mask 0x7C00 becomes 31, then 0x7C00. A one-bit field has loss 7, so it is set for channel
  // values from 128 up.
  uint32_t pack(uint32_t channel8) const { return ((channel8 >> loss) << shift) & mask; }
};

}  // namespace

// The quad spans the requested size, not the granted one, so texels added by a device that
// enlarges the texture stay outside the skin.
Texture::Texture(int32_t w, int32_t h, int32_t format) {
  createEmptyTexture(w, h, format);
  auto* quad = new Quad();
  quad->setTexture(this);
  quad->setPixelRect(0, 0, requestedWidth, requestedHeight);
  skins.push_back(quad);
}

Texture::Texture(const std::string& fileName, uint32_t flags, int32_t format) : fileName(fileName) {
  subTextures = new KivBase();
  addLast(subTextures);
  KIV_LOG("Loading texture '%s'...", fileName.c_str());
  MemoryImageFile image(fileName);
  // Must be known before the texture is created, because createEmptyTexture chooses between the
  // 16-bit formats by it.
  bHasAlpha = image.bHasAlpha || (flags & 1u) != 0;
  if (format == 0) format = gfx::kFormatA8R8G8B8;
  createEmptyTexture(image.width, image.height, format);

  if (realWidth >= image.width && realHeight >= image.height) {
    loadSkins(fileName + ".ini");
    copyImageData(image, nullptr, nullptr);
  } else if (flags & 2u) {
    // An image of 1024x512 on a 256x256 texture is halved twice to 256x128, giving a scaleFactor
    // of 4 and a width and height of 1024. Skin rectangles therefore stay in pixels of the
    // full-size image: x = 1024 maps to u = 1 and y = 512 to v = 0.5, where the halved image ends.
    while (realWidth < image.width || realHeight < image.height) {
      image.halveSize();
      scaleFactor *= 2;
    }
    width = scaleFactor * realWidth;
    height = scaleFactor * realHeight;
    loadSkins(fileName + ".ini");
    copyImageData(image, nullptr, nullptr);
  } else {
    loadSkins(fileName + ".ini");
    buildMosaic(image, format);
  }
}

Skin* Texture::getSkin(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= skins.size())
    KIV_ERROR("Texture '%s' has no skin %d (it has %d).", fileName.c_str(), index, getSkinCount());
  return skins[static_cast<size_t>(index)];
}

// The skins belong to the texture, including the pieces that buildMosaic puts into a sub-texture's
// list. Sub-textures are not deleted here; they hang from the subTextures child.
Texture::~Texture() {
  for (Skin* s : skins) delete s;
  skins.clear();
  dxTexture.reset();
}

void Texture::createEmptyTexture(int32_t w, int32_t h, int32_t format) {
  KIV_LOG(" Requesting texture: %dx%d, format %s.", w, h, surfaceFormatName(format).c_str());
  width = realWidth = requestedWidth = w;
  height = realHeight = requestedHeight = h;
  KivGraphics* g = kiv->pKivGraphics;
  if (g->bSimulate256x256TextureHW) realWidth = realHeight = 256;
  // A 16-bit setting overrides the caller's format, with four alpha bits when alpha is wanted and
  // one otherwise.
  if (g->textureBPP == 16) format = bHasAlpha ? gfx::kFormatA4R4G4B4 : gfx::kFormatA1R5G5B5;
  auto tSurfaceFormat = static_cast<gfx::SurfaceFormat>(format);
  // Both sizes and the format go in as requests and come back as what the device granted, so they
  // are read again below.
  KIV_CHECK(
      gfx::createTexture(g->dxDevice.get(), 0, &realWidth, &realHeight, &tSurfaceFormat, &dxTexture),
      "D3DXCreateTexture( kiv->pKivGraphics->dxDevice, &tFlags, (LPDWORD)&realWidth, (LPDWORD)&realHeight, "
      "&tSurfaceFormat, NULL, &dxTexture, &tNumMipMaps )");
  // Texture coordinates must divide by the granted size: if 200x100 was asked for and 256x128
  // granted, the image's right edge lies at u = 200 / 256 = 0.78125.
  width = realWidth;
  height = realHeight;
  if (width != requestedWidth || height != requestedHeight)
    KIV_LOG(" Note! Texture has been resized to %dx%d.", width, height);
  if (tSurfaceFormat != format)
    KIV_LOG(" Note! Texture format has changed to %s.", surfaceFormatName(tSurfaceFormat).c_str());
  dxTexture->getSurfaceDesc(&ddsd);
}

void Texture::loadSkins(const std::string& iniFileName) {
  if (!kiv->pFileManager->fileExists(iniFileName)) {
    auto* quad = new Quad();
    quad->setTexture(this);
    quad->setPixelRect(0, 0, requestedWidth, requestedHeight);
    skins.push_back(quad);
    return;
  }
  for (Skin* s : skins) delete s;
  skins.clear();
  skins.reserve(32);
  MemoryIniFile ini(iniFileName);
  int32_t n = ini.sectionCount;
  KIV_LOG("Texture contains %d skins.", n);
  if (n <= 0) KIV_ERROR("The skin file '%s' describes no skin.", iniFileName.c_str());
  for (int32_t i = 0; i < n; ++i) {
    std::string section = Kiv::format("Skin %d", i);
    int32_t left = ini.getInt(section, "left");
    int32_t top = ini.getInt(section, "top");
    int32_t w = ini.getInt(section, "width");
    int32_t h = ini.getInt(section, "height");
    int32_t adjustX = ini.hasKey(section, "origin_adjust_x") ? ini.getInt(section, "origin_adjust_x") : 0;
    int32_t adjustY = ini.hasKey(section, "origin_adjust_y") ? ini.getInt(section, "origin_adjust_y") : 0;
    // A rectangle outside the image is cut to it; any two numbers of the file add up in 64 bits.
    const auto cut = [](int64_t v, int32_t most) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, most)); };
    // The far edges come from the uncut left and top, so a rectangle that starts outside keeps its
    // true end: left -10 and width 50 give 0 to 40. Cutting left to right afterwards keeps them
    // ordered. In an image 100 wide, left 120 and width 30 give 100 to 100, which is empty, as is
    // any negative width.
    int32_t right = cut(int64_t{left} + w, requestedWidth), bottom = cut(int64_t{top} + h, requestedHeight);
    left = cut(left, right);
    top = cut(top, bottom);

    auto* quad = new Quad();
    quad->setTexture(this);
    quad->setSizeFromUV();
    // A centred sprite of odd size lands on whole pixels half a pixel right and down.
    if (w % 2 != 0) quad->origin.x -= 0.5f;
    if (h % 2 != 0) quad->origin.y += 0.5f;
    // The x adjustment is subtracted and the y adjustment added, matching the signs of the
    // half-pixel steps: width 33 with an adjustment of 4 moves origin.x by -4.5.
    quad->origin.x -= static_cast<float>(adjustX);
    quad->origin.y += static_cast<float>(adjustY);
    quad->setPixelRect(left, top, right, bottom);
    skins.push_back(quad);
  }
}

// Works in two passes: the first cuts the image into sub-textures stored row by row, the second
// replaces each skin with a grid of quads over the tiles it touches. Needs the Quads of loadSkins,
// with rectangles in image pixels.
void Texture::buildMosaic(const MemoryImageFile& image, int32_t format) {
  const bool splitX = realWidth < image.width, splitY = realHeight < image.height;
  const char* fn = "Texture::Texture";
  Logger::logFrom(fn, "Mosaic axis: %s %s", splitX ? "X" : "", splitY ? "Y" : "");
  // Two texels per split axis are kept for the border, so a 256-texel texture carries 254 image
  // pixels. An image 600 wide then has tiles starting at 0, 254 and 508.
  const int32_t tileW = splitX ? realWidth - 2 : realWidth;
  const int32_t tileH = splitY ? realHeight - 2 : realHeight;

  std::vector<Texture*> tiles;
  for (int32_t top = 0; top < image.height; top += tileH) {
    for (int32_t left = 0; left < image.width; left += tileW) {
      gfx::Rect src{left, top, std::min(left + tileW, image.width), std::min(top + tileH, image.height)};
      // The source grows by one pixel on each side to take in the neighbours' edges. At the
      // image's own edge that pixel does not exist, so the source is cut back and, on the left or
      // top, the destination moves to 1 to leave the border free.
      if (splitX) src.left -= 1, src.right += 1;
      if (splitY) src.top -= 1, src.bottom += 1;
      TexelPoint dest;
      const bool clampLeft = src.left < 0, clampTop = src.top < 0;
      const bool clampRight = src.right > image.width, clampBottom = src.bottom > image.height;
      if (clampLeft) src.left = 0, dest.x = 1;
      if (clampTop) src.top = 0, dest.y = 1;
      if (clampRight) src.right = image.width;
      if (clampBottom) src.bottom = image.height;

      auto* sub = new Texture(realWidth, realHeight, format);
      subTextures->addLast(sub);
      sub->bHasAlpha = bHasAlpha;
      sub->copyImageData(image, &src, &dest);
      // The border a neighbour would have given repeats the image's own edge.
      if (clampLeft) {
        gfx::Rect column{src.left, src.top, src.left + 1, src.bottom};
        TexelPoint at{0, dest.y};
        sub->copyImageData(image, &column, &at);
      }
      if (clampTop) {
        gfx::Rect row{src.left, src.top, src.right, src.top + 1};
        TexelPoint at{dest.x, 0};
        sub->copyImageData(image, &row, &at);
      }
      if (clampRight) {
        gfx::Rect column{src.right - 1, src.top, src.right, src.bottom};
        // The border goes right after the copied pixels, not at the texture's edge: in the
        // 600-wide example the last tile copies 507 to 600, 93 pixels, and its border is column
        // 93.
        TexelPoint at{dest.x + src.width(), dest.y};
        sub->copyImageData(image, &column, &at);
      }
      if (clampBottom) {
        gfx::Rect row{src.left, src.bottom - 1, src.right, src.bottom};
        TexelPoint at{dest.x, dest.y + src.height()};
        sub->copyImageData(image, &row, &at);
      }
      tiles.push_back(sub);
    }
  }
  Logger::logFrom(fn, "Created %d subTextures.", static_cast<int>(tiles.size()));

  // Rounds up and must agree with the number of steps in the inner loop above, or the row-major
  // index into tiles picks the wrong one: 599 / 254 + 1 = 3.
  const int32_t tilesPerRow = (image.width - 1) / tileW + 1;
  std::vector<Skin*> mosaics;
  for (Skin* skin : skins) {
    auto* quad = static_cast<Quad*>(skin);
    const PixelRect& r = quad->getRectCoords();
    const int32_t firstColumn = r.left / tileW, firstRow = r.top / tileH;
    // A rectangle cut to nothing by the image's edge covers no tile: an empty skin.
    const bool empty = r.right <= r.left || r.bottom <= r.top;
    // The last covered pixel is right - 1, so a skin that ends exactly on a tile boundary does not
    // claim the next tile.
    const int32_t columns = empty ? 0 : (r.right - 1) / tileW - firstColumn + 1;
    const int32_t rows = empty ? 0 : (r.bottom - 1) / tileH - firstRow + 1;
    auto* mosaic = new SkinMosaic();
    mosaic->setGrid(columns, rows);
    for (int32_t j = 0; j < rows; ++j)
      for (int32_t i = 0; i < columns; ++i) {
        const int32_t offsetX = (firstColumn + i) * tileW, offsetY = (firstRow + j) * tileH;
        // Cuts the skin to this tile and steps over the border. With 254-pixel tiles, a skin from
        // 200 to 300 gives texels 201 to 255 in the first tile and 1 to 47 in the second, 54 + 46
        // = 100 pixels.
        int32_t left = std::clamp(r.left - offsetX, 0, tileW) + (splitX ? 1 : 0);
        int32_t right = std::clamp(r.right - offsetX, 0, tileW) + (splitX ? 1 : 0);
        int32_t top = std::clamp(r.top - offsetY, 0, tileH) + (splitY ? 1 : 0);
        int32_t bottom = std::clamp(r.bottom - offsetY, 0, tileH) + (splitY ? 1 : 0);
        Texture* sub = tiles.at(static_cast<size_t>((firstRow + j) * tilesPerRow + firstColumn + i));
        auto* piece = new Quad();
        piece->setTexture(sub);
        piece->setPixelRect(left, top, right, bottom);
        // The sub-texture's list owns the piece and deletes it; the mosaic's grid refers to the
        // same object.
        sub->skins.push_back(piece);
        mosaic->tiles[static_cast<size_t>(i + columns * j)] = piece;
      }
    mosaic->layout();
    mosaic->origin = quad->origin;
    mosaics.push_back(mosaic);
  }
  // The old quads can go only now, since their rectangles and origins were read in the loop above.
  for (Skin* s : skins) delete s;
  skins = std::move(mosaics);
}

void Texture::copyImageData(const MemoryImageFile& image, const gfx::Rect* sourceRect,
                            const TexelPoint* destPoint) {
  // A partial copy takes unscaled image coordinates, so it is refused once the image has been
  // halved.
  if (sourceRect != nullptr) KIV_ASSERT_AS(scaleFactor == 1, "scaleFactor==1");
  gfx::Rect src = sourceRect != nullptr ? *sourceRect : gfx::Rect{0, 0, image.width, image.height};
  TexelPoint dest = destPoint != nullptr ? *destPoint : TexelPoint{};
  // Never read outside the image.
  src.left = std::clamp(src.left, 0, image.width);
  src.right = std::clamp(src.right, src.left, image.width);
  src.top = std::clamp(src.top, 0, image.height);
  src.bottom = std::clamp(src.bottom, src.top, image.height);
  // Checked after the cut, so it tests the area really written, before raw pointers are used on
  // the locked memory.
  KIV_ASSERT_AS(
      dest.x >= 0 && dest.y >= 0 && dest.x + src.width() <= realWidth && dest.y + src.height() <= realHeight,
      "destPoint->x+sourceRect->Width()<=realWidth && destPoint->y+sourceRect->Height()<=realHeight");

  gfx::SurfaceDesc locked;
  KIV_CHECK(dxTexture->lock(&locked), "dxTexture->Lock(NULL, &ddsd, DDLOCK_WAIT , NULL)");
  const gfx::PixelFormat& pf = locked.pixelFormat;
  // The masks come from the locked surface, so the same loop serves whatever format the device
  // granted.
  const ChannelPacking red(pf.rMask), green(pf.gMask), blue(pf.bMask), alpha(pf.aMask);
  auto* out = static_cast<uint8_t*>(locked.surface);
  const uint8_t* pixels = image.pixels.get();
  for (int32_t y = 0; y < src.height(); ++y) {
    const uint8_t* row = pixels + (static_cast<size_t>(src.top + y) * image.width + src.left) * 4;
    // Rows are stepped by the surface's pitch in bytes, which can exceed the width of a row of
    // texels.
    uint8_t* line = out + static_cast<ptrdiff_t>(dest.y + y) * locked.pitch;
    for (int32_t x = 0; x < src.width(); ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * 4;  // B, G, R, A
      uint32_t value = red.pack(p[2]) + green.pack(p[1]) + blue.pack(p[0]) + alpha.pack(p[3]);
      if (pf.bitCount == 32) {
        reinterpret_cast<uint32_t*>(line)[dest.x + x] = value;
      } else {
        reinterpret_cast<uint16_t*>(line)[dest.x + x] = static_cast<uint16_t>(value);
      }
    }
  }
  KIV_CHECK(dxTexture->unlock(), "dxTexture->Unlock(NULL)");
}

void Texture::bind() {
  kiv->pKivGraphics->dxDevice->setTexture(0, dxTexture.get());
  // Statistics count a texture once per frame however often it is bound. A 16-bit 256x256 texture
  // adds 2 * 256 * 256 = 131072 bytes.
  if (lastFrameBound < kiv->frames) {
    ++kiv->texturesUsed;
    kiv->textureBytesUsed += static_cast<int32_t>(ddsd.pixelFormat.bitCount / 8 * ddsd.width * ddsd.height);
    lastFrameBound = kiv->frames;
  }
}

void Texture::fill(const gfx::Rect* rect, bool white) {
  const gfx::PixelFormat& pf = ddsd.pixelFormat;
  dxTexture->fill(rect, white ? (pf.rMask | pf.gMask | pf.bMask) : 0);
}

UVRect Texture::pixelRect2UV(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  auto fw = static_cast<float>(width), fh = static_cast<float>(height);
  return {static_cast<float>(left) / fw, static_cast<float>(top) / fh, static_cast<float>(right) / fw,
          static_cast<float>(bottom) / fh};
}
