/*
 * Shows a window with two buttons over a game that is still drawn but lies beneath. The
 * constructor adds the window first and the buttons after it. Each tick turns button clicks into
 * either the overlay's end or a quit reason on this machine's network role, and renderContents
 * layers game, menu and pointers in that order.
 */
#include "game/frontend/OverlayPauseMenu.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/net/NetRole.h"
#include "engine/screen/ContextManager.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuWindow.h"

KIV_REGISTER_CLASS(OverlayPauseMenu, ContextOverlay, Hashed, &RuntimeClass::make<OverlayPauseMenu>);

namespace {

constexpr int kQuitReasonUser = 1;

const char* text(int id) {
  return Language::current().get(id);
}

}  // namespace

OverlayPauseMenu::OverlayPauseMenu() {
  addLast(new MenuWindow(0.0f, 0.0f, 0.0f, text(205), 384.0f, 256.0f, true));
  pResumeButton = new MenuButton(0.0f, 25.0f, 0.0f, text(206), text(207));
  addLast(pResumeButton);
  pQuitButton = new MenuButton(0.0f, -25.0f, 0.0f, text(209), text(210));
  addLast(pQuitButton);
}

void OverlayPauseMenu::tickContents(double t, double step) {
  ContextOverlay::tickContents(t, step);
  if (pResumeButton->takeClicked()) bFinished = true;
  // A click still meant for the game when the menu came up leaves nothing behind.
  if (pQuitButton->takeClicked() && timeInState > GRACE) {
    // Marks this machine's role alone; bFinished stays as it is, so quitting does not close the
    // menu.
    if (NetRole* role = currentNetRole) role->quitReason = kQuitReasonUser;
  }
}

void OverlayPauseMenu::renderContents() {
  NetRole* role = currentNetRole;
  RootObject* root = RootObject::current();
  // Without a root object nothing is drawn, the menu window included.
  if (root == nullptr) return;
  if (GameController* game = root->getGameController()) game->renderFrame();
  Context::renderContents();
  if (ContextManager* stack = ContextManager::running) stack->pPointerLayer->renderFrame();
  Skin* pointer = kiv->pResourceManager->get<Skin>("mousePointer:0");
  auto* font = kiv->pResourceManager->get<FontQuad>("fontSmall");
  bool playback = role->gameType == NetRole::GAME_PLAYBACK;
  KivBase* players = root->getPlayers();
  for (KivBase* c = players != nullptr ? players->firstChild() : nullptr; c != nullptr;
       c = c->nextSibling()) {
    // The list may hold other classes, so the check must come before the cast.
    if (!c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) continue;
    auto* player = static_cast<PlayerInfo*>(c);
    // The local player's pointer was already drawn by the pointer layer above. In a playback every
    // recorded player is drawn here, local or not.
    if (!playback && player->isLocalPlayer()) continue;
    const auto& at = player->pointerPos;
    pointer->renderAt(at.x, at.y, at.z, 0xFFFFFFFF);
    font->printAt(at.x + 35.0f, at.y - 30.0f, at.z, player->playerID2color(), 0, player->name);
  }
}
