// The game's version: the log's first line, the credits, the settings record, the package, the
// recordings, the heartbeats to the master server and the connection test all say it, and every
// session tells its peers. A peer from OLDEST_PEER_VERSION on plays with this one.
#pragma once

// The build reads the package's version from this line: keep its form.
inline constexpr char GAME_VERSION[] = "3.22";
// A LAN search's first datagram to a host starts its sequences at a random value that the host
// must acknowledge, which a host before this version drops; so the two refuse each other.
inline constexpr char OLDEST_PEER_VERSION[] = "3.22";
