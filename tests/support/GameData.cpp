#include "support/GameData.h"

#include "app/Global.h"
#include "app/ResourceList.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "platform/Audio.h"

namespace {

constexpr const char* kTextures[] = {"spaceship",
                                     "exhaustSpaceship",
                                     "networkPredictor",
                                     "circleBlur",
                                     "speechBubble",
                                     "ring",
                                     "hud",
                                     "explosion",
                                     "smoke",
                                     "flareBig",
                                     "flareSmall",
                                     "spark",
                                     "feather",
                                     "ring2",
                                     "particle1",
                                     "glint",
                                     "energyPull",
                                     "warningStrip",
                                     "laser",
                                     "laserGreen",
                                     "lightning",
                                     "plasmaSmooth",
                                     "plasmaNoise",
                                     "fontSmallOutlineTex",
                                     "mousePointer",
                                     "starfield",
                                     "starfieldHyperspace",
                                     "debugCircle",
                                     "vorpletBody",
                                     "vorpletBlink",
                                     "vorpletWings",
                                     "vorpletBalloon",
                                     "asteroid",
                                     "asteroidLava",
                                     "comet",
                                     "cometTail",
                                     "present",
                                     "bugle",
                                     "eggShip",
                                     "flyingSaucer",
                                     "rocket",
                                     "vorpletBoss",
                                     "bossClothesNaked",
                                     "bossMotherHen",
                                     "sphereship",
                                     "bossUfo",
                                     "lasergun",
                                     "zelmSurface",
                                     "zelmRaygun",
                                     "zelmZelm",
                                     "zelmWhite",
                                     "percentage",
                                     "button",
                                     "editbox",
                                     "medals",
                                     "autoConfigure",
                                     "worldmap",
                                     "pushpin",
                                     "scoreboard",
                                     "progressBoss",
                                     "logo",
                                     "ladder",
                                     "fontTinyTex",
                                     "fontSmallTex",
                                     "fontMediumTex",
                                     "fontLargeTex1",
                                     "fontLargeTex2",
                                     "fontLargeTex3",
                                     "bulletDefault",
                                     "bulletFork",
                                     "bulletNeutron",
                                     "bulletGatling",
                                     "thickLaser"};

struct SoundFile {
  const char* name;
  const char* file;
};
constexpr SoundFile kSounds[] = {{"mouseClick", "sfx/clickXP.ogg"},
                                 {"messageBeep", "sfx/(messagebeep).ogg"},
                                 {"speechBeep", "sfx/(speechbeep).ogg"},
                                 {"explosionPlayer", "sfx/(playerexplosion).ogg"},
                                 {"overheat", "sfx/(overheat).ogg"},
                                 {"overheatBeep", "sfx/(overheatBeep).ogg"},
                                 {"bonusBeep", "sfx/(beep).ogg"},
                                 {"extraLife", "sfx/(extraLife).ogg"},
                                 {"extraMissile", "sfx/(extraMissile).ogg"},
                                 {"hyperspaceEngine", "sfx/(hyperspaceengine).ogg"},
                                 {"hyperspaceEngineStop", "sfx/(hyperspaceenginestop).ogg"},
                                 {"soundMinorWin", "sfx/music/VQ4MinorWinTheme.ogg"},
                                 {"soundGameOver", "sfx/music/VQ4GameOverTheme.ogg"},
                                 {"vorpPluck1", "sfx/vorplet1b1(pluck).ogg"},
                                 {"vorpPluck2", "sfx/vorplet1b2(pluck).ogg"},
                                 {"vorpPluck3", "sfx/vorplet2a1(pluck).ogg"},
                                 {"vorpPluck4", "sfx/vorplet3b1(pluck).ogg"},
                                 {"vorpPluck5", "sfx/vorplet3b2(pluck).ogg"},
                                 {"vorpPluck6", "sfx/vorplet5b(pluck).ogg"},
                                 {"vorpDie1", "sfx/vorplet1a(die).ogg"},
                                 {"vorpDie2", "sfx/vorplet2b(die).ogg"},
                                 {"vorpDie3", "sfx/vorplet3a(die).ogg"},
                                 {"vorpDie4", "sfx/vorplet4a(die).ogg"},
                                 {"vorpDie5", "sfx/vorplet4b(die).ogg"},
                                 {"vorpDie6", "sfx/vorplet5a(die).ogg"},
                                 {"vorpBossCry", "sfx/(vorpbossCry).ogg"},
                                 {"vorpBossDie", "sfx/(vorpbossDie).ogg"},
                                 {"ricochet1", "sfx/(ricochet1).ogg"},
                                 {"ricochet2", "sfx/(ricochet2).ogg"},
                                 {"ricochet3", "sfx/(ricochet3).ogg"},
                                 {"rock1", "sfx/(rock1).ogg"},
                                 {"rock2", "sfx/(rock2).ogg"},
                                 {"rock3", "sfx/(rock3).ogg"},
                                 {"rock4", "sfx/(rock4).ogg"},
                                 {"zelmCrack1", "sfx/(zelmcrack1).ogg"},
                                 {"zelmCrack2", "sfx/(zelmcrack2).ogg"},
                                 {"zelmCrack3", "sfx/(zelmcrack3).ogg"},
                                 {"zelmCrack4", "sfx/(zelmcrack4).ogg"},
                                 {"eggShellCrack", "sfx/(eggshellcrack).ogg"},
                                 {"zelmBubble", "sfx/(bubble).ogg"},
                                 {"eggDrop", "sfx/(eggdrop).ogg"},
                                 {"saucerEngine", "sfx/(saucer).ogg"},
                                 {"zelmBeamCharge", "sfx/(zelmbeamcharge).ogg"},
                                 {"loseClothing", "sfx/(loseclothing).ogg"},
                                 {"bugleZap", "sfx/(buglezap).ogg"},
                                 {"zigzagZap", "sfx/(zigzagzap).ogg"},
                                 {"tubePop", "sfx/(tubepop).ogg"},
                                 {"bugleBeep", "sfx/(bugleBeep).ogg"},
                                 {"balloonPop", "sfx/(balloonPop).ogg"},
                                 {"balloonDeflate", "sfx/(balloonDeflate).ogg"},
                                 {"sleighBells", "sfx/(sleigh).ogg"},
                                 {"explosionBoss", "sfx/(bossexplosion).ogg"},
                                 {"explosionMedium", "sfx/(mediumExplosion).ogg"},
                                 {"explosionSmall", "sfx/(smallExplosion).ogg"},
                                 {"rocketSound", "sfx/(rocket).ogg"},
                                 {"defaultWeaponSound", "sfx/(defaultweapon).ogg"},
                                 {"greenWeaponSound", "sfx/(greenWeaponSound).ogg"},
                                 {"forkWeaponSound", "sfx/(sword).ogg"},
                                 {"gatlingSound", "sfx/(gatling).ogg"}};
constexpr SoundFile kMusic[] = {
    {"musicTheme", "sfx/music/VQ4MainThemeFinal.ogg"}, {"musicBossFight", "sfx/music/VQ4BossBattleTheme.ogg"},
    {"musicZelm", "sfx/music/ZelmStarFinalTheme.ogg"}, {"musicGame1", "sfx/music/JingleBells.ogg"},
    {"musicGame2", "sfx/music/DeckTheHalls.ogg"},      {"musicGame3", "sfx/music/12DaysofChristmas.ogg"},
    {"musicWin", "sfx/music/VQ4MajorWinTheme.ogg"}};

void keep(const std::string& name, KivBase* object) {
  global->pResourceNode->addLast(object);
  kiv->pResourceManager->addResource(name, object, false);
}

void keepTexture(const TextureResource& r) {
  auto* texture = new Texture(r.file, r.flags, 0);
  keep(r.name, texture);
  if (r.registerSkins)
    for (int32_t s = 0; s < texture->getSkinCount(); ++s)
      kiv->pResourceManager->addResource(Kiv::format("%s:%d", r.name, s), texture->getSkin(s), false);
  r.applyAnchors(texture);
}

}  // namespace

void loadGameData() {
  ResourceManager* resources = kiv->pResourceManager;
  if (resources->find(kTextures[0], false) != nullptr) return;
  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
  if (global->pResourceNode == nullptr) global->pResourceNode = new KivBase();
  for (const char* name : kTextures)
    for (int i = 0; i < kTextureResourceCount; ++i)
      if (std::string(kTextureResources[i].name) == name) keepTexture(kTextureResources[i]);
  for (const SoundFile& s : kSounds) keep(s.name, new Sound(s.file, plat::audio::kSampleOverPos, 2));
  for (const SoundFile& m : kMusic) keep(m.name, new SoundStream(m.file, plat::audio::kSampleLoop));
  keep("musicMenu", new SoundStream("sfx/music/VQ4ChristmasTheme.ogg", plat::audio::kSampleLoop));
  // The five fonts as start-up builds them, without its progress frames.
  global->buildFonts(false);
}
