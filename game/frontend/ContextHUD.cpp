#include "game/frontend/ContextHUD.h"

#include "engine/core/DisplayField.h"
#include "engine/net/NetRole.h"
#include "game/core/RootObject.h"
#include "game/weapons/BonusBanner.h"

KIV_REGISTER_CLASS(ContextHUD, Context, Hashed, &RuntimeClass::make<ContextHUD>);

namespace {

bool hasLocalPlayer() {
  RootObject* root = RootObject::current();
  return root != nullptr && root->findLocalPlayerInfo() != nullptr;
}

bool onClient() {
  return currentNetRole != nullptr && currentNetRole->isClient();
}

}  // namespace

ContextHUD::ContextHUD() = default;

ContextHUD::~ContextHUD() = default;

void ContextHUD::addBanner(BonusBanner* banner) {
  banners.addLast(banner);
}

void ContextHUD::tickContents(double t, double step) {
  if (!onClient()) return;
  Context::tickContents(t, step);
  if (!hasLocalPlayer()) return;
  DisplayField field = displayField();
  int i = 0;
  for (KivBase* b = banners.firstChild(); b != nullptr && i < SHOWN_BANNERS; b = b->nextSibling(), ++i) {
    auto* banner = static_cast<BonusBanner*>(b);
    banner->basePosition = {-field.fovWidth / 2.0f,
                            static_cast<float>(static_cast<int>(bannerScroll)) + field.fovHeight / 2.0f -
                                50.0f - 30.0f * static_cast<float>(i),
                            0.0f};
    banner->tick(t, step);
  }
  KivBase* oldest = banners.firstChild();
  if (oldest != nullptr && oldest->timeInState > 1.0) {
    bannerScroll += static_cast<float>(30.0 * step);
    if (bannerScroll > 30.0f) {
      bannerScroll = 0.0f;
      delete oldest;
    }
  }
}

void ContextHUD::renderContents() {
  if (!onClient()) return;
  Context::renderContents();
  if (!hasLocalPlayer()) return;
  for (KivBase* b = banners.firstChild(); b != nullptr; b = b->nextSibling()) {
    if (b->timeInState != 0.0) b->render();
  }
}
