/*
 * Writes the session's state once for each pause that lasts. Every frame, afterFrame walks from
 * the session manager through its client to the overlay on show; a link that is missing turns the
 * rest of the walk to null, so outside play the watch simply resets. Two pieces of text, one per
 * role, make up the file.
 */
#include "game/session/PauseDump.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/TestEnvironment.h"
#include "engine/net/Client.h"
#include "engine/net/Server.h"
#include "engine/net/SessionManager.h"
#include "game/core/RootObject.h"
#include "game/frontend/OverlayPauseMenu.h"
#include "game/session/ContextNetManager.h"
#include "game/session/StateDump.h"
#include "platform/Fs.h"

namespace {

// The server's block when there is one, then the client's.
std::string describe(const NetRole* server, const NetRole& client) {
  std::string text;
  if (server != nullptr) text += "[server]\n" + StateDump::describe(*server);
  return text + "[client]\n" + StateDump::describe(client);
}

}  // namespace

std::unique_ptr<PauseDump> PauseDump::fromEnvironment() {
  std::string path = testenv::text(VARIABLE);
  if (path.empty()) return nullptr;
  KIV_LOG("Pause dump: the state of each pause goes to %s.", path.c_str());
  return std::make_unique<PauseDump>(std::move(path));
}

PauseDump::PauseDump(std::string file) : path(std::move(file)) {}

void PauseDump::afterFrame() {
  auto* session = dynamic_cast<ContextNetManager*>(currentSessionManager);
  const Client* client =
      session != nullptr && session->state == ContextNetManager::PLAYING ? session->client : nullptr;
  const auto* root = client != nullptr ? dynamic_cast<const RootObject*>(client->root) : nullptr;
  const ContextOverlay* shown = root != nullptr ? root->getOverlay() : nullptr;
  const ContextOverlay* pause = dynamic_cast<const OverlayPauseMenu*>(shown) != nullptr ? shown : nullptr;
  const double now = kiv->getTime();
  // A different pointer, null included, restarts the clock and allows another write.
  if (pause != seenPause) {
    seenPause = pause;
    pausedSince = now;
    written = false;
  }
  // Past this test client cannot be null, because pause was reached through it.
  if (pause == nullptr || written || now - pausedSince < SETTLE) return;
  const std::string text = describe(hostingServer, *client);
  // Set before the write, so a failed write is logged once and not tried again on every frame.
  written = true;
  if (plat::fs::writeFileAtomic(path, text.data(), text.size()))
    KIV_LOG("Pause dump: state written to %s.", path.c_str());
  else
    KIV_LOG("Pause dump: could not write %s.", path.c_str());
}
