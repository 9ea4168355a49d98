// The display device: reads its settings, lists the display devices, modes and texture formats,
// chooses the display mode, builds the front and back buffers and the 3-D device with its
// fall-back chain, and sets the global render state. It fixes the logical play field
// (fovWidth x fovHeight, origin at the centre, y up) in which every screen position is given.
// Presents each frame, loses and regains the device, and saves screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/RuntimeClass.h"
#include "platform/Gfx.h"
#include "platform/Math.h"

class Surface;
class Context;

class KivGraphics : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  KivGraphics();
  ~KivGraphics() override;

  void allocateDXobjects();
  // True when "WxHxB" (or "WxH" with any depth, for a bpp of 0) is a whole entry of the mode list.
  bool isModeAvailable(int32_t width, int32_t height, int32_t bpp) const;
  void resetGammaRamp();
  void setGlobalRenderState();
  void present();
  void release();
  void saveSettings();

  // The back buffer to a file whose name picks the type (".tga", ".bmp", ".jpg", in that order);
  // a TGA takes its alpha from a second rendering of the scene root.
  void saveScreenshot(const std::string& fileName, Context* sceneRoot);
  void dumpCaps();
  void dump3DDeviceCaps();
  void getMemoryStats();

  void DirectDrawEnumerateExCallback(const char* description, const char* driverName);
  void enumModesCallback(const plat::gfx::DisplayMode& mode);
  void enumTextureFormatsCallback(const plat::gfx::PixelFormat& format);

  std::unique_ptr<plat::gfx::Display> dxDraw;
  std::unique_ptr<plat::gfx::Direct3D> dxD3D;
  std::unique_ptr<plat::gfx::Device> dxDevice;
  const plat::gfx::DeviceKind* deviceGuid = nullptr;  // the kind made; null while released
  Surface* pFrontSurface = nullptr;
  Surface* pBackSurface = nullptr;
  plat::math::Vec3 texelAlignment;
  bool bFullScreen = false;
  bool bBackfaceClip = false;
  bool bAlphaBlend = false;
  bool bBilinearFilter = false;
  bool bAlphaTest = false;
  bool bUseVSync = false;
  bool bDither = false;
  bool bEnableFontCache = false;
  bool bSimulate256x256TextureHW = false;
  int32_t backBufferCount = 0;
  int32_t fovWidth = 0, fovHeight = 0;
  int32_t screenWidth = 0, screenHeight = 0;
  int32_t bpp = 0;
  int32_t textureBPP = 0;
  float aspect = 0.0f;
  bool bBrokenAlphaOp = false;
  bool bTFACTORSupport = false;
  int32_t preferredDeviceType = 0;
  bool bAlphaMaskPass = false;
  std::string textureFormats;
  std::string videoModes;
  int32_t textureMemoryFree = 0, textureMemoryTotal = 0;

 private:
  void readSettings();
  void chooseDisplayMode();
  // The alpha pass's red channel becomes the screenshot's alpha; false when the back buffer cannot be read.
  bool applyAlphaPass(uint32_t* pixels);
};

// The name of a surface format ("D3DX_SF_A8R8G8B8"), or "unknown(%i)".
std::string surfaceFormatName(int32_t format);
