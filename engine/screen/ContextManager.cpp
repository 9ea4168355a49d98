#include "engine/screen/ContextManager.h"

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/net/Server.h"

KIV_REGISTER_CLASS(ContextManager, Context, Plain, nullptr);

ContextManager::ContextManager() {
  pPointerLayer = new Context();
  pTransitionLayer = new Context();
}

ContextManager::~ContextManager() {
  // The stacked screens belong to their owners.
  while (pLast != nullptr) BasicLink::remove(pLast);
  delete pPointerLayer;
  delete pTransitionLayer;
}

void ContextManager::push(Context* context) {
  context->bFinished = false;
  addLast(context);
}

void ContextManager::tickContents(double, double) {
  // The hosting machine's server steps before any screen, so its clients hear it in the same frame.
  if (hostingServer != nullptr) hostingServer->tick(kiv->getTime(), kiv->getFrameTime());
  KivInput* input = kiv->pKivInput;
  if (top() != nullptr && input->isKeyNewlyPressed(1) && top()->bEscapeAllowed) {
    if (!top()->bEscapeOpensMenu)
      top()->bFinished = true;
    else if (pQuitConfirm != nullptr)
      push(pQuitConfirm);
  }
  while (top() != nullptr && top()->bFinished) {
    Context* popped = top();
    BasicLink::remove(popped);
    popped->onExit(true);
    pLastTop = nullptr;
    if (popped->bDeleteWhenPopped) delete popped;
  }
  if (top() == nullptr) {
    bQuit = true;
    return;
  }
  pCurrent = top();
  if (pCurrent != pLastTop) {
    if (pLastTop != nullptr) pLastTop->onExit(false);
    pCurrent->onEnter(pCurrent->onEnterArgument);
    pCurrent->onEnterArgument = 0;
    pLastTop = pCurrent;
  }
  // In a window the system cursor takes over at the edge only while the top shows a pointer.
  input->bWindowedAutoRelease = pCurrent->bShowPointer;
  if (pCurrent->pCustomPointer != nullptr) pCurrent->pCustomPointer->tick(time, dt);
  pPointerLayer->tickFrame(0.0, 0.0);
  pTransitionLayer->tickFrame(0.0, 0.0);
  pCurrent->tickFrame(0.0, 0.0);
}

void ContextManager::renderContents() {
  if (hostingServer != nullptr) hostingServer->render();
  if (top() == nullptr) return;
  pCurrent->renderFrame();
  if (pCurrent->bShowPointer) {
    if (pCurrent->pCustomPointer != nullptr)
      pCurrent->pCustomPointer->render();
    else
      pPointerLayer->renderFrame();
  }
  pTransitionLayer->renderFrame();
}
