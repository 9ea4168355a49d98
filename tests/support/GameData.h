// The pictures and sounds that the game's objects look up by name (ships, shields, exhausts,
// effects, banners, the star backgrounds, the menu widgets and their sounds, the menu music, the
// self-test's probes, the five fonts), read from the data set's archive and registered under their
// resource names with their skin settings and anchors, as start-up registers them.
// Loading twice loads nothing more.
#pragma once

void loadGameData();

// The data loaded when the member is made: a fixture declares it before the members that need it.
struct GameDataLoaded {
  GameDataLoaded() { loadGameData(); }
};
