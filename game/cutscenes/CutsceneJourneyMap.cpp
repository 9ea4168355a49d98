#include "game/cutscenes/CutsceneJourneyMap.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TimedText.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/Ladder.h"

VQ4_REGISTER_CUTSCENE(CutsceneJourneyMap);

namespace {

constexpr float kShipScale = 0.75f;
constexpr float kLabelRaise = 10.0f;
constexpr uint32_t kLabelFlags = 9;  // centred, raised by a line

}  // namespace

CutsceneJourneyMap::CutsceneJourneyMap(int stopNumber, SoundStream* stream)
    : stop(stopNumber), travel(5, 0.125f, true, false) {
  music = stream;
  travel.setValue(stopDistance[stop]);
  travel.setTarget(stopDistance[stop + 1], 0.0f);
  ladder = addToLayer(new Ladder());

  Skin* marker = kiv->pResourceManager->get<Skin>("mapMarker:0");
  for (int k = 1; k <= LAST_SYSTEM; ++k) {
    const Vec3 at = markerPoint(k);
    auto* sprite = new Renderable();
    sprite->set(marker, &at, nullptr, nullptr);
    sprite->colour = MARKER_COLOUR;
    markers.push_back(addToLayer(sprite));
  }

  ship = addToLayer(new PropSpaceship());
  ship->setScale(kShipScale, kShipScale, 1.0f);
  actor = ship;

  // The systems passed so far are named, and the journey's end; the next one only from the next map on.
  auto* font = kiv->pResourceManager->get<FontQuad>("fontSmallOutline");
  for (int k = 1; k <= LAST_SYSTEM; ++k) {
    if (k > stop && k != LAST_SYSTEM) continue;
    const Vec3 at = markerPoint(k);
    auto* label = new TimedText(std::trunc(at.x), std::trunc(at.y) + kLabelRaise, at.z, systemName(k), font,
                                LABEL_COLOUR);
    label->bShadow = false;
    label->printFlags = kLabelFlags;
    addLast(label);
    labels.push_back(label);
  }
  ObjectState::setState(TRAVELLING, SET_OFF);
}

CutsceneJourneyMap::~CutsceneJourneyMap() = default;

void CutsceneJourneyMap::onStateChange() {
  switch (state) {
    case TRAVELLING:
      ObjectState::setState(CLOSING, ON_THE_WAY);
      break;
    case CLOSING:
      closeScreen();
      ObjectState::setState(DONE, CLOSE_TIME);
      break;
    case DONE:
      bFinished = true;
      break;
    default:
      break;
  }
}

void CutsceneJourneyMap::tickContents(double t, double step) {
  if (state == TRAVELLING) travel.tick(t, step);
  // The route is laid anew only when the ship has moved along it.
  if (travel.value != laidTo) {
    ladder->layout(path, travel.value);
    laidTo = travel.value;
  }
  float heading = 0.0f;
  const Vec3 at = path.evaluate(travel.value, &heading);
  ship->setPosition(at.x, at.y, at.z);
  ship->heading = heading;
  ship->thrust.setValue(InterpolatedValue::interpolateClamped(8, 0.25f, 1.0f, travel.progress));
  ContextCutscene::tickContents(t, step);
}
