// One player registered with the master server: its address, its last heartbeat and the master
// server's bookkeeping of it. The rules that say whether two players may meet and how far apart
// they are live here, so that every way of finding a partner applies the same ones.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetAddress.h"

class PlayerGroup;

class Player {
 public:
  static constexpr double SHORT_RANGE_KM = 1500.0;
  static constexpr double MEDIUM_RANGE_KM = 5000.0;
  static constexpr double EARTH_RADIUS_KM = 6371.0;

  NetAddress address;
  MasterServerProtocol::Heartbeat heartbeat;
  double firstSeen = 0.0;
  double lastSeen = 0.0;
  uint64_t arrival = 0;  // the order of registration: of two as near, the earlier is chosen
  int heldPlaces = 0;    // places of its running game held for joiners on their way

  // The queue of silence, oldest heartbeat first.
  Player* older = nullptr;
  Player* newer = nullptr;
  // The players of its IP address, in order of arrival.
  Player* earlierHere = nullptr;
  Player* laterHere = nullptr;

  // Where the index lists it, as it was when listed.
  struct Listing {
    PlayerGroup* group = nullptr;
    bool host = false;
    int32_t range = 0;
    bool located = false;
    plat::math::Vec3 at{};
  };
  Listing listing;

  bool waiting() const { return !heartbeat.hostingInGame; }
  int openPlaces() const { return heartbeat.maxPlayers - heartbeat.playerCount - heldPlaces; }
  // A running game that may take a joiner now.
  bool listedAsHost() const { return heartbeat.hostingInGame && openPlaces() > 0; }
  // False for the location of a player who never chose one, (0, 0, -1), and for one that names no
  // direction: such a player is taken to be anywhere.
  bool located() const;
  bool mayMeet(const Player& other) const;
  // How far apart the two are when both are located; infinity otherwise.
  double distanceTo(const Player& other) const;
  // The partner that a player is given of those it may meet: the nearest of those whose places both
  // sides know (of equals, the earliest registered), the earliest registered of the others, and of
  // these two the earlier registered, so that a place alone never wins over a player who waited
  // longer. Either may be null.
  static Player* firstChoice(Player* nearestLocated, Player* earliestElse);

  static double rangeKm(int32_t searchRange);
  // Great-circle distance of two directions, whatever their lengths; 0 when either is no direction.
  static double distanceKm(const plat::math::Vec3& a, const plat::math::Vec3& b);
  // Letter case ignored, as between keywords.
  static bool sameKeyword(const std::string& a, const std::string& b);
};
