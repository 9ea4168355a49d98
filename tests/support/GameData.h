// The pictures and sounds that the game's objects look up by name (ships, shields, exhausts,
// effects, banners and their sounds), read from the data set's archive and registered under their
// resource names as start-up registers them. Loading twice loads nothing more.
#pragma once

void loadGameData();
