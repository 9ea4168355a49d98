/*
 * Builds the name from the characters typed since the last frame, redraws it with its cursor and,
 * once it is confirmed, hands it to the profile manager. Typing is handled before the OK button is
 * enabled and tested, so the test sees the name as it stands in this frame. The screen beneath is
 * drawn first, which makes this a dialog.
 */
#include "game/frontend/ContextProfileName.h"

#include <cmath>
#include <cstdint>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuWindow.h"

namespace {

constexpr int kEnterNameText = 115;
constexpr int kOkText = 5;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;

Sound* pop() {
  return kiv->pResourceManager->get<Sound>("pop");
}

}  // namespace

ContextProfileName::ContextProfileName() {
  bDeleteWhenPopped = true;
  bEscapeAllowed = false;
  pop()->playRandomPitch(0, 0.5);
  addLast(new MenuWindow(0, 0, 0, Language::current().get(kEnterNameText), 640, 256, true));
  nameText = new TimedText(0, 50, 0, "", kiv->pResourceManager->get<FontQuad>("fontLarge"), 0xFFFFFFFF);
  // With no flags x is the left edge of the text, which the centring in tickContents relies on.
  nameText->printFlags = 0;
  nameText->bShadow = false;
  addLast(nameText);
  okButton = new MenuButton(0, -80, 0, Language::current().get(kOkText), "");
  okButton->setWidth(128);
  addLast(okButton);
}

// Bytes from 128 up fail on either kind of char: as negative numbers below 32, or as values above
// 126.
bool ContextProfileName::isAllowed(char c) {
  return c >= 32 && c <= 126 && c != '`' && c != '~';
}

void ContextProfileName::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  const KivInput* input = kiv->pKivInput;
  bool enter = false;
  for (const char typed : input->typedText) {
    if (typed == kBackspace) {
      // Backspace on an empty name does nothing and makes no sound.
      if (!name.empty()) {
        pop()->playWithFrequency(2.0, false);
        name.pop_back();
      }
    } else if (typed == kEnter && !name.empty()) {
      // Enter on an empty name misses this branch and is then dropped by isAllowed, as 13 is below
      // 32.
      enter = true;  // what comes after it in the same frame is no part of the name
      break;
    } else if (name.size() < MAX_LENGTH && isAllowed(typed)) {
      pop()->playRandomPitch(0, 0.5);
      name += typed;
    }
  }

  // The cursor blinks four times a second; the line is centred with it, so it stands still.
  const std::string withCursor = name + "_";
  // At 0.30 s floor(2.4) is 2, even, so the cursor shows; at 0.40 s floor(3.2) is 3 and it is
  // hidden.
  const bool cursorShown = static_cast<int64_t>(std::floor(time * 8)) % 2 == 0;
  nameText->text = cursorShown ? withCursor : name;
  nameText->setPosition(-static_cast<float>(nameText->font->measure(withCursor, false).width / 2),
                        nameText->position.y, nameText->position.z);

  // Set after the typing loop, so a name emptied in this frame cannot be confirmed in it.
  okButton->bDisabled = name.empty();
  if (okButton->bDisabled) return;
  if (enter || (okButton->bHovered && input->isMouseClicked())) {
    ProfileManager::running->add(name);
    SavedSettings::running->bInGameHelp = true;
    bFinished = true;
  }
}

void ContextProfileName::renderContents() {
  ContextManager::running->renderBeneath(*this);
  Context::renderContents();
}
