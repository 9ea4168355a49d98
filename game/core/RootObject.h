// The root of a role's replicated tree, network id 1: the players, the game controller and the
// overlay that covers the game. It hands out player ids, announces joins and departures, deletes
// replicated objects on every machine and reseeds the shared random generator for every join.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ObjectReference.h"
#include "engine/net/NetRoot.h"

class Context;
class PlayerInfo;

class RootObject : public NetRoot {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int MAX_PLAYER_IDS = 16;

  RootObject();
  ~RootObject() override;

  void tick(double time, double dt) override;
  void render() override;
  void serialize(Packet& packet) override;

  void start() override;
  void server_playerJoined(Node* connection) override;
  void server_playerDisconnected(Node* connection) override;
  void destroyObject(KivBase* object) override;

  void randomSeed(uint32_t seed);
  void addOverlay(Context* newOverlay);
  void removeOverlay();
  void removeOverlayRequest(int32_t overlayId);
  void addSystemMessage(const std::string& text, bool beep);

  void local_randomSeed(uint32_t seed);
  void local_addOverlay(Context* newOverlay);
  void local_removeOverlay();
  void local_removeOverlayRequest(int32_t overlayId);
  void local_addSystemMessage(const std::string& text, bool beep);
  void local_destroyObject(KivBase* object);

  // The player whose owning node is this client's own id; only a client may ask.
  PlayerInfo* findLocalPlayerInfo() const;
  PlayerInfo* findPlayerInfo(uint32_t ownerHost) const;
  int countPlayers() const;
  // The lowest player id that no player uses; fatal when all are taken.
  int getAvailablePlayerID() const;

  KivBase* getPlayers() const { return players.get(); }
  Context* getOverlay() const;

  // Weak, so that a deletion the wire asks for leaves nothing dangling here.
  ObjectReference gameController;
  ObjectReference players;
  ObjectReference overlay;
};
