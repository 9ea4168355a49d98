// The two steps that hand the made data to the project's own file formats.
#pragma once

#include <string>

#include "Picture.h"

// Writes a picture as the image file its name asks for (".tga", or ".jpg" at the given quality).
void writeImageFile(const std::string& path, const Picture& picture, int jpegQuality);

// Packs every file below the folder, under its relative path, into the archive.
void packArchive(const std::string& archivePath, const std::string& folder);
