// The two steps that hand the made data to the project's own file formats.
#pragma once

#include <string>
#include <vector>

#include "Picture.h"

// Writes a picture as the image file its name asks for (".tga", or ".jpg" at the given quality).
void writeImageFile(const std::string& path, const Picture& picture, int jpegQuality);

struct Member {
  std::string name;  // the name in the archive
  std::string path;  // the made file on disk
};
// Packs the members, in this order, into the archive.
void packArchive(const std::string& archivePath, const std::vector<Member>& members);
