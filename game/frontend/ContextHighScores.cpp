/*
 * Shows the local score table and handles its Reset and upload buttons. The constructor places the
 * buttons; each tick computes the blink colour and acts on clicks, and renderContents then reads
 * the saved entries afresh, turns each into text with rowOf and picks its colour with rowColour.
 * Nothing of the table is cached, so a reset shows in the next frame. The newest entry is known by
 * its index in the profile manager.
 */
#include "game/frontend/ContextHighScores.h"

#include <cmath>
#include <cstring>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextScoreUpload.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuButtonURL.h"
#include "game/frontend/MenuScreens.h"

namespace {

constexpr int kTitleText = 94, kOkText = 5, kResetText = 85, kResetDescriptionText = 86, kUploadText = 80,
              kUploadDescriptionText = 81;
constexpr const char* kWorldWidePath = "/vq4/highscoretable.php";
// The level that stands for a won game: 121 prints as WIN, 120 as its number.
constexpr int32_t kWonLevel = 121;

}  // namespace

ContextHighScores::ContextHighScores() {
  bDeleteWhenPopped = true;
  pBefore = ContextStarfield::running;
  const Language& l = Language::current();
  const int32_t w = kiv->pKivGraphics->fovWidth, h = kiv->pKivGraphics->fovHeight;
  auto* title = new TimedText(0, static_cast<float>(h / 2 - 50), 0, l.get(kTitleText),
                              kiv->pResourceManager->get<FontQuad>("fontLarge"), 0xFFFFFFFF);
  title->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
  addLast(title);
  auto* ok = new MenuButtonClose(0, static_cast<float>(40 - h / 2), 0, l.get(kOkText), "");
  ok->setWidth(128);
  addLast(ok);
  // This button and Reset mirror each other, 144 units in from the side edges: at a width of 800
  // they stand at -256 and 256.
  auto* worldWide = new MenuButtonURL(static_cast<float>(144 - w / 2), static_cast<float>(h / 2 - 125), 0,
                                      "World-wide scores", "", HTTPfile::getWebPage(kWorldWidePath));
  addLast(worldWide);
  pUploadButton = new MenuButton(0, static_cast<float>(h / 2 - 125), 0, l.get(kUploadText),
                                 l.get(kUploadDescriptionText));
  addLast(pUploadButton);
  pResetButton = new MenuButton(static_cast<float>(w / 2 - 144), static_cast<float>(h / 2 - 125), 0,
                                l.get(kResetText), l.get(kResetDescriptionText));
  addLast(pResetButton);
}

ContextHighScores::~ContextHighScores() = default;

std::string ContextHighScores::levelText(int32_t level) {
  return level == kWonLevel ? "WIN" : std::to_string(level);
}

void ContextHighScores::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // The sine is moved from -1..1 to 0..1 to blend the two greens; a factor of 16 makes about two
  // and a half blinks a second.
  highlightColour = lerpColor(0xFF80FF00, 0xFFC0FF80, static_cast<float>((std::sin(16 * time) + 1) / 2));
  if (pResetButton->takeClicked()) {
    kiv->pResourceManager->get<Sound>("messageBeep")->play();
    SavedSettings::running->resetHighScores();
    // The index would otherwise go on marking a row whose entry has been reset; -1 matches no row.
    if (ProfileManager::running != nullptr) ProfileManager::running->newestHighScore = -1;
  }
  const bool configured = SavedSettings::running->bNetworkConfigured;
  if (pUploadButton->takeClicked())
    ContextManager::running->push(configured ? new ContextScoreUpload() : MenuScreens::newNetWizard());
}

// The length is bounded by the array, so a name that fills it without a closing zero is still read
// only to its end.
ContextHighScores::Row ContextHighScores::rowOf(const SavedSettings::HighScoreEntry& e) {
  // A name is data: it prints as the letters it holds.
  std::string name(e.name, strnlen(e.name, sizeof e.name));
  if (name.empty()) name = "...";
  return {name, levelText(e.level), Language::current().formatInteger(e.score)};
}

// Without a profile manager the newest index is -1, which no row has, so all rows are white.
uint32_t ContextHighScores::rowColour(int index) const {
  const int32_t newest = ProfileManager::running != nullptr ? ProfileManager::running->newestHighScore : -1;
  return index == newest ? highlightColour : 0xFFFFFFFF;
}

void ContextHighScores::renderContents() {
  Context::renderContents();
  const SavedSettings* settings = SavedSettings::running;
  // Without settings the title and buttons still appear, just no table.
  if (settings == nullptr) return;
  auto* font = kiv->pResourceManager->get<FontQuad>("fontMedium");
  for (int i = 0; i < SavedSettings::HIGHSCORE_COUNT; ++i) {
    const Row row = rowOf(settings->highScores[i]);
    // Rows go down in steps of 30 from 110, so the tenth stands at -160. Level and score are
    // right-aligned, which lines up their last digits at 0 and 250.
    const auto y = static_cast<float>(110 - 30 * i);
    const uint32_t colour = rowColour(i);
    font->printAt(-250, y, 0, colour, FontQuad::MIDDLE, row.name);
    font->printAt(0, y, 0, colour, FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE, row.level);
    font->printAt(250, y, 0, colour, FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE, row.score);
  }
}
