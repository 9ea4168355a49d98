// The game's version: the log's first line, the credits, the settings record, the package, the
// recordings, the heartbeats to the master server and the connection test all say it, and every
// session tells its peers. A peer from OLDEST_PEER_VERSION on plays with this one.
#pragma once

// The build reads the package's version from this line: keep its form.
inline constexpr char GAME_VERSION[] = "3.22";
// What goes between two running games (a session's host and its players) is as it was then; only
// the datagrams to and from the master server changed since.
inline constexpr char OLDEST_PEER_VERSION[] = "3.20";
