/*
 * Plays the closing scene over a starfield: a line of text, a logo, then scrolling credits, each
 * made only when its time comes. The camera is placed once, and the text and the logo are given
 * that same place in the field.
 */
#include "game/cutscenes/CutsceneTheEnd.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/frontend/ContextScroller.h"
#include "game/weapons/Logo.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneTheEnd);

CutsceneTheEnd::CutsceneTheEnd() {
  const auto hw = static_cast<float>(halfW());
  music = findMusic("musicTheme");
  addToLayer(new Starfield(false));
  // Where the victory's camera left off.
  setCameraPosition(14.0f * hw, 0.0f, 0.0f);

  script
      .at(PRESENTED,
          [this, hw] {
            // Placed at 14 hw to match the camera; at the origin it would be far outside the view.
            auto* line = new TimedText(14.0f * hw, 0.0f, 0.0f, "Ostrand studios presented",
                                       kiv->pResourceManager->get<FontQuad>("fontSmallOutline"), 0xFFFFFFFF);
            line->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
            line->bShadow = false;
            line->lifetime = 3.0;
            line->fadeIn = 0.5;
            line->fadeOut = 0.5;
            addToLayer(line);
          })
      .at(LOGO,
          [this, hw] {
            auto* logo = new Logo(true);
            logo->setPosition(14.0f * hw, 0.0f, 0.0f);
            logo->lifetime = 10.0;
            logo->fadeIn = 1.0;
            logo->fadeOut = 1.0;
            logo->delay = 0.0;
            addToLayer(logo);
          })
      .at(CREDITS,
          [this] {
            credits = new ContextScroller();
            credits->addCredits();
            // Empty lines leave a gap, so THE END comes up well after the last credit.
            for (int i = 0; i < 7; ++i) credits->addLine("", "");
            credits->addText("THE END");
            // Added to the scene itself, not to the layer that holds the starfield, text and logo,
            // and only once its lines are complete.
            addLast(credits);
          })
      .at(187.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneTheEnd::~CutsceneTheEnd() = default;
