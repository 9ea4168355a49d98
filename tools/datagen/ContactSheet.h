// A sheet of every texture with its skins outlined and numbered, for review by eye.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"
#include "Picture.h"

struct SheetEntry {
  const ImageSpec* layout;
  const Picture* picture;
};

void writeContactSheet(const std::string& path, const std::vector<SheetEntry>& entries);
