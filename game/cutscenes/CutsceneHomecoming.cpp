#include "game/cutscenes/CutsceneHomecoming.h"

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/EffectSun.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneHomecoming);

CutsceneHomecoming::CutsceneHomecoming() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  music = findMusic("musicTheme");
  addToLayer(new Starfield(false));
  auto* sun = addToLayer(new EffectSun());  // small and far away
  sun->setPosition(-2.0f * hw, 0.0f, 0.0f);
  sun->setScaleXY(0.25f);
  // On the scene itself, after the narrator lines: drawn over them where they meet.
  saturn = new Renderable();
  const Vec3 at{-1.5f * hw, -0.15f * hh, 0.0f};
  saturn->set(kiv->pResourceManager->get<Skin>("saturn:0"), &at, nullptr, nullptr);
  addLast(saturn);
  ship = addToLayer(new PropSpaceship());
  ship->heading = kPi;
  ship->setPosition(3.0f * hw, 0.0f, 0.0f);
  actor = ship;

  script.during(ARRIVAL, STOP, glide(ship, {1.2f * hw, 0.0f, 0.0f}, {0.5f * hw, 0.0f, 0.0f}))
      .at(STOP,
          [this, hw] {
            ship->thrust.setTarget(0.25f, 0.0f);
            moveCamera(-1.5f * hw, 0.0f, 0.0f, 8.0, 5);
          })
      .at(13.0, [this] { narrator("Phew!", 3.0, 1); })
      .at(17.0,
          [this] {
            narrator("At long last we're back", 4.0, 2);
            narrator("in the Solar System!", 4.0, 1);
          })
      .at(22.0, [this] { narrator("I wonder if anyone missed us.", 3.0, 1); })
      .at(27.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneHomecoming::~CutsceneHomecoming() = default;
