/*
 * Plays a numbered list of cutscenes, each client for itself. The number arrives through the
 * construct call or in serialize; netPostReplicate then builds the scenes once, in table order,
 * into a child list. The head of that list is the scene that plays: tickContents deletes it when
 * it is finished, enters the next one and ends the overlay when the list is empty.
 */
#include "game/frontend/OverlayStack.h"

#include "engine/audio/KivAudio.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/input/KivInput.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "engine/screen/ContextManager.h"
#include "game/core/RootObject.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneRegistry.h"

KIV_REGISTER_CLASS(OverlayStack, ContextOverlay, Hashed, &RuntimeClass::make<OverlayStack>);

KIV_RPC_CLASS_CHECKED(RPC_OverlayStack_construct, 3, OverlayStack, &OverlayStack::local_construct, int32_t);
KIV_REGISTER_RPC(RPC_OverlayStack_construct);

namespace {

using Entry = OverlayStack::SceneEntry;

// Rows play from left to right. The stop and the music are passed on to the scene's factory; a
// null music leaves the factory argument at its default.
constexpr Entry kStack1[] = {{"CutsceneGalaxyZoom", 0, nullptr},
                             {"CutsceneIntro", 0, nullptr},
                             {"CutsceneZelmStarReveal", 0, nullptr}};
constexpr Entry kStack2[] = {
    {"CutsceneBlackHole", 0, nullptr}, {"CutsceneFarSide", 0, nullptr}, {"CutsceneWrongWay", 0, nullptr}};
// Stacks 3 to 12 open with the journey map, whose stop is the stack number minus 2.
constexpr Entry kStack3[] = {{"CutsceneJourneyMap", 1, "musicTheme"}, {"CutsceneFoodSign", 0, nullptr}};
constexpr Entry kStack4[] = {{"CutsceneJourneyMap", 2, "musicZelm"}, {"CutscenePizzaDelivery", 0, nullptr}};
constexpr Entry kStack5[] = {{"CutsceneJourneyMap", 3, "musicTheme"}, {"CutsceneConfusingSign", 0, nullptr}};
constexpr Entry kStack6[] = {{"CutsceneJourneyMap", 4, "musicTheme"}, {"CutsceneComets", 0, nullptr}};
constexpr Entry kStack7[] = {{"CutsceneJourneyMap", 5, "musicZelm"},
                             {"CutsceneConstructionNews", 0, nullptr}};
constexpr Entry kStack8[] = {{"CutsceneJourneyMap", 6, "musicTheme"}, {"CutsceneBillboard", 0, nullptr}};
constexpr Entry kStack9[] = {{"CutsceneJourneyMap", 7, "musicTheme"}, {"CutsceneOvertaken", 0, nullptr}};
constexpr Entry kStack10[] = {{"CutsceneJourneyMap", 8, "musicZelm"},
                              {"CutsceneConstructionWarning", 0, nullptr}};
constexpr Entry kStack11[] = {{"CutsceneJourneyMap", 9, "musicTheme"}, {"CutsceneMeteor", 0, nullptr}};
constexpr Entry kStack12[] = {{"CutsceneJourneyMap", 10, "musicTheme"}, {"CutsceneWakeUp", 0, nullptr}};
constexpr Entry kStack13[] = {{"CutsceneHomecoming", 0, nullptr}, {"CutsceneGrandOpening", 0, nullptr}};
constexpr Entry kStack14[] = {{"CutsceneVictory", 0, nullptr}, {"CutsceneTheEnd", 0, nullptr}};

// The position in this table is the stack number minus FIRST_STACK, so stack 3 is found at index
// 2. A new stack belongs in its place in the order, not just at the end.
constexpr std::span<const Entry> kStacks[] = {kStack1,  kStack2,  kStack3,  kStack4, kStack5,
                                              kStack6,  kStack7,  kStack8,  kStack9, kStack10,
                                              kStack11, kStack12, kStack13, kStack14};
// Stops the build when the table and the range of numbers drift apart, since scenesOf relies on
// inRange alone before it indexes.
static_assert(std::size(kStacks) == OverlayStack::LAST_STACK - OverlayStack::FIRST_STACK + 1);

bool inRange(int32_t number) {
  return number >= OverlayStack::FIRST_STACK && number <= OverlayStack::LAST_STACK;
}

void openWipe() {
  if (ContextManager* stack = ContextManager::running) stack->pTransition->target = 0.0f;
}

}  // namespace

// Applies the same range as serialize, so both ways in which a number can arrive refuse the same
// values.
bool RPC_OverlayStack_construct::isAcceptable(uint32_t) const {
  return inRange(std::get<0>(args));
}

std::span<const OverlayStack::SceneEntry> OverlayStack::scenesOf(int stackNumber) {
  if (!inRange(stackNumber)) return {};
  return kStacks[stackNumber - FIRST_STACK];
}

OverlayStack::OverlayStack() = default;

OverlayStack::~OverlayStack() = default;

void OverlayStack::construct(int32_t number) {
  RPC_OverlayStack_construct(this, number).issue();
}

void OverlayStack::local_construct(int32_t number) {
  stackNumber = number;
}

void OverlayStack::netPostReplicate() {
  NetRole* role = currentNetRole;
  // The scenes are local to each client; on a server, or without a role, the list stays empty.
  if (role == nullptr || !role->isClient()) return;
  // A joining client's copy of the stack and the call after its construction both end here.
  if (bScenesBuilt) return;
  bScenesBuilt = true;
  // Lives until the function returns and so covers every make call below: the role's flag is down
  // while the scenes are constructed.
  ClearedFlag local(role->bExecutesOnServer);
  // A number outside the table never gets here from the wire (its read fails): a stack that was
  // never given one has no scenes.
  for (const SceneEntry& entry : scenesOf(stackNumber)) {
    CutsceneRegistry::Factory make = CutsceneRegistry::find(entry.className);
    // A scene that drops out of the build must not drop out of the story unnoticed.
    if (make == nullptr) KIV_ERROR("Scene '%s' is not registered.", entry.className);
    CutsceneRegistry::Arguments arguments;
    arguments.stop = entry.stop;
    if (entry.music != nullptr) arguments.music = ContextCutscene::findMusic(entry.music);
    scenes.addLast(make(arguments));
  }
}

void OverlayStack::tickContents(double t, double step) {
  ContextOverlay::tickContents(t, step);
  RootObject* root = RootObject::current();
  // While a chat line is being typed, a click or the fire key belongs to the chat and must not
  // skip the scene.
  const bool chatOpen = root != nullptr && root->chatEntry != nullptr;
  if (Context* scene = currentScene()) {
    const KivInput* input = kiv->pKivInput;
    if (!chatOpen && (input->isMouseClicked() || input->isKeyNewlyPressed(SavedOptions::fireKey())))
      scene->bFinished = true;
    if (scene->bFinished) {
      scene->onExit(true);
      // The next scene could be allocated at the same address; a stale pointer would then make it
      // look already entered, and its onEnter would be left out.
      if (scene == pLastScene) pLastScene = nullptr;
      delete scene;
    }
  }
  // Looked up again because the scene above may just have been deleted. Its successor is entered
  // and ticked in this same frame, so no frame passes without a scene between two of them.
  if (Context* scene = currentScene()) {
    // True once per scene, on its first tick; pLastScene is set below after that tick.
    if (scene != pLastScene) {
      scene->onEnter(1);
      openWipe();
    }
    scene->tickFrame(t, step);
    pLastScene = scene;
  }
  // Holds also for a stack that got no scenes: it ends on its first tick.
  if (currentScene() == nullptr) bFinished = true;
}

void OverlayStack::renderContents() {
  Context::renderContents();
  if (Context* scene = currentScene()) scene->renderFrame();
}

void OverlayStack::onExit(bool) {
  // The scenes waiting behind the current one were not entered yet, so they get no onExit.
  if (Context* scene = currentScene()) scene->onExit(true);
  kiv->pKivAudio->fadeMusic(1.0);
}

void OverlayStack::serialize(Packet& packet) {
  ContextOverlay::serialize(packet);
  // Read into a local, so that a number out of range fails the packet and leaves stackNumber as it
  // was.
  int32_t number = stackNumber;
  packet.doInt(number);
  if (packet.isWriting) return;
  if (!inRange(number)) packet.markFailed();
  if (!packet.hasFailed()) stackNumber = number;
}
