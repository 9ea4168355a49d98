// The data set the build made: every file of the start-up list is in the archive and reads with
// the game's own readers, each texture has the skins the game uses, and each sound decodes at its
// rate and length, looping ones without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/MemoryImageFile.h"
#include "engine/core/MemoryIniFile.h"
#include "support/FatalError.h"
#include "support/SoundCheck.h"
#include "support/TestEngine.h"

namespace {

// How many skins a texture must have, compared with the size of the list that DataSet::skins
// returns. An exact count catches extra skins as well as lost ones; a lower bound lets the image
// carry more, as with asteroid, where 41 or more will do.
struct Skins {
  int count;
  bool exact;  // else at least `count`
  // These two makers let a table row say which comparison it wants, where a bare true or false
  // would be easy to mix up.
  static constexpr Skins exactly(int n) { return {n, true}; }
  static constexpr Skins atLeast(int n) { return {n, false}; }
};

// A row of the texture table. The name is the key by which the band, tint and font tables find the
// row through texture(); the file is the path in the archive. Two names may share a file, as
// progressBar and percentage do. The file is then checked once for each name, so both rows have to
// agree on its skins.
struct TextureEntry {
  const char* name;
  const char* file;
  Skins skins;
};

// Decides the format a sound must decode to: Music is 44100 Hz stereo, Effect is mono at 22050 or
// 44100 Hz. Short pieces such as soundMinorWin are Music as well, so the kind does not tell
// whether a sound loops.
enum class Kind { Effect, Music };

struct SoundEntry {
  const char* name;
  const char* file;
  Kind kind;
  // The shortest and longest length allowed, both included, measured on the decoded sound as
  // frames divided by rate.
  double minSeconds, maxSeconds;
  // Chooses how the end of the sound is judged: a looping one must join its own start, a one-shot
  // must fade to silence. The win theme is listed both ways, as musicWin and musicWinNoLoop, so
  // that one file has to pass both checks.
  bool loops;
};

// The textures of the start-up list with the skins the game looks up.
const TextureEntry kTextures[] = {
    {"progressBar", "system/progressbar.tga", Skins::exactly(2)},
    {"osstudios", "system/osstudios.tga", Skins::exactly(1)},
    {"languageFlags", "system/languageflags.tga", Skins::atLeast(1)},
    {"fontTinyTex", "system/font-tiny.tga", Skins::exactly(223)},
    {"fontSmallTex", "system/font-small.tga", Skins::exactly(256)},
    {"fontSmallOutlineTex", "system/font-small-outline.tga", Skins::exactly(256)},
    {"fontMediumTex", "system/font-medium.tga", Skins::exactly(256)},
    {"fontLargeTex1", "system/font-large-1.tga", Skins::exactly(75)},
    {"fontLargeTex2", "system/font-large-2.tga", Skins::exactly(46)},
    {"fontLargeTex3", "system/font-large-3.tga", Skins::exactly(135)},
    {"autoConfigure", "system/autoconfigure.tga", Skins::exactly(4)},
    {"mousePointer", "system/mousepointer.tga", Skins::atLeast(1)},
    {"networkPredictor", "gfx/networkPredictor.tga", Skins::exactly(1)},
    {"crosshair", "gfx/crosshair.tga", Skins::exactly(1)},
    {"worldmap", "gfx/worldmap_VQ4.jpg", Skins::exactly(1)},
    {"pushpin", "gfx/pushpin.tga", Skins::atLeast(1)},
    {"ladder", "gfx/dashedline.tga", Skins::exactly(2)},
    {"mapMarker", "gfx/mapMarker.tga", Skins::exactly(1)},
    {"logo", "yorn-edition/gfx/logo.tga", Skins::exactly(6)},
    {"starfield", "gfx/starfield.jpg", Skins::exactly(1)},
    {"starfieldHyperspace", "gfx/starfield-hyperspace.jpg", Skins::exactly(1)},
    {"galaxy", "gfx/galaxy.jpg", Skins::exactly(1)},
    {"debugCircle", "gfx/debugcircle.tga", Skins::exactly(1)},
    {"debugGroup", "gfx/debuggroup.tga", Skins::exactly(1)},
    {"editbox", "gfx/editbox.tga", Skins::exactly(2)},
    {"button", "gfx/button.tga", Skins::exactly(3)},
    {"speechBubble", "gfx/speechbubble.tga", Skins::exactly(2)},
    {"scoreboard", "gfx/scoreboard.tga", Skins::exactly(1)},
    {"hud", "gfx/hud.tga", Skins::exactly(5)},
    {"percentage", "system/progressbar.tga", Skins::exactly(2)},
    {"progressBoss", "gfx/progressBoss.tga", Skins::exactly(2)},
    {"medals", "gfx/medals.tga", Skins::exactly(13)},
    {"circleBlur", "gfx/circleblur.tga", Skins::exactly(5)},
    {"smoke", "gfx/smoke.tga", Skins::atLeast(1)},
    {"explosion", "gfx/explosion.tga", Skins::atLeast(1)},
    {"ring", "gfx/ring.tga", Skins::exactly(4)},
    {"ring2", "gfx/ring2.tga", Skins::exactly(1)},
    {"glint", "gfx/glint.tga", Skins::exactly(1)},
    {"warningStrip", "gfx/warningstrip.tga", Skins::exactly(1)},
    {"feather", "gfx/feather_anim.tga", Skins::atLeast(1)},
    {"particle1", "gfx/particle-1.tga", Skins::exactly(1)},
    {"exhaust", "gfx/exhaust.tga", Skins::exactly(1)},
    {"energyPull", "gfx/energypull.tga", Skins::exactly(1)},
    {"spark", "gfx/spark.tga", Skins::exactly(2)},
    {"flareBig", "gfx/flarebig.tga", Skins::exactly(1)},
    {"flareSmall", "gfx/flareSmall.tga", Skins::exactly(4)},
    {"splatWhite", "gfx/splat_white.tga", Skins::exactly(1)},
    {"splatZelm", "gfx/splat_zelm.tga", Skins::exactly(1)},
    {"blackHole", "gfx/blackhole.tga", Skins::exactly(1)},
    {"sun", "gfx/sun.tga", Skins::exactly(1)},
    {"sunCorona", "gfx/sun-corona.tga", Skins::exactly(1)},
    {"earth", "gfx/earth.tga", Skins::exactly(1)},
    {"asteroid", "yorn-edition/gfx/asteroid.tga", Skins::atLeast(41)},
    {"flyingSaucer", "gfx/flyingSaucer.tga", Skins::atLeast(1)},
    {"giftbox", "gfx/giftbox.tga", Skins::atLeast(1)},
    {"giftbow", "gfx/giftbow.tga", Skins::atLeast(1)},
    {"atom", "gfx/atom.tga", Skins::atLeast(1)},
    {"coin", "gfx/coin.tga", Skins::atLeast(1)},
    {"eggBreak", "gfx/eggbreak.tga", Skins::atLeast(1)},
    {"introZelmStar", "gfx/zelmstar-intro.tga", Skins::atLeast(6)},
    {"introBoss", "gfx/introBoss.tga", Skins::exactly(1)},
    {"spaceBurger", "gfx/spaceburger.tga", Skins::exactly(2)},
    {"introEgg", "gfx/introEgg.tga", Skins::exactly(1)},
    {"underConstruction", "gfx/underconstruction.tga", Skins::exactly(1)},
    {"roadSignFood", "gfx/roadSignFood.tga", Skins::exactly(1)},
    {"spaceship", "gfx/spaceship.tga", Skins::atLeast(1)},
    {"spaceship360", "gfx/spaceship360.tga", Skins::atLeast(1)},
    {"bulletDefault", "gfx/bulletDefault.tga", Skins::exactly(2)},
    {"bulletNeutron", "gfx/bulletNeutron.tga", Skins::exactly(3)},
    {"bulletGatling", "gfx/bulletGatling.tga", Skins::exactly(2)},
    {"bulletPurpleBolt", "gfx/bulletPurpleBolt.tga", Skins::exactly(1)},
    {"bulletZigZag", "gfx/bulletZigZag.tga", Skins::exactly(1)},
    {"lightning", "gfx/lightning-redone.tga", Skins::exactly(1)},
    {"laser", "gfx/laser.tga", Skins::exactly(4)},
    {"laserGreen", "gfx/laserGreen.tga", Skins::exactly(1)},
    {"thickLaser", "gfx/thicklaser.tga", Skins::exactly(1)},
    {"taperBeamRed", "gfx/taperBeamRed.tga", Skins::exactly(1)},
    {"taperBeamGreen", "gfx/taperBeamGreen.tga", Skins::exactly(1)},
    {"taperBeamZelm", "gfx/taperBeamZelm.tga", Skins::exactly(1)},
    {"tentacle", "gfx/tentacle.tga", Skins::exactly(2)},
    {"exhaustSpaceship", "gfx/exhaust2.tga", Skins::exactly(4)},
    {"superMissile", "gfx/supermissile.tga", Skins::atLeast(1)},
    {"fryingPan", "gfx/fryingpan.tga", Skins::atLeast(1)},
    {"food", "gfx/food.tga", Skins::exactly(9)},
    {"egg", "gfx/egg.tga", Skins::exactly(4)},
    {"present", "gfx/present.tga", Skins::exactly(2)},
    {"vorpletWings", "gfx/vorpletWings.tga", Skins::atLeast(1)},
    {"vorpletBody", "yorn-edition/gfx/vorpletBody.tga", Skins::exactly(25)},
    {"vorpletBlink", "yorn-edition/gfx/vorpletBlink.tga", Skins::exactly(1)},
    {"vorpletBalloon", "gfx/vorpletBalloon.tga", Skins::exactly(6)},
    {"vorpletBoss", "yorn-edition/gfx/vorpletboss.tga", Skins::exactly(2)},
    {"vorpletBossHead", "gfx/vorpletbosshead.tga", Skins::atLeast(1)},
    {"vorpletBossHeadYorn", "yorn-edition/gfx/vorpletbosshead.tga", Skins::atLeast(1)},
    {"vorpletBossWing", "gfx/vorpletbosswing.tga", Skins::exactly(1)},
    {"bossClothesGloves", "gfx/bossclothes_gloves.tga", Skins::exactly(2)},
    {"bossClothesGloves_0", "gfx/bossclothes_gloves.tga", Skins::exactly(2)},
    {"bossClothesScarf", "gfx/bossclothes_scarf.tga", Skins::exactly(1)},
    {"bossClothesScarf_0", "gfx/bossclothes_scarf.tga", Skins::exactly(1)},
    {"bossClothesBoots", "gfx/bossclothes_boots.tga", Skins::exactly(1)},
    {"bossClothesBoots_0", "gfx/bossclothes_boots.tga", Skins::exactly(1)},
    {"bossClothesCap", "gfx/bossclothes_cap.tga", Skins::exactly(1)},
    {"bossClothesCap_0", "gfx/bossclothes_cap.tga", Skins::exactly(1)},
    {"bossClothesPants", "gfx/bossclothes_pants.tga", Skins::exactly(1)},
    {"bossClothesPants_0", "gfx/bossclothes_pants.tga", Skins::exactly(1)},
    {"bossClothesCoat", "gfx/bossclothes_coat.tga", Skins::exactly(1)},
    {"bossClothesCoat_0", "gfx/bossclothes_coat.tga", Skins::exactly(1)},
    {"bossClothesShirt", "gfx/bossclothes_shirt.tga", Skins::exactly(1)},
    {"bossClothesShirt_0", "gfx/bossclothes_shirt.tga", Skins::exactly(1)},
    {"bossClothesUnderwear", "gfx/bossclothes_underwear.tga", Skins::exactly(1)},
    {"bossClothesUnderwear_0", "gfx/bossclothes_underwear.tga", Skins::exactly(1)},
    {"bossClothesUndershirt", "gfx/bossclothes_undershirt.tga", Skins::exactly(1)},
    {"bossClothesUndershirt_0", "gfx/bossclothes_undershirt.tga", Skins::exactly(1)},
    {"bossClothesNaked", "gfx/bossclothes_naked.tga", Skins::exactly(1)},
    {"bossUfo", "gfx/ufoboss.tga", Skins::atLeast(1)},
    {"lasergun", "gfx/lasergun.tga", Skins::exactly(5)},
    {"rocket", "gfx/rocket.tga", Skins::exactly(1)},
    {"bossMotherHen", "gfx/motherHen.tga", Skins::exactly(2)},
    {"eggShip", "gfx/eggship.tga", Skins::exactly(1)},
    {"bugle", "gfx/bugle.tga", Skins::exactly(1)},
    {"grandOpening", "gfx/grandopening.tga", Skins::exactly(1)},
    {"saturn", "gfx/saturn.tga", Skins::exactly(1)},
    {"billboard", "gfx/billboard.tga", Skins::exactly(1)},
    {"starliner", "gfx/starliner.tga", Skins::exactly(1)},
    {"confusingSign", "gfx/confusingsign.tga", Skins::exactly(1)},
    {"plasmaSmooth", "gfx/plasmaSmooth.tga", Skins::exactly(1)},
    {"plasmaNoise", "gfx/plasmaNoise.tga", Skins::exactly(1)},
    {"bulletFork", "gfx/bulletFork.tga", Skins::exactly(2)},
    {"sphereship", "gfx/sphereship.tga", Skins::exactly(1)},
    {"asteroidLava", "gfx/asteroid-lava.tga", Skins::atLeast(1)},
    {"comet", "gfx/comet.tga", Skins::exactly(1)},
    {"cometTail", "gfx/cometTail.tga", Skins::exactly(1)},
    {"zelmSurface", "gfx/zelmSurface.tga", Skins::exactly(1)},
    {"zelmRaygun", "gfx/zelmRaygun.tga", Skins::exactly(1)},
    {"zelmZelm", "gfx/zelmZelm.tga", Skins::exactly(1)},
    {"zelmWhite", "gfx/zelmWhite.tga", Skins::exactly(1)},
    {"snowFlake", "yorn-edition/gfx/snowflake.tga", Skins::exactly(1)},
};

// The sounds and music streams of the start-up list.
const SoundEntry kSounds[] = {
    {"musicMenu", "sfx/music/VQ4ChristmasTheme.ogg", Kind::Music, 45, 150, true},
    {"musicTheme", "sfx/music/VQ4MainThemeFinal.ogg", Kind::Music, 45, 150, true},
    {"musicBossFight", "sfx/music/VQ4BossBattleTheme.ogg", Kind::Music, 45, 150, true},
    {"musicZelm", "sfx/music/ZelmStarFinalTheme.ogg", Kind::Music, 45, 150, true},
    {"musicGame1", "sfx/music/JingleBells.ogg", Kind::Music, 45, 150, true},
    {"musicGame2", "sfx/music/DeckTheHalls.ogg", Kind::Music, 45, 150, true},
    {"musicGame3", "sfx/music/12DaysofChristmas.ogg", Kind::Music, 45, 150, true},
    {"musicWin", "sfx/music/VQ4MajorWinTheme.ogg", Kind::Music, 88, 150, true},
    {"musicWinNoLoop", "sfx/music/VQ4MajorWinTheme.ogg", Kind::Music, 88, 150, false},
    {"soundMinorWin", "sfx/music/VQ4MinorWinTheme.ogg", Kind::Music, 3, 5, false},
    {"soundGameOver", "sfx/music/VQ4GameOverTheme.ogg", Kind::Music, 4, 7, false},
    {"mouseClick", "sfx/clickXP.ogg", Kind::Effect, 0.02, 0.2, false},
    {"pop", "sfx/pop.ogg", Kind::Effect, 0.05, 2, false},
    {"eggSplat", "sfx/(eggsplat,dopplered).ogg", Kind::Effect, 0.05, 2, false},
    {"glassSqueak", "sfx/(glasssqueak-long).ogg", Kind::Effect, 1, 2.5, false},
    {"lightningMiss", "sfx/(lightningMiss).ogg", Kind::Effect, 0.05, 2, true},
    {"lightningHit", "sfx/lightningHit.ogg", Kind::Effect, 0.05, 2, true},
    {"plasmaMiss", "sfx/(plasmaMiss).ogg", Kind::Effect, 0.05, 2, true},
    {"plasmaHit", "sfx/(plasmaHit).ogg", Kind::Effect, 0.05, 2, true},
    {"extraLife", "sfx/(extraLife).ogg", Kind::Effect, 0.05, 2, false},
    {"extraMissile", "sfx/(extraMissile).ogg", Kind::Effect, 0.05, 2, false},
    {"missileLaunch", "sfx/(missile).ogg", Kind::Effect, 0.05, 2, false},
    {"rocketSound", "sfx/(rocket).ogg", Kind::Effect, 0.05, 2, false},
    {"explosionMissile", "sfx/(missileexplosion).ogg", Kind::Effect, 0.05, 2, false},
    {"explosionPlayer", "sfx/(playerexplosion).ogg", Kind::Effect, 0.05, 2, false},
    {"explosionBoss", "sfx/(bossexplosion).ogg", Kind::Effect, 1.5, 3.5, false},
    {"explosionMedium", "sfx/(mediumExplosion).ogg", Kind::Effect, 0.05, 2, false},
    {"explosionSmall", "sfx/(smallExplosion).ogg", Kind::Effect, 0.05, 2, false},
    {"superMine", "sfx/(superMine).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpPluck1", "sfx/vorplet1b1(pluck).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpPluck2", "sfx/vorplet1b2(pluck).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpPluck3", "sfx/vorplet2a1(pluck).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpPluck4", "sfx/vorplet3b1(pluck).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpPluck5", "sfx/vorplet3b2(pluck).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpPluck6", "sfx/vorplet5b(pluck).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpDie1", "sfx/vorplet1a(die).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpDie2", "sfx/vorplet2b(die).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpDie3", "sfx/vorplet3a(die).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpDie4", "sfx/vorplet4a(die).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpDie5", "sfx/vorplet4b(die).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpDie6", "sfx/vorplet5a(die).ogg", Kind::Effect, 0.05, 2, false},
    {"vorpBossCry", "sfx/(vorpbossCry).ogg", Kind::Effect, 1, 2.5, false},
    {"vorpBossDie", "sfx/(vorpbossDie).ogg", Kind::Effect, 1, 3, false},
    {"ricochet1", "sfx/(ricochet1).ogg", Kind::Effect, 0.05, 2, false},
    {"ricochet2", "sfx/(ricochet2).ogg", Kind::Effect, 0.05, 2, false},
    {"ricochet3", "sfx/(ricochet3).ogg", Kind::Effect, 0.05, 2, false},
    {"rock1", "sfx/(rock1).ogg", Kind::Effect, 0.05, 2, false},
    {"rock2", "sfx/(rock2).ogg", Kind::Effect, 0.05, 2, false},
    {"rock3", "sfx/(rock3).ogg", Kind::Effect, 0.05, 2, false},
    {"rock4", "sfx/(rock4).ogg", Kind::Effect, 0.05, 2, false},
    {"zelmCrack1", "sfx/(zelmcrack1).ogg", Kind::Effect, 0.05, 2, false},
    {"zelmCrack2", "sfx/(zelmcrack2).ogg", Kind::Effect, 0.05, 2, false},
    {"zelmCrack3", "sfx/(zelmcrack3).ogg", Kind::Effect, 0.05, 2, false},
    {"zelmCrack4", "sfx/(zelmcrack4).ogg", Kind::Effect, 0.05, 2, false},
    {"eat1", "sfx/(eating1).ogg", Kind::Effect, 0.05, 2, false},
    {"eat2", "sfx/(eating2).ogg", Kind::Effect, 0.05, 2, false},
    {"eat3", "sfx/(eating3).ogg", Kind::Effect, 0.05, 2, false},
    {"eat4", "sfx/(eating4).ogg", Kind::Effect, 0.05, 2, false},
    {"eat5", "sfx/(eating5).ogg", Kind::Effect, 0.05, 2, false},
    {"eggShellCrack", "sfx/(eggshellcrack).ogg", Kind::Effect, 0.05, 2, false},
    {"zelmBubble", "sfx/(bubble).ogg", Kind::Effect, 0.05, 2, false},
    {"eggDrop", "sfx/(eggdrop).ogg", Kind::Effect, 0.05, 2, false},
    {"eggBreakSound", "sfx/(splat).ogg", Kind::Effect, 0.05, 2, false},
    {"ufoEngine", "sfx/(ufoEngine).ogg", Kind::Effect, 0.05, 2, true},
    {"saucerEngine", "sfx/(saucer).ogg", Kind::Effect, 1.5, 3.5, false},
    {"redBeamSound", "sfx/(redBeam).ogg", Kind::Effect, 0.05, 2, true},
    {"greenBeamSound", "sfx/(greenBeam).ogg", Kind::Effect, 0.05, 2, true},
    {"zelmBeamSound", "sfx/(zelmbeam).ogg", Kind::Effect, 0.05, 2, true},
    {"zelmBeamCharge", "sfx/(zelmbeamcharge).ogg", Kind::Effect, 0.8, 1.2, false},
    {"loseClothing", "sfx/(loseclothing).ogg", Kind::Effect, 0.05, 2, false},
    {"gatlingSound", "sfx/(gatling).ogg", Kind::Effect, 0.05, 2, false},
    {"defaultWeaponSound", "sfx/(defaultweapon).ogg", Kind::Effect, 0.05, 2, false},
    {"greenWeaponSound", "sfx/(greenWeaponSound).ogg", Kind::Effect, 0.05, 2, false},
    {"laserWeaponSound", "sfx/(laser).ogg", Kind::Effect, 0.05, 2, false},
    {"forkWeaponSound", "sfx/(sword).ogg", Kind::Effect, 0.05, 2, false},
    {"switchWeaponSound", "sfx/(robot).ogg", Kind::Effect, 0.05, 2, false},
    {"powerupWeaponSound", "sfx/(weaponPowerup).ogg", Kind::Effect, 0.05, 2, false},
    {"coinSound", "sfx/(coin).ogg", Kind::Effect, 0.05, 2, false},
    {"zap2", "sfx/(zap2).ogg", Kind::Effect, 0.05, 2, false},
    {"zap3", "sfx/(zap3).ogg", Kind::Effect, 0.05, 2, false},
    {"bugleZap", "sfx/(buglezap).ogg", Kind::Effect, 0.05, 2, false},
    {"zigzagZap", "sfx/(zigzagzap).ogg", Kind::Effect, 0.05, 2, false},
    {"tubePop", "sfx/(tubepop).ogg", Kind::Effect, 0.05, 2, false},
    {"messageBeep", "sfx/(messagebeep).ogg", Kind::Effect, 0.05, 2, false},
    {"bonusBeep", "sfx/(beep).ogg", Kind::Effect, 0.05, 2, false},
    {"speechBeep", "sfx/(speechbeep).ogg", Kind::Effect, 0.05, 2, false},
    {"overheatBeep", "sfx/(overheatBeep).ogg", Kind::Effect, 0.05, 2, false},
    {"bugleBeep", "sfx/(bugleBeep).ogg", Kind::Effect, 0.05, 2, false},
    {"overheat", "sfx/(overheat).ogg", Kind::Effect, 0.05, 2, false},
    {"hyperspaceEngine", "sfx/(hyperspaceengine).ogg", Kind::Effect, 6, 8, false},
    {"hyperspaceEngineStop", "sfx/(hyperspaceenginestop).ogg", Kind::Effect, 1.5, 3.5, false},
    {"balloonPop", "sfx/(balloonPop).ogg", Kind::Effect, 0.05, 2, false},
    {"balloonDeflate", "sfx/(balloonDeflate).ogg", Kind::Effect, 0.05, 2, false},
    {"sleighBells", "sfx/(sleigh).ogg", Kind::Effect, 0.05, 2, false},
    {"needleScratch", "sfx/(needleScratch).ogg", Kind::Effect, 0.05, 2, false},
    {"cometWhoosh", "sfx/(cometWhoosh).ogg", Kind::Effect, 0.05, 2, false},
    {"doorBell", "sfx/(doorBell).ogg", Kind::Effect, 0.05, 2, false},
    {"skid", "sfx/skid.ogg", Kind::Effect, 0.05, 2, false},
    {"bonk", "sfx/(bonk).ogg", Kind::Effect, 0.05, 2, false},
};

// Textures that the game wraps across their whole width: every skin is a band from edge to edge.
// The default settings hold every picture in a texture of 256 x 256, so a band must be that wide
// or it wraps with gaps.
constexpr int kBandWidth = 256;
// The names are looked up with texture(), so each needs a row in kTextures. The ladder texture is
// left out because just its first skin is held to the full width, at the end of the band test.
const char* const kBands[] = {"ring",         "ring2",          "warningStrip", "laser",
                              "laserGreen",   "lightning",      "plasmaSmooth", "plasmaNoise",
                              "taperBeamRed", "taperBeamGreen", "taperBeamZelm"};

// Textures that the game tints: their visible pixels must be grey for the tint to show true.
const char* const kTinted[] = {"ring2",      "warningStrip", "mapMarker",   "glint",        "particle1",
                               "coin",       "giftbox",      "giftbow",     "present",      "smoke",
                               "circleBlur", "debugCircle",  "fontTinyTex", "fontSmallTex", "fontMediumTex"};

// A font texture and the range of character codes it covers. The range has no stored end: it
// follows from the number of skins the texture turns out to have.
struct Font {
  const char* texture;
  // The code that skin 0 draws. Skin i draws code first + i, so the skin of a code is code -
  // first.
  int first;
  bool whiteFill;  // transparent pixels white (else black), as the font's cache is cleared
};
// The large font is spread over three textures whose ranges must join without a gap: 75 skins from
// code 0 end at 74, 46 from 75 end at 120, and 135 from 121 end at 255. If a count in kTextures
// changes, the starts here must move with it. The tiny font begins at 33, and its 223 skins also
// end at 255.
const Font kFonts[] = {{"fontTinyTex", 33, true},         {"fontSmallTex", 0, true},
                       {"fontSmallOutlineTex", 0, false}, {"fontMediumTex", 0, true},
                       {"fontLargeTex1", 0, true},        {"fontLargeTex2", 75, true},
                       {"fontLargeTex3", 121, true}};

// A skin's area in pixels of its image, with top counted from the same row 0 as in pixel(). The
// edges left + width and top + height lie just outside the area, so loops over it stop before
// them.
struct Rect {
  int left, top, width, height;
};

// A power of two has a single bit set, and n - 1 has just the bits below it, so the two share
// none: 256 & 255 is 0, while 96 & 95 is 64. The test for n > 0 is needed because 0 & -1 is 0 too
// and would pass.
bool powerOfTwo(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// Walks the table from the top and returns the first row with this name. The reference points into
// kTextures, which lives as long as the program, so callers may keep it.
const TextureEntry& texture(const std::string& name) {
  for (const auto& t : kTextures)
    if (name == t.name) return t;
  // A misspelt name in one of the other tables ends the test here. Skipping it quietly would leave
  // a texture unchecked while the test still passed.
  throw std::logic_error("no texture " + name);
}

// The fixture for the tests that read the archive. It picks the archive and turns an image's
// ".ini" into a list of rectangles, which the tests then hold against the pixels or the tables.
class DataSet : public testing::Test {
 protected:
  // Runs before each test body. The paths in the tables are looked up after this call, so a new
  // test that reads game files should use this fixture too.
  void SetUp() override { kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE); }

  // The skins as the texture loader reads them: from the ".ini" beside the image, or one skin over
  // the whole image when there is none. A section that is not "Skin i" is reported.
  std::vector<Rect> skins(const std::string& file, int width, int height) {
    // Without an ".ini" the list has one skin that covers the image. This is the one use of width
    // and height, and the reason why callers read the image before they ask for its skins.
    if (!kiv->pFileManager->fileExists(file + ".ini")) return {{0, 0, width, height}};
    MemoryIniFile ini(file + ".ini");
    std::vector<Rect> rects;
    // Sections are asked for by number, not taken in file order, so they must run from "Skin 0"
    // without a gap. With Skin 0, Skin 1 and Skin 3 the count is 3: Skin 2 is reported as missing
    // and Skin 3 is not read.
    for (int i = 0; i < ini.sectionCount; ++i) {
      std::string section = "Skin " + std::to_string(i);
      bool complete = true;
      for (const char* key : {"left", "top", "width", "height"})
        complete = complete && ini.hasKey(section, key);
      if (!complete) {
        ADD_FAILURE() << file << ": section '" << section << "' is missing or incomplete";
        // ADD_FAILURE records the failure without leaving the function, so the sections after it
        // are still read. The skipped one leaves no place holder: later skins move down by one
        // index, and a count or glyph check may then fail as a result.
        continue;
      }
      rects.push_back({ini.getInt(section, "left"), ini.getInt(section, "top"), ini.getInt(section, "width"),
                       ini.getInt(section, "height")});
    }
    return rects;
  }

  // Members are constructed before SetUp runs and destroyed in reverse order, so fatalThrows comes
  // after engine and goes before it. Both last for a single test; the next one starts with new
  // objects.
  TestEngine engine;
  ThrowOnFatal fatalThrows;
};

// Returns a pixel as one number, which the tests take apart as 0xAARRGGBB. Nothing is checked
// here, so x and y must lie inside the image.
uint32_t pixel(const MemoryImageFile& image, int x, int y) {
  uint32_t p;
  // Rows follow each other without padding, four bytes to a pixel: in an image 256 wide, x = 3 and
  // y = 2 give pixel 515, byte 2060. memcpy copies the bytes out whatever their alignment, where
  // reading through a cast pointer would not be allowed in general.
  std::memcpy(&p, image.pixels.get() + (static_cast<size_t>(y) * image.width + x) * 4, 4);
  return p;
}

// Looks the entries up without reading the files, and goes on after a miss, so that one run names
// each file that is absent.
TEST_F(DataSet, EveryFileOfTheStartupListIsInTheArchive) {
  for (const auto& t : kTextures) EXPECT_NE(kiv->pFileManager->findWadEntry(t.file), nullptr) << t.name;
  for (const auto& s : kSounds) EXPECT_NE(kiv->pFileManager->findWadEntry(s.file), nullptr) << s.name;
}

// Reads each image first, then its skins, and checks the two against each other and against the
// table. The other texture tests look at pixels or layout and rely on this one for skins that stay
// inside their image.
TEST_F(DataSet, TexturesReadAndHoldTheSkinsTheGameUses) {
  for (const auto& t : kTextures) {
    SCOPED_TRACE(t.name);
    MemoryImageFile image(t.file);
    // The sides are judged one by one and need not be equal: 512x64 passes, 96x96 does not.
    EXPECT_TRUE(powerOfTwo(image.width) && powerOfTwo(image.height)) << image.width << "x" << image.height;
    EXPECT_LE(std::max(image.width, image.height), 1024);
    std::vector<Rect> rects = skins(t.file, image.width, image.height);
    if (t.skins.exact)
      EXPECT_EQ(static_cast<int>(rects.size()), t.skins.count);
    else
      EXPECT_GE(static_cast<int>(rects.size()), t.skins.count);
    // A width of 0 is allowed but a height of 0 is not. An empty glyph can thus keep its place in
    // a font's list, and the codes after it keep their index. A skin may end right at the image's
    // edge: left 192 and width 64 make 256, which fits an image 256 wide.
    for (const auto& r : rects)
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.width >= 0 && r.height > 0 &&
                  r.left + r.width <= image.width && r.top + r.height <= image.height)
          << r.left << "," << r.top << " " << r.width << "x" << r.height;
  }
}

TEST_F(DataSet, WrappingBandsSpanTheWholeTexture) {
  for (const char* band : kBands) {
    SCOPED_TRACE(band);
    const auto& t = texture(band);
    MemoryImageFile image(t.file);
    // The two checks work together: the image must have the band width, and each skin must start
    // at column 0 and fill the image. An image 128 wide with a full-width skin passes the second
    // and fails here.
    EXPECT_EQ(image.width, kBandWidth);
    for (const auto& r : skins(t.file, image.width, image.height))
      EXPECT_TRUE(r.left == 0 && r.width == image.width);
  }
  // The route line's ribbon repeats every texture width from the top row.
  MemoryImageFile ladder(texture("ladder").file);
  // Just the first of the texture's two skins is held to this, and its width is compared with the
  // image, not with kBandWidth. at(0) throws if the list is empty, where [0] would read past its
  // end.
  Rect ribbon = skins(texture("ladder").file, ladder.width, ladder.height).at(0);
  EXPECT_TRUE(ribbon.left == 0 && ribbon.top == 0 && ribbon.width == ladder.width);
}

TEST_F(DataSet, StarTilesRepeatWithTheBackgroundWrap) {
  for (const char* name : {"starfield", "starfieldHyperspace"}) {
    MemoryImageFile image(texture(name).file);
    Rect tile = skins(texture(name).file, image.width, image.height).at(0);
    // The wrap of 762 must be a whole number of tiles, or the stars would jump there. A height of
    // 254 fits three times; 256 leaves 250 over. As image heights must be powers of two, a tile of
    // 254 needs an ".ini" that leaves the last two rows of a 256 image unused.
    EXPECT_EQ(762 % tile.height, 0) << name << " tile height " << tile.height;
  }
}

TEST_F(DataSet, MenuFramesAreAsHighAsTheirTexture) {
  // The game sizes a menu frame by its texture's height, and items stand 50 apart.
  for (const char* name : {"editbox", "button"}) {
    MemoryImageFile image(texture(name).file);
    // At a spacing of 50 this leaves at least 2 between items. Together with the power of two
    // asked for above, the tallest height that passes both tests is 32.
    EXPECT_LE(image.height, 48) << name;
    // Each frame must start at row 0 and fill the full height, so the frames of one texture can
    // differ in their left edge and width alone. One that used just part of the height would be
    // drawn at the wrong size.
    for (const auto& r : skins(texture(name).file, image.width, image.height))
      EXPECT_TRUE(r.top == 0 && r.height == image.height && r.width >= 51) << name;
  }
}

TEST_F(DataSet, TintedArtIsGrey) {
  for (const char* name : kTinted) {
    MemoryImageFile image(texture(name).file);
    // The widest gap between the strongest and the weakest colour channel over the visible pixels.
    // Pure grey has three equal channels and a gap of 0. Keeping the maximum gives one report for
    // a texture instead of one for each pixel.
    int worst = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint32_t p = pixel(image, x, y);
        // Pixels with alpha below 16 of 255 hardly show, so their colour does not count.
        if ((p >> 24) < 16) continue;
        // Shifts bind tighter than &, so each term moves its channel down to the low byte first
        // and then cuts off the rest.
        int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        // A pixel of 200, 195, 190 gives 10 and stays within the limit of 12; 200, 180, 200 gives
        // 20 and fails the texture.
        worst = std::max(worst, std::max({r, g, b}) - std::min({r, g, b}));
      }
    EXPECT_LE(worst, 12) << name << " has coloured pixels";
  }
}

TEST_F(DataSet, AutoConfigurationPatternSuitsTheDriverTests) {
  const auto& t = texture("autoConfigure");
  MemoryImageFile image(t.file);
  std::vector<Rect> rects = skins(t.file, image.width, image.height);
  // An ASSERT, because the code below indexes skins 0, 1 and 3 directly and would read past a
  // shorter list.
  ASSERT_GE(rects.size(), 4u);
  // Skin 0: black with one white texel 3 right and 3 down of its corner.
  for (int y = 0; y < rects[0].height; ++y)
    for (int x = 0; x < rects[0].width; ++x)
      EXPECT_EQ(pixel(image, rects[0].left + x, rects[0].top + y),
                x == 3 && y == 3 ? 0xFFFFFFFFu : 0xFF000000u)
          << x << "," << y;
  // Skin 1 red, skin 3 blue: the alpha test reads red below blue only when blending fails.
  auto centre = [&](const Rect& r) { return pixel(image, r.left + r.width / 2, r.top + r.height / 2); };
  // The comparison covers the alpha byte too, so the colour must be fully opaque. Just the middle
  // pixel is looked at: a skin at left 16 that is 8 wide is read at column 20. Skin 2 must exist
  // but its colour is not checked.
  EXPECT_EQ(centre(rects[1]), 0xFFFF0000u);
  EXPECT_EQ(centre(rects[3]), 0xFF0000FFu);
}

TEST_F(DataSet, FontTexturesHoldEveryGlyphTheTextsNeed) {
  // Codes that must have pixels in every font that covers them: the accents that composed letters
  // borrow, the dotless i, letters and digits; the menu symbols and the trademark sign.
  std::vector<int> needed = {96, 136, 152, 168, 176, 180, 184, 127, 65, 97, 48, 153};
  // The tiny font starts at code 33, so these give it a negative index and are passed over there;
  // they are checked in the fonts that start at 0.
  for (int c = 1; c <= 9; ++c) needed.push_back(c);
  for (const auto& font : kFonts) {
    SCOPED_TRACE(font.texture);
    const auto& t = texture(font.texture);
    MemoryImageFile image(t.file);
    EXPECT_TRUE(image.width <= 256 && image.height <= 256);  // never halved, even on small devices
    std::vector<Rect> rects = skins(t.file, image.width, image.height);
    // The tallest glyph of this texture is the yardstick for its accents below. Each part of the
    // large font is measured against its own tallest glyph.
    int tallest = 0;
    for (const auto& r : rects) tallest = std::max(tallest, r.height);
    for (int code : needed) {
      // Code 97 shows how the index depends on the texture: it is skin 64 in fontTinyTex and skin
      // 22 in fontLargeTex2, while in fontLargeTex1 it would be 97, past the end of its 75 skins.
      int i = code - font.first;
      // A code outside this texture's range is no failure, since another part of the large font
      // holds it. A list that came out too short would therefore go unnoticed here; the exact
      // counts in kTextures catch that.
      if (i < 0 || i >= static_cast<int>(rects.size()) || (code < 33 && font.first == 33)) continue;
      EXPECT_GT(rects[i].width, 0) << "code " << code;
    }
    // The tiny font is left out of this check. Code 184 is among the needed ones but is not held
    // to a height here.
    for (int code : {96, 136, 152, 168, 176, 180}) {  // accents cropped tight to the mark
      int i = code - font.first;
      if (i >= 0 && i < static_cast<int>(rects.size()) && font.first != 33) {
        // The division rounds down: with a tallest glyph of 33 the limit is 16, so an accent may
        // be at most 15 high. A skin as high as a whole letter cell would fail.
        EXPECT_LT(rects[i].height, tallest / 2) << "code " << code;
      }
    }
    // Counts over the whole image, the gaps between glyphs included, and reports one total for the
    // texture.
    int wrongFill = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint32_t p = pixel(image, x, y);
        // Adds 1 for each fully transparent pixel whose colour is not the fill. That colour can
        // still show, because linear filtering blends neighbouring pixels and may leave a rim
        // around a glyph. The brackets around p & 0xFFFFFF are needed, as != binds tighter than &.
        wrongFill += (p >> 24) == 0 && (p & 0xFFFFFF) != (font.whiteFill ? 0xFFFFFFu : 0u);
      }
    EXPECT_EQ(wrongFill, 0) << "transparent pixels of the wrong colour";
  }
}

// ---- sounds ----

double rms(const Decoded& d, size_t from, size_t count) {
  // Samples of the channels are interleaved, so frame f starts at index f * channels. For stereo,
  // from = 10 and count = 5 cover the indices 20 to 29, and the sum is divided by 10. The range
  // must lie inside the sound, and count must not be 0, since it is a divisor.
  double sum = 0;
  for (size_t i = from * d.channels; i < (from + count) * d.channels; ++i) sum += d.samples[i] * d.samples[i];
  return std::sqrt(sum / (count * d.channels));
}

TEST_F(DataSet, SoundsDecodeAtTheirRateAndLength) {
  for (const auto& s : kSounds) {
    SCOPED_TRACE(s.name);
    Decoded d = decodeOgg(s.file);
    // Stops the test at the first sound without frames, because the steps below divide by the rate
    // and read the first and last sample. The sounds after it in the table are then not checked in
    // that run.
    ASSERT_GT(d.frames(), 0u) << "does not decode";
    if (s.kind == Kind::Music) {
      EXPECT_TRUE(d.rate == 44100 && d.channels == 2);
    } else {
      EXPECT_TRUE((d.rate == 22050 || d.rate == 44100) && d.channels == 1);
    }
    // A frame holds one sample for each channel, so stereo does not count double: 88200 frames at
    // 44100 Hz last 2 s. The cast keeps the fraction that an integer division would drop, and many
    // effects are shorter than a second.
    double seconds = static_cast<double>(d.frames()) / d.rate;
    EXPECT_TRUE(seconds >= s.minSeconds && seconds <= s.maxSeconds) << seconds << " s";
    float loudest = 0;
    for (float v : d.samples) loudest = std::max(loudest, std::fabs(v));
    // The lower bound finds a sound that decodes but is almost silent, the upper one a sound that
    // goes beyond full scale.
    EXPECT_TRUE(loudest > 0.2f && loudest <= 1.0f) << "peak " << loudest;
    if (s.loops) {
      // The end runs into the start without a step; a steady effect is as loud on both sides.
      if (s.kind == Kind::Effect) {
        // A twentieth of a second: 1102 frames at 22050 Hz, 2205 at 44100 Hz. The sound must be at
        // least that long, or the start of the tail window would wrap below zero; the minimum of
        // 0.05 s that looping effects have in kSounds asks for the same.
        size_t window = d.rate / 20;
        double head = rms(d, 0, window), tail = rms(d, d.frames() - window, window);
        // The two level checks come first, and && stops at the first that fails, so neither ratio
        // can divide by zero. Levels of 0.10 and 0.18 pass; 0.10 and 0.21 differ by more than a
        // factor of 2 and fail.
        EXPECT_TRUE(head > 0.01 && tail > 0.01 && head / tail < 2 && tail / head < 2)
            << head << " / " << tail;
      }
      // The average change from one frame to the next in the first channel, used as the measure
      // for the seam. A rough sound moves a lot between frames anyway, so it may have a larger
      // jump at the loop point than a smooth one.
      double step = 0;
      for (size_t i = 1; i < d.frames(); ++i)
        step += std::fabs(d.samples[i * d.channels] - d.samples[(i - 1) * d.channels]);
      // There is one step fewer than there are frames, as the loop starts at frame 1 and looks
      // back.
      step /= d.frames() - 1;
      // The same difference taken from the last frame to the first, which is the step the listener
      // gets when the sound starts over.
      float seam = std::fabs(d.samples[0] - d.samples[(d.frames() - 1) * d.channels]);
      // The fixed 0.02 leaves some room for sounds so smooth that their average step is close to
      // 0. With an average of 0.01 the seam may reach 0.08.
      EXPECT_LE(seam, 6 * step + 0.02) << "a jump at the loop point";
    }
  }
}

TEST_F(DataSet, OneShotSoundsEndInSilence) {
  for (const auto& s : kSounds) {
    // Looping sounds run on into their start and are judged by the seam instead. What remains is
    // the one-shot effects and three streams: musicWinNoLoop, soundMinorWin and soundGameOver.
    if (s.loops) continue;
    // The streams that loop are heard once only from musicWinNoLoop, which shares the win theme.
    if (s.kind == Kind::Music && std::string(s.name) != "musicWinNoLoop" &&
        std::strncmp(s.name, "sound", 5) != 0)
      continue;
    Decoded d = decodeOgg(s.file);
    // Needed before the reads from the end: with no samples, size() - 1 - c would wrap round to a
    // huge index.
    ASSERT_GT(d.frames(), 0u) << s.name;
    float last = 0;
    // The last d.channels values form the last frame, so this takes the louder of both sides in
    // stereo. A click on one side is enough to fail.
    for (int c = 0; c < d.channels; ++c)
      last = std::max(last, std::fabs(d.samples[d.samples.size() - 1 - c]));
    EXPECT_LT(last, 0.01f) << s.name << " ends with a click";
    // The last hundredth of a second must be quiet as a whole, since a loud wave may just happen
    // to cross zero at its last frame and pass the check above. That is 220 frames at 22050 Hz and
    // 441 at 44100 Hz, less than the shortest length in kSounds, 0.02 s.
    EXPECT_LT(rms(d, d.frames() - d.rate / 100, d.rate / 100), 0.02) << s.name;
  }
}

}  // namespace
