// One image file in device texture memory, cut into skins: a Quad per rectangle of the image's
// skin file (its name with ".ini" appended), or one for the whole image. An image larger than the
// device's textures is halved until it fits, or split into a mosaic of sub-textures with a
// one-texel border along each split axis, whose skins are SkinMosaics. Also makes empty textures
// of a given size to draw into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KivBase.h"
#include "platform/Gfx.h"

class MemoryImageFile;
class Skin;

struct UVRect {
  float u0, v0, u1, v1;
};

struct TexelPoint {
  int32_t x = 0, y = 0;
};

class Texture : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  // flags bit 0: blend with alpha even when the image has none; bit 1: halve an image that is too
  // big instead of splitting it. A format of 0 is A8R8G8B8.
  Texture(const std::string& fileName, uint32_t flags, int32_t format);
  // An empty texture with one skin over the asked size.
  Texture(int32_t width, int32_t height, int32_t format);
  ~Texture() override;

  void createEmptyTexture(int32_t w, int32_t h, int32_t format);
  void loadSkins(const std::string& iniFileName);
  // Null rectangle: the whole image; null point: (0, 0).
  void copyImageData(const MemoryImageFile& image, const plat::gfx::Rect* sourceRect,
                     const TexelPoint* destPoint);
  void bind();
  // White is the colour masks' OR (white with zero alpha), else 0.
  void fill(const plat::gfx::Rect* rect, bool white);
  UVRect pixelRect2UV(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

  plat::gfx::Texture* getDxTexture() const { return dxTexture.get(); }
  bool getHasAlpha() const { return bHasAlpha; }
  int32_t getSkinCount() const { return static_cast<int32_t>(skins.size()); }
  // A skin the texture lacks is a fatal data error that names the image.
  Skin* getSkin(int32_t index) const;

  int32_t width = 0;
  int32_t height = 0;
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;
  std::unique_ptr<plat::gfx::Texture> dxTexture;
  std::vector<Skin*> skins;
  bool bHasAlpha = true;
  plat::gfx::SurfaceDesc ddsd;
  KivBase* subTextures = nullptr;
  int32_t lastFrameBound = 0;
  int32_t realWidth = 0;
  int32_t realHeight = 0;
  int32_t scaleFactor = 1;
  std::string fileName;  // the image's; empty for an empty texture

 private:
  void buildMosaic(const MemoryImageFile& image, int32_t format);
};
