// Every picture, sound, piece of music and font that start-up loads, read from the data set's
// archive and registered under their resource names as start-up registers them, without its
// progress frames. Loading twice loads nothing more.
#pragma once

void loadGameData();

// The data loaded when the member is made: a fixture declares it before the members that need it.
struct GameDataLoaded {
  GameDataLoaded() { loadGameData(); }
};
