// The pictures and sounds that the game's objects look up by name (ships, shields, exhausts,
// effects, banners, the session screen's widgets and their sounds, the menu music) and the font of
// the effects' texts, read from the data set's archive and registered under their resource names, with their
// anchors, as start-up registers them.
// Loading twice loads nothing more.
#pragma once

void loadGameData();
