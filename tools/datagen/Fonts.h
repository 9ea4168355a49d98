// The glyph textures of the bitmap fonts: skin i is the glyph of code (first + i).
#pragma once

#include <string>

#include "Manifest.h"
#include "Picture.h"

struct FontTexture {
  Picture picture;
  std::string ini;
  ImageSpec layout;  // the skins as rectangles, for the contact sheet
};

// Not from two threads at once (FreeType shares its library between faces).
FontTexture renderFont(const FontSpec& spec);
