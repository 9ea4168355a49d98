// The checkpoint that a solo game leaves in the data folder after a wave, written by the game's own
// code: a local server without a window runs the wave before the one asked for to its end (its
// enemies gone), with the player's score and lives as asked, and its checkpoint saves the wave
// savegame into the profile of the name. The profiles, the settings and the savegame go into the
// folder, where the game continues from that wave.
// Usage: vq4_checkpoint FOLDER NAME WAVE SCORE LIVES (WAVE from 2, not the first of a star system)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/RuntimeClassManager.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "support/GameWorld.h"
#include "support/ServerWorld.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "vq4_checkpoint: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return fail("usage: vq4_checkpoint FOLDER NAME WAVE SCORE LIVES");
  const std::filesystem::path folder = argv[1];
  const std::string name = argv[2];
  const int wave = std::atoi(argv[3]), score = std::atoi(argv[4]), lives = std::atoi(argv[5]);
  // Wave n of star system c (from 1) is 1 + 10 (c - 1) + i; the one before it ends in the same system.
  const int before = wave - 1;
  if (wave < 2 || wave > GameController::LAST_WAVE_NUMBER || (wave - 1) % 10 == 0)
    return fail("the wave must follow another of its star system");
  if (score < 0 || lives < 1) return fail("a score of 0 or more and at least one life");

  // Headless, as the unit tests run: no window, no sound card, boxes on standard error.
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_AUDIO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  ServerWorld world;
  ProfileManager& profiles = *ProfileManager::running;
  profiles.add(name);
  ProfileData& profile = profiles.getCurrent();
  PlayerInfo* player = world.join(name);
  {
    OnRole on(world.server);
    GameController& gc = *world.gc;
    gc.chapter = 1 + (before - 1) / 10;
    gc.waveIndex = (before - 1) % 10;
    gc.waveNumber = before;
    gc.gameProgress = inverseLerpClamped(0.0f, static_cast<float>(GameController::LAST_WAVE_NUMBER),
                                         static_cast<float>(before));
    gc.chapterProgress = inverseLerpClamped(1.0f, 12.0f, static_cast<float>(gc.chapter));
    // Points as play scores them: the game's statistics count them too, and those make the
    // high-score entry at the game's end.
    player->addScore(score);
    player->setLives(lives);
    // The wave runs with nothing left in it: it ends, and the checkpoint after it follows.
    gc.setState(GameController::WAVE_RUNNING, 0.0);
  }
  for (int second = 0; second < 10 && !profile.bSavegame[0]; ++second) world.run(1.0);
  if (!profile.bSavegame[0]) return fail("no checkpoint was saved");
  const std::string log = world.engine.readFile("VQ4Yorn.log");
  const std::string saved = "Saving progress: WAVE (" + std::to_string(wave) + ")";
  if (log.find(saved) == std::string::npos) return fail("the log does not say \"" + saved + "\"\n" + log);

  profiles.save();
  SavedSettings::running->saveSavedSettings();
  const std::filesystem::path from = world.engine.folder();
  const std::string savegame = std::filesystem::path(profile.getSavegameFile(0)).filename().string();
  std::error_code ec;
  for (const std::string& file : {std::string("VQ4Yorn.pro"), std::string("VQ4Yorn.hst"), savegame}) {
    std::filesystem::copy_file(from / file, folder / file, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) return fail("cannot copy " + file + ": " + ec.message());
  }
  std::printf("%s, score %d, lives %d: %s\n", saved.c_str(), score, lives, savegame.c_str());
  return 0;
}
