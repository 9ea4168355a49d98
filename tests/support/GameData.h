// The pictures, fonts and sounds that the game's objects look up by name (ships, shields, exhausts,
// effects, banners, the display's panels, the five fonts, the session screen's widgets and their
// sounds, the menu music), read from the data set's archive and registered under their resource
// names, with their anchors, as start-up registers them. Loading twice loads nothing more.
#pragma once

void loadGameData();
