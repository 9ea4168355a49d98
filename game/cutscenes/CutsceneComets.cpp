/*
 * Flies the ship along a line measured in half field widths, lets comets overtake it and spin it
 * round, then holds it still for a long talk before it sets off. Camera moves are queued beside
 * the ship's spans with matching targets, so the two must be changed together. Each ship span
 * begins at the coordinate where the previous one ended.
 */
#include "game/cutscenes/CutsceneComets.h"

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraSequence.h"
#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropComet.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/Starfield.h"
#include "platform/Sys.h"

VQ4_REGISTER_CUTSCENE(CutsceneComets);

CutsceneComets::CutsceneComets() {
  const auto hw = static_cast<float>(halfW());
  addToLayer(new Starfield(false));
  // Made before the script is built, because the glide spans copy this pointer at once.
  ship = addToLayer(new PropSpaceship());
  ship->heading = 0.0f;
  actor = ship;

  // Times are a millisecond late, so that the first entries run in the first tick.
  script.at(0.001, [this, hw] { moveCamera(4.0f * hw, 0.0f, 0.0f, 4.0, 0); })
      .during(0.001, 4.001, glide(ship, {-2.0f * hw, 0.0f, 0.0f}, {4.0f * hw, 0.0f, 0.0f}, 5))
      .at(4.001, [this, hw] { moveCamera(8.0f * hw, 0.0f, 0.0f, 4.0, 0); })
      .during(4.001, 8.001, glide(ship, {4.0f * hw, 0.0f, 0.0f}, {8.0f * hw, 0.0f, 0.0f}, 0))
      .at(COMETS_COME,
          [this, hw] {
            // Heights from the run-time generator, which every join reseeds alike on all machines.
            const float left = getCamera()->getVisibleRect(0.0f).left;
            for (int k = 1; k <= COMETS; ++k) {
              // One draw for each comet, so changing their number shifts the generator for
              // whatever draws next. A draw of 16384 gives r = 0.5 and height 0; the range is -50
              // to just under 50.
              const float r = static_cast<float>(plat::sys::crtRand()) / 32768.0f;
              auto* comet = new PropComet(left - 100.0f * static_cast<float>(k), 100.0f * r - 50.0f, 0.0f,
                                          0.0f, 1.5f * hw);
              // Each comet is a twelfth smaller than the one before: 0.5, about 0.42, about 0.33.
              // A seventh would have size 0, so the count must stay below that.
              comet->setScaleXY(0.5f - static_cast<float>(k - 1) / 12.0f);
              addToLayer(comet);
            }
            playSound("cometWhoosh");
          })
      .at(SPIN,
          [this, hw] {
            moveCamera(10.0f * hw, 0.0f, 0.0f, 4.0, 2);
            ship->thrust.setTarget(0.25f, 0.0f);
          })
      .during(SPIN, SPIN_END,
              [this, hw](double p) {
                const auto f = static_cast<float>(p);
                const Vec3 at = interpolateVector({8.0f * hw, 0.0f, 0.0f}, {10.0f * hw, 0.0f, 0.0f}, f, 2);
                ship->setPosition(at.x, at.y, at.z);
                // Three turns clockwise, slowing to a stop.
                const float e = InterpolatedValue::interpolate(5, 0.0f, 1.0f, f);
                // Squaring the remainder makes the turn start fast and die away: at e = 0.5 the
                // heading is already -4.5 pi of the full -6 pi.
                ship->heading = -6.0f * kPi * (1.0f - (1.0f - e) * (1.0f - e));
              })
      .at(13.001, [this] { speak("Whoa! What was that?", 3.0, false); })
      .at(17.001, [this] { narrator("Those were faster-than-light comets.", 3.0, 1); })
      .at(21.001, [this] { narrator("They travel faster than light.", 3.0, 1); })
      .at(25.001, [this] { speak("I doubt that.", 2.0, false); })
      .at(28.001, [this] { narrator("...", 1.0, 1); })
      .at(30.001, [this] { narrator("I've got an idea!", 3.0, 1); })
      .at(34.001, [this] { speak("Uh-oh.", 2.0, false); })
      .at(37.001,
          [this] {
            narrator("We can use those comets", 4.0, 2);
            narrator("to go faster!", 4.0, 1);
          })
      .at(41.001,
          [this] {
            narrator("We fly right up behind one", 4.0, 2);
            narrator("and let it pull us along.", 4.0, 1);
          })
      .at(46.001,
          [this] {
            narrator("We'd reach the Solar System", 4.0, 2);
            narrator("much sooner!", 4.0, 1);
          })
      .at(51.001, [this] { speak("Is that|safe?", 3.0, false); })
      .at(55.001, [this] { narrator("Of course it is!", 3.0, 1); })
      .at(61.001,
          [this] {
            narrator("Well, to be honest,", 4.0, 3);
            narrator("it is very dangerous", 4.0, 2);
            narrator("and it may kill you.", 4.0, 1);
          })
      .at(66.001, [this] { speak("Kill me?!", 2.0, false); })
      .at(69.001,
          [this] {
            narrator("Oh, don't be such a baby.", 4.0, 2);
            narrator("What could possibly go wrong?", 4.0, 1);
          })
      .at(74.001, [this] { narrator("Now go!", 3.0, 1); })
      .at(78.001, [this] { speak("Well...|all right.", 3.0, false); })
      .at(SET_OFF,
          [this] {
            ship->thrust.setTarget(1.0f, 0.0f);
            // The spin ended at -6 pi, a whole number of turns, so going back to 0 does not show
            // as a jump.
            ship->heading = 0.0f;
          })
      .during(SET_OFF, 84.001, glide(ship, {10.0f * hw, 0.0f, 0.0f}, {12.0f * hw, 0.0f, 0.0f}, 1))
      .at(85.001, [this] {
        // Starts a second after the ship's last glide. No camera move goes with that glide, so the
        // ship has pulled ahead of the view by then.
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneComets::~CutsceneComets() = default;
