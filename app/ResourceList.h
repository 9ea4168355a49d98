// The textures, sounds and music that start-up loads and registers under their resource names, in loading
// order.
#pragma once

#include <cstdint>

class Texture;

struct TextureResource {
  // A skin setting after loading: an anchor code (Skin::setAnchor) or, as kResetOrigin, the
  // origin back to the centre; skin kEverySkin applies it to all.
  struct Anchor {
    int16_t skin;
    int16_t code;
  };
  static constexpr int16_t kEverySkin = -1;
  static constexpr int16_t kResetOrigin = -1;

  const char* name;
  const char* file;
  uint32_t flags;      // 1: alpha forced; 2: halved to fit
  bool registerSkins;  // "%s:%d" names for every skin
  Anchor anchors[5];
  int anchorCount;

  // The anchors applied to the loaded texture's skins.
  void anchorSkins(Texture* texture) const;
};

struct SoundResource {
  const char* name;
  const char* file;
  uint32_t flags;  // the mixer's sample flags
  int maxPlaybacks;
  double minReplayInterval = 0.0;
};

struct MusicResource {
  const char* name;
  const char* file;
  uint32_t flags;  // the loop flag, or 0
};

extern const TextureResource kProgressBarTexture;
// The music first, then the two jingles that play as sounds, the textures, the sound effects.
extern const MusicResource kMusicResources[];
extern const int kMusicResourceCount;
extern const SoundResource kJingleResources[];
extern const int kJingleResourceCount;
extern const SoundResource kSoundResources[];
extern const int kSoundResourceCount;
extern const TextureResource kTextureResources[];
extern const int kTextureResourceCount;
