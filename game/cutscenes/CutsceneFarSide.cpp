#include "game/cutscenes/CutsceneFarSide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/Ladder.h"
#include "game/weapons/SpeechBubble.h"

VQ4_REGISTER_CUTSCENE(CutsceneFarSide);

namespace {

// A pointing bubble that stays for the rest of the scene.
SpeechBubble* pointerAt(const plat::math::Vec3& at, const char* text) {
  auto* bubble = new SpeechBubble(1);
  bubble->setPosition(at.x - CutsceneFarSide::POINTER_OFFSET, at.y, at.z);
  bubble->setText(text, 600.0);
  return bubble;
}

}  // namespace

CutsceneFarSide::CutsceneFarSide() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  music = findMusic("musicTheme");
  const Vec3 farSide = path.evaluateFraction(0.0f), home = path.evaluateFraction(1.0f);
  const float a = std::atan2(home.y - farSide.y, home.x - farSide.x);
  const Vec3 tangent{200.0f * std::cos(a), 200.0f * std::sin(a), 0.0f};
  directPath.addPoint(farSide, tangent);
  directPath.addPoint(home, tangent);
  ship = addToLayer(new PropSpaceship());
  ship->heading = kPi;
  ship->setPosition(0.5f * hw, 70.0f, 0.0f);
  ship->thrust.setValue(0.25f);
  ship->setScale(0.75f, 0.75f, 1.0f);
  actor = ship;
  ladder = addToLayer(new Ladder());
  ladder->layout(directPath, 0.0f);
  tip = addSprite("ladder:1", 0.0f, 2.0f * hh, 0.0f);  // above the view until the line grows
  addToLayer(pointerAt(home, "Solar System"));

  script
      .everyTick([this](double t, double) {
        // Thrown back along the whole route, growing to full size half-way.
        const auto f = std::clamp(static_cast<float>((t - THROW) * 0.1), 0.0f, 1.0f);
        const float e = InterpolatedValue::interpolate(5, 0.0f, 1.0f, f);
        ship->heading = 4.0f * static_cast<float>(t);
        ship->setScaleXY(0.75f * std::sin(kPi * e) + 0.25f);
        const Vec3 at = path.evaluateFraction(1.0f - e);
        ship->setPosition(at.x, at.y, at.z);
      })
      .at(5.0, [this] { narrator("Where will we end up?", 3.0, 1); })
      .at(HERE,
          [this] {
            addToLayer(pointerAt(ship->position, "You are here"));
            playSound("pop");
          })
      .during(LINE, LINE_END, [this](double p) { drawLine(p); })
      .at(LINE_END,
          [this] {
            // Its full length however the frames fall about the span's end.
            drawLine(1.0);
            float heading = 0.0f;
            directPath.evaluate(0.0f, &heading);
            auto* text = new TimedText(10.0f, -10.0f, 0.0f, "100,000 light years",
                                       kiv->pResourceManager->get<FontQuad>("fontSmallOutline"), 0xFFFFFF00);
            text->printFlags = 1;
            text->bShadow = false;
            text->fadeIn = 0.5;
            text->setAngle(heading + kPi);
            addToLayer(text);
          })
      .at(20.5, [this] { narrator("Groan...", 2.0, 1); })
      .at(24.5, [] { closeScreen(); });
  finishAt(END);
}

CutsceneFarSide::~CutsceneFarSide() = default;

void CutsceneFarSide::drawLine(double p) {
  const auto d = static_cast<float>(p) * (directPath.length - LINE_SHORT);
  float heading = 0.0f;
  const Vec3 at = directPath.evaluate(d, &heading);
  tip->setPosition(at.x, at.y, at.z);
  tip->setAngle(heading);
  ladder->layout(directPath, d);
}
