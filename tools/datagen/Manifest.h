// The manifest (data/manifest.txt): one block per archive member saying how it is made.
#pragma once

#include <string>
#include <vector>

#include "Params.h"

// One skin rectangle and the drawing routine that fills it.
struct SkinSpec {
  SkinSpec() = default;
  SkinSpec(int l, int t, int w, int h) : left(l), top(t), width(w), height(h) {}
  int left = 0, top = 0, width = 0, height = 0;
  double adjustX = 0, adjustY = 0;
  std::string art;
  Params params;
  int index = 0;  // within its group of cells
  int count = 1;
};

struct ImageSpec {
  std::string file;
  std::vector<std::string> names;
  int width = 0, height = 0;
  Params params;  // jpeg=quality, bleed=white|black
  std::vector<SkinSpec> skins;
};

struct FontSpec {
  std::string file;
  std::vector<std::string> names;
  int width = 0, height = 0;
  Params params;
};

struct SoundSpec {
  std::string file;
  std::vector<std::string> names;
  Params params;
  std::vector<Params> layers;
};

struct MusicSpec {
  std::string file;
  std::vector<std::string> names;
  Params params;
};

struct Manifest {
  std::vector<ImageSpec> images;
  std::vector<FontSpec> fonts;
  std::vector<SoundSpec> sounds;
  std::vector<MusicSpec> music;
};

Manifest readManifest(const std::string& path);
