/*
 * Plays a LAN session with nobody at the keys: it passes the opening screens, flies a repeating
 * key pattern, has the host pause, writes the state and quits. beforeFrame turns the current
 * situation into scripted keys, and afterFrame looks at what the frame did and moves the run on,
 * through passScreen until a session exists and through followSession from then on. The flags
 * pauseAsked, dumped, leaving and finished link the two; once set, they are not cleared here, so
 * the run only goes forward.
 */
#include "game/session/SoakPilot.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/TestEnvironment.h"
#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/OverlayPauseMenu.h"
#include "game/frontend/OverlayStack.h"
#include "game/session/ContextNetManager.h"
#include "game/session/StateDump.h"
#include "platform/Backend.h"
#include "platform/Fs.h"
#include "platform/Input.h"

namespace {

constexpr int kQuitReasonUser = 1;
// An Escape in an overlay's first 0.75 s is dropped; the host waits a little longer, and gives
// the server's answer time to come back before it presses again.
constexpr double kStoryWait = 1.5;
constexpr double kEscapeInterval = 2.0;
constexpr double kHostHold = 2.0;

struct ActionName {
  const char* name;
  uint8_t action;
};
constexpr ActionName kActionNames[] = {{"left", SoakPilot::LEFT}, {"right", SoakPilot::RIGHT},
                                       {"up", SoakPilot::UP},     {"down", SoakPilot::DOWN},
                                       {"fire", SoakPilot::FIRE}, {"missile", SoakPilot::MISSILE}};

// The whole text has to be one finite number: "1.5" passes, while "1.5s", "inf" and an empty text
// do not. On failure *value stays as it was.
bool readNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// A positive number from the variable, or the default when it is unset.
bool readSetting(const std::function<std::string(const char*)>& lookup, const char* name, double* value,
                 std::string* error) {
  std::string text = lookup(name);
  // Unset counts as success and leaves *value alone, so the caller's default stands.
  if (text.empty()) return true;
  double v = 0.0;
  if (!readNumber(text, &v) || v <= 0.0) {
    *error = Kiv::format("%s is not a number above 0: '%s'", name, text.c_str());
    return false;
  }
  *value = v;
  return true;
}

}  // namespace

// Steps are separated by blanks: "left+fire:2 -:0.5" holds left and fire for 2 s, then nothing for
// 0.5 s. *flight is replaced only when every step is good.
bool SoakPilot::parseFlight(const std::string& text, std::vector<Step>* flight, std::string* error) {
  std::vector<Step> steps;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    size_t colon = word.find(':');
    double seconds = 0.0;
    if (colon == std::string::npos || !readNumber(word.substr(colon + 1), &seconds) || seconds <= 0.0) {
      *error = "a flight step is keys:seconds with seconds above 0: '" + word + "'";
      return false;
    }
    uint8_t actions = 0;
    std::string keys = word.substr(0, colon);
    if (keys != "-") {
      std::istringstream names(keys);
      std::string name;
      bool any = false;
      while (std::getline(names, name, '+')) {
        const ActionName* found = nullptr;
        for (const ActionName& a : kActionNames)
          if (name == a.name) found = &a;
        if (found == nullptr) {
          *error = "unknown key '" + name + "' in the flight step '" + word + "'";
          return false;
        }
        actions |= found->action;
        any = true;
      }
      // getline gives no empty name after a final '+', so "left+:1" passes the loop and is caught
      // here by its last character. For ":1" the loop never runs and any stays false, which also
      // keeps back() from being called on an empty string.
      if (!any || keys.back() == '+') {
        *error = "no key in the flight step '" + word + "'";
        return false;
      }
    }
    steps.push_back({actions, seconds});
  }
  if (steps.empty()) {
    *error = "the flight has no step";
    return false;
  }
  *flight = std::move(steps);
  return true;
}

// The flight repeats without end. With steps of 2 s and 0.5 s the loop is 2.5 s: t = 4.7 leaves
// 2.2, which is past the first step and 0.2 s into the second.
uint8_t SoakPilot::actionsAt(const std::vector<Step>& flight, double t) {
  double loop = 0.0;
  for (const Step& s : flight) loop += s.seconds;
  // Written as negations so that a NaN also ends here, with no key held.
  if (flight.empty() || !(loop > 0.0) || !(t >= 0.0)) return 0;
  double at = std::fmod(t, loop);
  for (const Step& s : flight) {
    if (at < s.seconds) return s.actions;
    at -= s.seconds;
  }
  // Rounding in the subtractions can leave a remainder just past the last step; that step then
  // still holds.
  return flight.back().actions;
}

// Works on a local copy, so *settings changes only when every variable is good; the first bad one
// ends the reading with its own message.
bool SoakPilot::readSettings(const std::function<std::string(const char*)>& lookup, Settings* settings,
                             std::string* error) {
  Settings s;
  s.dumpPath = lookup("VQ4_SOAK");
  if (s.dumpPath.empty()) {
    *error = "VQ4_SOAK is not set";
    return false;
  }
  std::string name = lookup("VQ4_SOAK_NAME");
  if (!name.empty()) {
    for (char c : name) {
      // A space is refused even if isAllowed would take it.
      if (!ContextProfileName::isAllowed(c) || c == ' ') {
        *error = "VQ4_SOAK_NAME holds a character a profile name cannot: '" + name + "'";
        return false;
      }
    }
    if (name.size() > ContextProfileName::MAX_LENGTH) {
      *error = "VQ4_SOAK_NAME is longer than a profile name may be: '" + name + "'";
      return false;
    }
    s.name = name;
  }
  if (!readSetting(lookup, "VQ4_SOAK_MINUTES", &s.minutes, error) ||
      !readSetting(lookup, "VQ4_SOAK_SETTLE", &s.settle, error) ||
      !readSetting(lookup, "VQ4_SOAK_LINGER", &s.linger, error) ||
      !readSetting(lookup, "VQ4_SOAK_LIMIT", &s.limitMinutes, error))
    return false;
  std::string flight = lookup("VQ4_SOAK_FLIGHT");
  // Without the variable the flight that Settings starts with is kept.
  if (!flight.empty() && !parseFlight(flight, &s.flight, error)) return false;
  *settings = std::move(s);
  return true;
}

std::unique_ptr<SoakPilot> SoakPilot::fromEnvironment() {
  auto lookup = [](const char* name) { return testenv::text(name); };
  if (lookup("VQ4_SOAK").empty()) return nullptr;
  if (plat::videoBackend() != plat::VideoBackend::Null) {
    KIV_LOG("Soak: VQ4_SOAK is ignored: the game runs in a window.");
    return nullptr;
  }
  Settings settings;
  std::string error;
  // One bad setting means no pilot at all, not a run with defaults in its place.
  if (!readSettings(lookup, &settings, &error)) {
    KIV_LOG("Soak: no pilot: %s.", error.c_str());
    return nullptr;
  }
  KIV_LOG("Soak: pilot '%s', dump to %s.", settings.name.c_str(), settings.dumpPath.c_str());
  return std::make_unique<SoakPilot>(std::move(settings));
}

SoakPilot::SoakPilot(Settings s) : settings(std::move(s)) {}

SoakPilot::~SoakPilot() = default;

Client* SoakPilot::client() const {
  return session != nullptr ? session->client : nullptr;
}

ContextOverlay* SoakPilot::overlay() const {
  Client* c = client();
  auto* root = c != nullptr ? dynamic_cast<RootObject*>(c->root) : nullptr;
  return root != nullptr ? root->getOverlay() : nullptr;
}

// Sets all six game keys on each call, so a key whose bit is clear is released. An Escape asked
// for while the last one is still down is not pressed: that call only releases it.
void SoakPilot::holdKeys(uint8_t actions, bool escape) {
  if (SavedSettings* keys = SavedSettings::running) {
    // Entry i is driven by bit 1 << i, so this order must match the values of LEFT to MISSILE.
    const int32_t codes[] = {keys->keyLeft, keys->keyRight, keys->keyUp,
                             keys->keyDown, keys->keyFire,  keys->keyMissile};
    for (int i = 0; i < 6; ++i) plat::input::setScriptedKey(codes[i], (actions & (1 << i)) != 0);
  }
  held = actions;
  // A tap: down for one frame, then up for at least one.
  if (escapeDown) {
    plat::input::setScriptedKey(KEY_ESCAPE, false);
    escapeDown = false;
  } else if (escape) {
    plat::input::setScriptedKey(KEY_ESCAPE, true);
    escapeDown = true;
    // Starts the interval that beforeFrame lets pass before it asks for another Escape.
    lastEscape = kiv != nullptr ? kiv->getTime() : 0.0;
  }
}

// Has to run before the frame reads its input. Outside play, or once leaving is set, it still
// calls holdKeys with nothing, which lets go of whatever was held.
void SoakPilot::beforeFrame() {
  if (finished || kiv == nullptr) return;
  double now = kiv->getTime();
  uint8_t actions = 0;
  bool escape = false;
  if (session != nullptr && session->state == ContextNetManager::PLAYING && !leaving) {
    ContextOverlay* shown = overlay();
    if (shown == nullptr && !pauseAsked) actions = actionsAt(settings.flight, now - playStart);
    // Only the host skips the stories and pauses: one player's Escape is everybody's.
    if (session->bHosting && !dumped && now - lastEscape > kEscapeInterval) {
      bool story = dynamic_cast<OverlayStack*>(shown) != nullptr && now - overlaySince > kStoryWait;
      // If a story is up when the stretch ends, one Escape skips it and a later one, over 2 s
      // after, opens the pause. Asking for an empty screen keeps the second kind from being sent
      // while the pause menu stands.
      escape = story || (pauseAsked && shown == nullptr);
    }
  }
  holdKeys(actions, escape);
}

void SoakPilot::afterFrame() {
  if (finished || kiv == nullptr) return;
  double now = kiv->getTime();
  if (startTime < 0.0) startTime = now;
  // Counted from the first frame seen, so the opening screens and the wait for a partner use up
  // the limit too.
  if (now - startTime > settings.limitMinutes * 60.0) {
    KIV_LOG("Soak: giving up after %.0f minutes.", settings.limitMinutes);
    leave("result timeout\n");
    return;
  }
  if (session == nullptr) {
    if (ContextManager* stack = ContextManager::running) passScreen(stack->top());
    return;
  }
  followSession(now);
}

// Deals with the top screen only, one step a frame. The auto-configure screen is left to end by
// itself; the main menu is where the session is opened.
void SoakPilot::passScreen(Context* top) {
  if (top == nullptr || dynamic_cast<ContextAutoConfigure*>(top) != nullptr) return;
  if (dynamic_cast<ContextProfileName*>(top) != nullptr) {
    // As Enter gives it: the new profile, current.
    if (!top->bFinished && ProfileManager::running != nullptr) ProfileManager::running->add(settings.name);
    top->bFinished = true;
    return;
  }
  // The studio logo and the intro, skipped as a player skips them.
  if (dynamic_cast<ContextMainMenu*>(top) == nullptr) {
    top->bFinished = true;
    return;
  }
  session = ContextNetManager::createRunning(ContextNetManager::MODE_LAN, false);
  ContextManager::running->push(session);
  KIV_LOG("Soak: LAN session opened.");
}

// Each field keeps its own maximum, so the four peaks may come from different seconds.
void SoakPilot::notePeaks(const NetConnection& connection, Peaks* peaks) {
  const auto& history = connection.getStatsHistory();
  // The last record is the current second; the others are closed.
  for (size_t i = 0; i + 1 < history.size(); ++i) {
    const NetStats& s = *history[i];
    peaks->packetsIn = std::max(peaks->packetsIn, s.packetsIn);
    peaks->bytesIn = std::max(peaks->bytesIn, s.bytesIn);
    peaks->packetsOut = std::max(peaks->packetsOut, s.packetsOut);
    peaks->bytesOut = std::max(peaks->bytesOut, s.bytesOut);
  }
}

void SoakPilot::followSession(double now) {
  const int32_t state = session->state;
  Client* c = client();
  // A playStart of 0.0 means that play has not been seen yet. The step counts are noted here
  // because the dump reports only the steps made since.
  if (state == ContextNetManager::PLAYING && playStart == 0.0) {
    playStart = now;
    stepsAtPlay[0] = hostingServer != nullptr ? hostingServer->stepCount : 0;
    stepsAtPlay[1] = c != nullptr ? c->stepCount : 0;
    KIV_LOG("Soak: playing, %s.", session->bHosting ? "hosting" : "joined");
  }
  if (state == ContextNetManager::PLAYING) {
    if (c != nullptr && c->connection != nullptr) notePeaks(*c->connection, &clientPeaks);
    if (hostingServer != nullptr && hostingServer->connection != nullptr)
      notePeaks(*hostingServer->connection, &serverPeaks);
  }
  if (state == ContextNetManager::STOPPED) {
    KIV_LOG("Soak: the session stopped%s.", dumped ? "" : " before the dump");
    leave(dumped ? "" : "result stopped\n");
    return;
  }
  if (state != ContextNetManager::PLAYING || c == nullptr) return;
  ContextOverlay* shown = overlay();
  // beforeFrame measures a story's time on screen from overlaySince, so each new overlay starts it
  // afresh.
  if (shown != seenOverlay) {
    seenOverlay = shown;
    overlaySince = now;
  }
  if (!pauseAsked && session->bHosting && now - playStart >= settings.minutes * 60.0) {
    pauseAsked = true;
    KIV_LOG("Soak: the stretch is over; pausing the game.");
  }
  bool paused = dynamic_cast<OverlayPauseMenu*>(shown) != nullptr;
  // 0.0 stands for no pause; a menu that closes early makes the next one serve the whole settle
  // time. Joined copies never ask for the pause but time and dump it here just the same.
  if (!paused) pausedSince = 0.0;
  if (paused && pausedSince == 0.0) pausedSince = now;
  if (!dumped && paused && now - pausedSince >= settings.settle) dump(now);
  // The host goes first, once every copy has had its settle time: a player who left before the
  // host's dump would be missing from the server's world. The others end when their server goes.
  if (dumped && !leaving) {
    if (now - dumpedAt >= (session->bHosting ? kHostHold : settings.linger)) {
      // This stops the flying keys but does not end the run: finished is set by leave, which is
      // called on a later frame when the session reads STOPPED or the time limit passes.
      leaving = true;
      KIV_LOG("Soak: leaving the session.");
      c->quitReason = kQuitReasonUser;
    }
  }
}

void SoakPilot::dump(double now) {
  // The address comparison gives index 0 for the server and 1 for the client, as stepsAtPlay was
  // filled. A role at 400 steps when play began and 12400 now reports 12000, ten minutes at 20 a
  // second.
  auto block = [&](const char* role, const NetRole& r, const Peaks& peaks) {
    // Network steps since play began: 20 a second unless the frames are slower.
    std::string text = Kiv::format("[%s]\nplayed %.1f\nsteps %d\n", role, now - playStart,
                                   r.stepCount - stepsAtPlay[&r == client()]);
    if (r.connection != nullptr)
      text += "traffic " + StateDump::traffic(*r.connection) +
              Kiv::format(" peakPacketsIn %d peakBytesIn %d peakPacketsOut %d peakBytesOut %d\n",
                          peaks.packetsIn, peaks.bytesIn, peaks.packetsOut, peaks.bytesOut);
    return text + StateDump::describe(r);
  };
  std::string text = "result dumped\n";
  if (hostingServer != nullptr) text += block("server", *hostingServer, serverPeaks);
  text += block("client", *client(), clientPeaks);
  if (!plat::fs::writeFileAtomic(settings.dumpPath, text.data(), text.size()))
    KIV_LOG("Soak: could not write %s.", settings.dumpPath.c_str());
  dumped = true;
  dumpedAt = now;
  KIV_LOG("Soak: state written to %s.", settings.dumpPath.c_str());
}

void SoakPilot::leave(const std::string& why) {
  // An existing dump is never overwritten by a later time-out, and an empty reason writes nothing.
  if (!why.empty() && !dumped) plat::fs::writeFileAtomic(settings.dumpPath, why.data(), why.size());
  finished = true;
  // The last chance to release the keys, since beforeFrame returns at once when finished is set.
  // An Escape still down is let go as well.
  holdKeys(0, false);
  if (ContextManager* stack = ContextManager::running) stack->bQuit = true;
}
