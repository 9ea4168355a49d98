/*
 * Reads the manifest line by line into lists of images, fonts, sounds and music. An unindented
 * line starts a new entry, and an indented one adds skins or a layer to the latest image or sound,
 * as the block variable allows. Each line is stripped of its comment, split at white space and
 * parted into plain fields and options. A line that fits nowhere throws, so the caller never gets
 * half a manifest.
 */
#include "Manifest.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Splits words into the positional ones and the key=value options.
std::vector<std::string> positional(const std::vector<std::string>& words, Params& params) {
  std::vector<std::string> plain;
  for (const auto& word : words) {
    // Only the first equals sign splits, so "a=b=c" sets a to "b=c".
    auto eq = word.find('=');
    if (eq == std::string::npos)
      plain.push_back(word);
    else
      params.set(word.substr(0, eq), word.substr(eq + 1));
  }
  return plain;
}

// Has to run before fields are read with [], which does not check its range.
void need(const std::vector<std::string>& words, size_t n, const std::string& line) {
  if (words.size() < n) throw std::runtime_error("manifest: too few fields in '" + line + "'");
}

std::pair<int, int> pair(const std::string& text) {
  auto parts = split(text, ',');
  return {std::stoi(parts.at(0)), std::stoi(parts.at(1))};
}

// A "skins" line: a group of equal cells laid out in rows from a start point.
void addCells(ImageSpec& image, const std::vector<std::string>& words, const Params& params, int& cursorY) {
  int count = std::stoi(words[1]), w = std::stoi(words[2]), h = std::stoi(words[3]);
  // Without "at", the group starts at the left edge, below all the skins so far.
  auto [x0, y0] = params.has("at") ? pair(params.str("at")) : std::pair<int, int>{0, cursorY};
  // As many columns as fit to the right of x0, but at least one, since the loop divides by it: 256
  // wide with cells of 60 gives 4. The default is worked out even when "cols" is given, so w must
  // not be 0.
  int columns = static_cast<int>(params.num("cols", std::max(1, (image.width - x0) / w)));
  for (int i = 0; i < count; ++i) {
    // Fills row by row: with 4 columns, cell 5 lands in column 1 of row 1.
    SkinSpec skin{x0 + i % columns * w, y0 + i / columns * h, w, h};
    skin.art = words[4];
    skin.params = params;
    skin.index = i;
    skin.count = count;
    image.skins.push_back(skin);
  }
  // The row count is rounded up, so 6 cells in 4 columns take 2 rows. The maximum keeps the cursor
  // from moving back up when "at" places a group higher.
  cursorY = std::max(cursorY, y0 + (count + columns - 1) / columns * h);
}

void addSkin(ImageSpec& image, const std::vector<std::string>& words, const Params& params, int& cursorY) {
  // index stays 0 and count 1, making a single skin a group of its own; the "adj" loop in
  // readManifest relies on that.
  SkinSpec skin{std::stoi(words[1]), std::stoi(words[2]), std::stoi(words[3]), std::stoi(words[4])};
  skin.art = words[5];
  skin.params = params;
  image.skins.push_back(skin);
  cursorY = std::max(cursorY, skin.top + skin.height);
}

}  // namespace

Manifest readManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Manifest manifest;
  enum class Block { None, Image, Sound } block = Block::None;
  int cursorY = 0;
  for (std::string line; std::getline(in, line);) {
    stripComment(line);
    auto words = tokens(line);
    if (words.empty()) continue;
    Params params;
    auto plain = positional(words, params);
    const std::string& kind = plain.at(0);
    // Only a space counts as indentation, so a line that starts with a tab is read as a new entry.
    bool indented = line[0] == ' ';
    if (!indented) need(plain, 3, line);
    if (!indented && (kind == "image" || kind == "font")) {
      need(plain, 5, line);
      std::vector<std::string> names = split(plain[4], ',');
      int w = std::stoi(plain[2]), h = std::stoi(plain[3]);
      if (kind == "image") {
        manifest.images.push_back({plain[1], names, w, h, params, {}});
        block = Block::Image;
        cursorY = 0;
      } else {
        manifest.fonts.push_back({plain[1], names, w, h, params});
        // Fonts take no indented lines; with no block open, one that follows is rejected.
        block = Block::None;
      }
    } else if (!indented && kind == "sound") {
      manifest.sounds.push_back({plain[1], split(plain[2], ','), params, {}});
      block = Block::Sound;
    } else if (!indented && kind == "music") {
      manifest.music.push_back({plain[1], split(plain[2], ','), params});
      block = Block::None;
    } else if (indented && block == Block::Image && kind == "skins") {
      need(plain, 5, line);
      addCells(manifest.images.back(), plain, params, cursorY);
    } else if (indented && block == Block::Image && kind == "skin") {
      need(plain, 6, line);
      addSkin(manifest.images.back(), plain, params, cursorY);
    } else if (indented && block == Block::Sound && kind == "layer") {
      manifest.sounds.back().layers.push_back(params);
    } else {
      throw std::runtime_error("manifest: unexpected line '" + line + "'");
    }
    if (block == Block::Image && indented && params.has("adj")) {
      auto parts = split(params.str("adj"), ',');
      auto& skins = manifest.images.back().skins;
      // Goes back from the newest skin to the one with index 0, the first of the group this line
      // added, so earlier groups keep their own values.
      for (auto it = skins.rbegin(); it != skins.rend(); ++it) {
        it->adjustX = std::stod(parts.at(0));
        it->adjustY = std::stod(parts.at(1));
        if (it->index == 0) break;
      }
    }
  }
  return manifest;
}
