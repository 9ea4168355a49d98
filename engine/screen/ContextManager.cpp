/*
 * Runs a stack of screens that are the manager's own children, the last one on top. A tick steps a
 * hosted server, handles Escape, pops finished screens, tells the screens about a change of top
 * through onExit and onEnter, and then ticks the pointer layer, the wipe layer and the top screen.
 * Drawing uses the pCurrent that the tick chose, so a stack with screens needs a tick before its
 * first draw.
 */
#include "engine/screen/ContextManager.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/core/TimeKeeper.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/input/KivInput.h"
#include "engine/net/Server.h"
#include "engine/screen/MousePointer.h"

KIV_REGISTER_CLASS(ContextManager, Context, Plain, nullptr);

ContextManager* ContextManager::running = nullptr;
Context* quitConfirmScreen = nullptr;

ContextManager::ContextManager() {
  running = this;
  // The two layers are not children of the manager, so they can never become top() or be popped.
  pPointerLayer = new Context();
  pPointer = new MousePointer();
  pPointerLayer->addLast(pPointer);
  pTransitionLayer = new Context();
  pTransition = new TransitionWipe();
  pTransitionLayer->addLast(pTransition);
}

ContextManager::~ContextManager() {
  // The stacked screens belong to their owners.
  while (pLast != nullptr) BasicLink::remove(pLast);
  delete pPointerLayer;
  delete pTransitionLayer;
  // A manager made later may have taken the slot, which then stays as it is.
  if (running == this) running = nullptr;
}

void ContextManager::push(Context* context) {
  // A screen that finished once may be pushed again; with the flag still set the next tick would
  // pop it at once.
  context->bFinished = false;
  addLast(context);
}

void ContextManager::renderBeneath(const Context& screen) {
  if (screen.pOwner != this) return;
  // A screen that closed itself under a dialog (the list under the name entry) is gone for the eye.
  for (BasicLink* s = screen.pPrev; s != nullptr; s = s->pPrev) {
    auto* beneath = static_cast<Context*>(s);
    if (beneath->bFinished) continue;
    beneath->renderFrame();
    return;
  }
}

void ContextManager::tickContents(double time, double dt) {
  // The hosting machine's server steps before any screen, so its clients hear it in the same frame.
  if (hostingServer != nullptr) hostingServer->tick(time, dt);
  KivInput* input = kiv->pKivInput;
  if (top() != nullptr && input->isKeyNewlyPressed(1) && top()->bEscapeAllowed) {
    if (!top()->bEscapeOpensMenu)
      top()->bFinished = true;
    else if (quitConfirmScreen != nullptr)
      push(quitConfirmScreen);
  }
  // The screen leaves the stack before its onExit runs and is deleted last, so onExit sees the
  // stack without it. Clearing pLastTop makes the uncovered screen get its onEnter and keeps
  // onExit(false) from reaching a popped, perhaps deleted, screen.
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
    // The argument serves one entry: by default a screen gets 1 the first time and 0 when it is
    // uncovered later, unless it is set again in between.
    pCurrent->onEnterArgument = 0;
    pTransition->target = 0.0f;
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
  // A screen pushed since the tick has not been entered yet; pCurrent keeps the former top in view
  // until the next tick.
  pCurrent->renderFrame();
  if (pCurrent->bShowPointer) {
    if (pCurrent->pCustomPointer != nullptr)
      pCurrent->pCustomPointer->render();
    else
      pPointerLayer->renderFrame();
  }
  pTransitionLayer->renderFrame();
  if (SavedOptions::showFPS()) renderFrameRate();
  if (kiv->debugLevel & 4) renderFrameRateGraph();
}

void ContextManager::renderFrameRate() {
  const double now = kiv->pTimeKeeper->getTime();
  // A new figure is taken at most every 0.125 s, eight times a second; the frames between repeat
  // the old one.
  if (now > fpsNextUpdate) {
    fpsNextUpdate = now + 0.125;
    fpsShown = static_cast<float>(kiv->framesPerSecond);
  }
  auto* font = static_cast<FontQuad*>(kiv->pResourceManager->find("fontSmall", true));
  const KivGraphics* g = kiv->pKivGraphics;
  font->printAt(static_cast<float>(g->fovWidth / 2 - 2), static_cast<float>(g->fovHeight / 2 - 2), 0.0f,
                0xFFFFFFFF, FontQuad::RIGHT_ALIGNED | FontQuad::NO_CACHE,
                Kiv::format("%.1lf", static_cast<double>(fpsShown)));
}

void ContextManager::renderFrameRateGraph() {
  const KivGraphics* g = kiv->pKivGraphics;
  const int32_t right = g->fovWidth / 2, bottom = -(g->fovHeight / 2);
  // Four frames per second make one unit of height: a rate of 60 stands 15 above the bottom edge.
  auto rateY = [bottom](int32_t rate) { return static_cast<float>(rate / 4 + bottom); };
  VertexBuffer graph(512);
  // A frame's rate goes into the ring after it is drawn: the newest is the frame before this one.
  for (int32_t i = 0; i < 512; ++i) {
    // Steps backwards through a ring of 512 while x runs leftwards from the right edge. With
    // frames and i both 0 this picks slot 511; the added 512 and the second remainder keep a
    // negative index out.
    const int32_t rate = kiv->fpsHistory[((kiv->frames - 1 - i) % 512 + 512) % 512];
    const uint32_t colour = rate <= 30 ? 0xFF800000 : rate <= 60 ? 0xFFC0C000 : 0xFF008000;
    graph.vertices[i] = {static_cast<float>(right - i), rateY(rate), 0.0f, colour, 0.0f, 0.0f};
  }
  graph.upload();
  VertexBuffer limit(2);
  const float limitY = rateY(SavedOptions::maxFrameRate());
  limit.vertices[0] = {static_cast<float>(right - 512), limitY, 0.0f, 0xFFFF0000, 0.0f, 0.0f};
  limit.vertices[1] = {static_cast<float>(right), limitY, 0.0f, 0xFFFF0000, 0.0f, 0.0f};
  limit.upload();
  // The vertices are already in view coordinates, so a world transform left by earlier drawing
  // would displace both lines.
  g->dxDevice->setTransform(plat::gfx::TransformType::World, plat::math::identity());
  graph.draw(nullptr, plat::gfx::prim::LineStrip, 0, -1);
  limit.draw(nullptr, plat::gfx::prim::LineStrip, 0, -1);
}
