/*
 * Lays out the window and an edit box that writes into message, then watches for Enter and Escape;
 * either one only sets bFinished and leaves the removal to the owner.
 */
#include "game/frontend/ContextChat.h"

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/frontend/MenuEditBox.h"
#include "game/frontend/MenuWindow.h"

namespace {

constexpr int kEnter = 28, kEscape = 1;

// True only in the frame where the key goes from down to up, so holding it does not repeat the
// action.
bool released(const KivInput& input, int code) {
  return (input.previousKeyTable[code] & 0x80) != 0 && !input.isKeyDown(code);
}

}  // namespace

ContextChat::ContextChat() {
  const int32_t width = kiv->pKivGraphics->fovWidth, height = kiv->pKivGraphics->fovHeight;
  // Its upper half stands above the bottom edge.
  addLast(new MenuWindow(0, static_cast<float>(-(height / 2)), 0, "", static_cast<float>(width - 100), 140,
                         false));
  editBox = new MenuEditBox(75, static_cast<float>(30 - height / 2), 0, "Send chat message:", "", message,
                            MAX_LENGTH);
  editBox->setWidth(width / 2);
  editBox->bForceHover = true;
  addLast(editBox);
}

void ContextChat::tickContents(double t, double step) {
  // The children tick first, so the edit box has had its turn before message is read.
  Context::tickContents(t, step);
  const KivInput& input = *kiv->pKivInput;
  if (released(input, kEnter)) {
    RootObject* root = RootObject::current();
    PlayerInfo* player = root != nullptr ? root->findLocalPlayerInfo() : nullptr;
    if (message[0] != '\0' && player != nullptr) player->sendChatMessage(message);
    // Enter closes the window even when the line is empty or no local player exists.
    bFinished = true;
  } else if (released(input, kEscape)) {
    bFinished = true;
  }
}
