/*
 * Turns the controller's chapter, wave index and wave number into formations. Both methods build
 * through short-lived builders on the same controller and hand each finished top group to the wave
 * group the caller passes. Standard waves take their form from the wave index and their wording
 * from the chapter, so the same forms return under changing titles. Hand-made waves are a fixed
 * table of builder calls keyed by wave number. A wave that matches no case leaves the wave group
 * as it was.
 */
#include "game/core/WaveSchedule.h"

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "game/core/EnemyGroup.h"
#include "game/core/FormationWaves.h"
#include "game/core/GameController.h"
#include "game/core/GroupDelay.h"
#include "game/core/GroupFirstN.h"
#include "game/core/HazardWaves.h"

namespace {

// By chapter modulo 6.
const char* const kTwosTitles[6] = {"\"It takes two, baby\"", "Double Trouble", "Two birds with one stone!",
                                    "Two's company...",       "Two of a kind",  "A bird in the hand..."};
// Read with the same index as the twos table, so entries at equal places belong to one chapter: in
// chapter 3 or 9 the twos wave says "Two's company..." and the threes wave answers "...three's a
// crowd!". Moving an entry in one table only would split that pair.
const char* const kThreesTitles[6] = {"Third time's a charm",           "Treble Trouble",
                                      "Three strikes and you're out!",  "...three's a crowd!",
                                      "All good things come in threes", "One, two, and... three!"};

}  // namespace

void WaveSchedule::createStandardWave(GroupDelay* waveGroup) {
  int chapter = gc.chapter;
  FormationWaves formations(gc);
  EnemyGroup* top = nullptr;
  switch (gc.waveIndex) {
    case 0:
      if (chapter == 1) {
        message(2, "So begins your adventure...");
      } else {
        announce("Classic Invasion");
      }
      // The argument alternates by chapter: chapter 1 passes false, chapter 2 true.
      top = formations.createClassicInvasion(chapter % 2 == 0);
      break;
    case 3:
      // The remainder keeps the index within 0 to 5: chapter 1 shows "Double Trouble", chapter 6
      // wraps to entry 0, and chapter 8 takes entry 2, "Two birds with one stone!".
      message(2, kTwosTitles[chapter % 6]);
      if (chapter == 1)
        message(3, "More than meets the eye!");
      else
        message(1, Kiv::format("Wave %d", gc.waveNumber));
      top = formations.createRowRelay(2);
      break;
    case 6:
      message(2, kThreesTitles[chapter % 6]);
      if (chapter == 1)
        message(3, "Try saying that three times fast!");
      else
        message(1, Kiv::format("Wave %d", gc.waveNumber));
      top = formations.createColumnRelay(3);
      break;
    default:
      // Leaves before the shared add below, which would otherwise be given the null top.
      return;
  }
  waveGroup->addToDelayGroup(top);
}

void WaveSchedule::createHandMadeWave(GroupDelay* waveGroup) {
  FormationWaves f(gc);
  HazardWaves z(gc);
  // Two slots, because waves 35 and 115 consist of two formations; the other cases fill the first
  // only. A third formation in one wave would need a larger array.
  EnemyGroup* tops[2] = {nullptr, nullptr};
  switch (gc.waveNumber) {
    case 2:
      tops[0] = f.createAcrobatics(16, 250.0f, false, false);
      break;
    case 3:
      tops[0] = z.createBalloons(20, 1.5f, 50.0f, 75.0f, 3, 4);
      break;
    case 5:
      tops[0] = z.createMissileStrikeAbove(12, 0.5f, 250.0f);
      break;
    case 8:
      tops[0] = f.createGreatBall(2, 3);
      break;
    case 12:
      tops[0] = f.createHarmonics(1);
      break;
    case 13:
      tops[0] = f.createGeometry(10, 3, 100.0f);
      break;
    case 15:
      tops[0] = z.createMinefield(12, 1.0f, 3.0f, 100.0f, 0.5f, 3.0f, 3.0f);
      break;
    case 18:
      tops[0] = f.createSurrounded(12, 250.0f);
      break;
    case 22:
      tops[0] = f.createHuddle(10, 3, 5, 50.0f);
      break;
    case 23:
      tops[0] = z.createSaucers(20, 0.25f, 2.5f, 100.0f, 300.0f);
      break;
    case 25:
      tops[0] = z.createEggshipFlyBy(18, 2.0f, 150.0f, true);
      break;
    case 28:
      tops[0] = f.createSquareDancing(10, 3, 100.0f, 3, 3);
      break;
    case 32:
      tops[0] = f.createTerminators(30, 4);
      break;
    case 33:
      tops[0] = f.createReinforcements(10, 50.0f);
      break;
    case 35:
      // Both formations are built before either is added. Swapping the calls would change the
      // order in which their objects are made.
      tops[0] = f.createAcrobatics(10, 250.0f, false, false);
      tops[1] = f.createAcrobatics(10, 250.0f, true, true);
      break;
    case 38:
      tops[0] = f.createHuddle(11, 3, 6, 65.0f);
      break;
    case 52:
      tops[0] = f.createGreatBall(3, 2);
      break;
    case 53:
      tops[0] = z.createEggshipsFromBehind(25, 1.0f, 3.0f, 100.0f, 200.0f);
      break;
    case 55:
      tops[0] = z.createBalloons(30, 1.0f, 50.0f, 100.0f, 0, 3);
      break;
    case 58:
      tops[0] = f.createSquareDancing(10, 3, 125.0f, 4, 3);
      break;
    case 62:
      tops[0] = f.createFallingRows(25, 1.0f, 75.0f, 7.853982f);
      break;
    case 63:
      tops[0] = f.createHuddle(12, 3, 7, 80.0f);
      break;
    case 65:
      tops[0] = f.createTerminators(45, 6);
      break;
    case 68:
      tops[0] = f.createReinforcements(12, 100.0f);
      break;
    case 72:
      tops[0] = z.createMinefieldPairs(20, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f);
      break;
    case 73:
      tops[0] = z.createMissileStrikeSides(16, 0.25f, 300.0f);
      break;
    case 75:
      tops[0] = f.createSurrounded(20, 400.0f);
      break;
    case 78:
      tops[0] = z.createSaucers(35, 0.25f, 2.5f, 100.0f, 300.0f);
      break;
    case 82:
      tops[0] = f.createHarmonics(2);
      break;
    case 83:
      tops[0] = f.createReinforcements(15, 125.0f);
      break;
    case 85:
      tops[0] = z.createEggshipFlyBy(24, 1.5f, 200.0f, false);
      break;
    case 88:
      tops[0] = f.createFallingRows(40, 0.75f, 100.0f, 6.2831855f);
      break;
    case 102:
      tops[0] = f.createSquareDancing(10, 3, 150.0f, 6, 2);
      break;
    case 103:
      tops[0] = f.createGeometry(12, 5, 100.0f);
      break;
    case 105:
      tops[0] = f.createGreatBall(4, 1);
      break;
    case 108:
      tops[0] = z.createBalloons(50, 0.75f, 50.0f, 150.0f, 0, 1);
      break;
    case 112:
      tops[0] = z.createSaucers(40, 0.25f, 2.5f, 100.0f, 300.0f);
      break;
    case 113:
      tops[0] = f.createTerminators(60, 8);
      break;
    case 115:
      tops[0] = f.createAcrobatics(14, 250.0f, false, false);
      tops[1] = f.createAcrobatics(14, 250.0f, true, false);
      break;
    case 118:
      tops[0] = f.createSquareDancing(10, 3, 150.0f, 4, 5);
      break;
    // Waves 42 to 48 and 92 to 98, for instance, have no case, so both slots stay null and the
    // loop adds nothing.
    default:
      break;
  }
  for (EnemyGroup* top : tops) {
    if (top != nullptr) waveGroup->addToDelayGroup(top);
  }
}
