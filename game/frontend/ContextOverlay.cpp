/*
 * Turns a finish or a fresh key press into a removal request to the root object, sent on a tick
 * where the net role has stepped. An open chat entry keeps that key to itself.
 */
#include "game/frontend/ContextOverlay.h"

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetRole.h"
#include "game/core/RootObject.h"

KIV_REGISTER_CLASS(ContextOverlay, Context, Hashed, &RuntimeClass::make<ContextOverlay>);

ContextOverlay::ContextOverlay() = default;

void ContextOverlay::tickContents(double t, double step) {
  Context::tickContents(t, step);
  NetRole* role = currentNetRole;
  RootObject* root = RootObject::current();
  if (root == nullptr) return;
  if (root->chatEntry == nullptr && kiv->pKivInput->isKeyNewlyPressed(1)) bSkipRequested = true;
  if (!role->stepped || !(bFinished || bSkipRequested)) return;
  if (timeInState > GRACE) {
    root->removeOverlayRequest(UID);
  } else {
    // Both marks are dropped, so a finish at 0.5 s does not take effect by itself once GRACE has
    // passed.
    bSkipRequested = false;
    bFinished = false;
  }
}
