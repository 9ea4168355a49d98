/*
 * Starts the boss wave of the current chapter: it shows the announcement and then hands the boss
 * or bosses to the wave group. The chapter index selects both a row of the text table and a case
 * of the switch, so the two must stay in the same order. Each boss passes through one template
 * that allocates, constructs and announces it before it is queued.
 */
#include "game/core/BossWaves.h"

#include "game/core/GameController.h"
#include "game/core/GroupDelay.h"
#include "game/enemies/BossClothesA.h"
#include "game/enemies/BossClothesB.h"
#include "game/enemies/BossClothesC.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereship.h"
#include "game/enemies/BossUfoA.h"
#include "game/enemies/BossUfoB.h"
#include "game/enemies/BossUfoC.h"
#include "game/enemies/BossUfoD.h"
#include "game/enemies/BossVorpletA.h"
#include "game/enemies/BossVorpletB.h"
#include "game/enemies/BossVorpletC.h"
#include "game/enemies/BossZelmA.h"

namespace {

// A null line3 means that the chapter shows a single message.
struct Announcement {
  const char* line2;
  const char* line3;
};

// Indexed by the chapter counted from 0. With a row too few the code would still compile, and the
// last chapter would get null texts.
constexpr Announcement kAnnouncements[GameController::CHAPTERS] = {
    {"Show 'em who's boss!", nullptr},
    {"U.V.O.* encounter!", "* Unidentified Vorplet Object"},
    {"Blast from the past", "It's the Mother-Hen ship!"},
    {"It gets cold in space...", "...let's turn up the heat!"},
    {"Another U.V.O. sighting!", "It's definitely hostile!"},
    {"What's this?", "A mysterious ship approaches..."},
    {"Congratulations, they're twins!", nullptr},
    {"Close Encounters", "...of the vorplet kind!"},
    {"Is it hot in here?", "... or is it just me?"},
    {"Attack of the Clones!", nullptr},
    {"U.V.O. approaching!", nullptr},
    {"You can leave your hat on!", nullptr},
    {"The Zelm-Star\x99!", "Now you'll pay for everything!"},
};

}  // namespace

// The pack is empty for bosses whose construct takes no column, so one body serves both
// signatures.
template <class T, class... Column>
void BossWaves::bring(GroupDelay* waveGroup, Column... x) {
  auto* boss = allocate<T>();
  boss->construct(x...);
  boss->callNetPostReplicate();
  waveGroup->addToDelayGroup(boss);
}

void BossWaves::createBossEncounter(GroupDelay* waveGroup) {
  int chapter = gc.chapter;
  // Has to precede the table access, which does no check of its own.
  if (chapter < 0 || chapter >= GameController::CHAPTERS) return;
  const Announcement& a = kAnnouncements[chapter];
  message(2, a.line2);
  // The first chapter's second text is a footnote to its first.
  if (a.line3 != nullptr) message(chapter == 1 ? 9 : 3, a.line3, chapter == 1 ? 5.0 : 3.0);
  switch (chapter) {
    case 0:
      bring<BossVorpletA>(waveGroup, 0.0f);
      break;
    case 1:
      bring<BossUfoA>(waveGroup);
      break;
    case 2:
      bring<BossMotherHen>(waveGroup);
      break;
    case 3:
      bring<BossClothesA>(waveGroup);
      break;
    case 4:
      bring<BossUfoB>(waveGroup);
      break;
    case 5:
      bring<BossSphereship>(waveGroup);
      // With a fovHeight of 600 the zone's centre is at y = -240, below the middle of the field.
      dangerZone(Vec3{0.0f, -0.4f * fovHeight, 0.0f}, 100.0f);
      break;
    case 6:
      // Mirrored about the centre: with w = 400 the two get the columns -200 and 200.
      for (float x : {-0.5f * w, 0.5f * w}) bring<BossVorpletB>(waveGroup, x);
      break;
    case 7:
      bring<BossUfoC>(waveGroup);
      break;
    case 8:
      bring<BossClothesB>(waveGroup);
      break;
    case 9:
      // Four columns half of w apart, queued from left to right: with w = 400 they are -300, -100,
      // 100 and 300.
      for (float x : {-0.75f * w, -0.25f * w, 0.25f * w, 0.75f * w}) bring<BossVorpletC>(waveGroup, x);
      break;
    case 10:
      bring<BossUfoD>(waveGroup);
      break;
    case 11:
      bring<BossClothesC>(waveGroup);
      break;
    // The range check above leaves only chapter 12 for this case.
    default:
      bring<BossZelmA>(waveGroup);
      break;
  }
}
