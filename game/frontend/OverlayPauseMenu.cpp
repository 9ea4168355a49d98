#include "game/frontend/OverlayPauseMenu.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"

KIV_REGISTER_CLASS(OverlayPauseMenu, ContextOverlay, Hashed, &RuntimeClass::make<OverlayPauseMenu>);

OverlayPauseMenu::OverlayPauseMenu() = default;

void OverlayPauseMenu::renderContents() {
  NetRole* role = currentNetRole;
  RootObject* root = RootObject::current();
  if (root == nullptr) return;
  if (GameController* game = root->getGameController()) game->renderFrame();
  Context::renderContents();
  Skin* pointer = kiv->pResourceManager->get<Skin>("mousePointer:0");
  bool playback = role->gameType == NetRole::GAME_PLAYBACK;
  KivBase* players = root->getPlayers();
  for (KivBase* c = players != nullptr ? players->firstChild() : nullptr; c != nullptr;
       c = c->nextSibling()) {
    if (!c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) continue;
    auto* player = static_cast<PlayerInfo*>(c);
    if (!playback && player->isLocalPlayer()) continue;
    pointer->renderAt(player->pointerPos.x, player->pointerPos.y, player->pointerPos.z, 0xFFFFFFFF);
  }
}
