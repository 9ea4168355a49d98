#include "game/frontend/ContextChat.h"

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetRole.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"

namespace {

constexpr int kEnter = 28, kEscape = 1, kBackspace = 14;

bool released(const KivInput& input, int code) {
  return (input.previousKeyTable[code] & 0x80) != 0 && !input.isKeyDown(code);
}

}  // namespace

ContextChat::ContextChat() = default;

void ContextChat::tickContents(double t, double step) {
  Context::tickContents(t, step);
  const KivInput& input = *kiv->pKivInput;
  int code = input.getNewKeyPress();
  if (code == kBackspace && !message.empty()) {
    message.pop_back();
  } else if (char c = input.keyToChar(code); c >= 32 && static_cast<int>(message.size()) < MAX_LENGTH) {
    message += c;
  }
  if (released(input, kEnter)) {
    RootObject* root = RootObject::current();
    PlayerInfo* player = root != nullptr ? root->findLocalPlayerInfo() : nullptr;
    if (!message.empty() && player != nullptr) player->sendChatMessage(message);
    bFinished = true;
  }
  if (released(input, kEscape)) bFinished = true;
}
