// The root of a role's replicated tree, network id 1: the players, the game controller, the
// overlay that covers the game, a client's chat entry, the savegame packets a local game starts
// from, and the session's field (the server's fovWidth by fovHeight, which every body that runs on
// every machine computes with). It hands out player ids, announces joins and departures, deletes
// replicated objects on every machine, reseeds the shared random generator for every join and
// opens the pause menu on the server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ObjectReference.h"
#include "engine/net/NetRoot.h"

class ContextChat;
class ContextOverlay;
class GameController;
class PlayerInfo;

class RootObject : public NetRoot {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int MAX_PLAYER_IDS = 16;
  static constexpr int KEY_ESCAPE = 1;
  static constexpr int KEY_PAUSE = 197;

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
  void addOverlay(ContextOverlay* newOverlay);
  void removeOverlay();
  void removeOverlayRequest(int32_t overlayId);
  void addSystemMessage(const std::string& text, bool beep) override;

  void local_randomSeed(uint32_t seed);
  void local_addOverlay(ContextOverlay* newOverlay);
  void local_removeOverlay();
  void local_removeOverlayRequest(int32_t overlayId);
  void local_addSystemMessage(const std::string& text, bool beep);
  void local_destroyObject(KivBase* object);

  // The root of the running role, or null.
  static RootObject* current();
  // A replicated object goes through destroyObject, on every machine, while a role with a root
  // runs, and is dropped on a client alone while it has no root yet; anything else is deleted at
  // once.
  static void deleteObject(KivBase* object);
  // What a dying object holds by reference and takes with it (an enemy's carried node and
  // navigator, a ship's weapons, a player's ship, a navigator's done list): the reference is
  // cleared and the object deleted, after the holder has left it if the wire put it below.
  static void deleteHeld(KivBase& holder, ObjectReference& held);

  // The player whose owning node is this client's own id; only a client may ask.
  PlayerInfo* findLocalPlayerInfo() const;
  // The only player of a local game.
  PlayerInfo* findSoloPlayerInfo() const;
  // A player drawn with the run-time library's generator; never inside a body that runs everywhere.
  PlayerInfo* findRandomPlayerInfo_local() const;
  PlayerInfo* findPlayerInfo(uint32_t ownerHost) const;
  int countPlayers() const;
  // The lowest player id that no player uses; fatal when all are taken.
  int getAvailablePlayerID() const;

  KivBase* getPlayers() const { return players.get(); }
  GameController* getGameController() const;
  Context* getHeadsUpDisplay() const override;
  ContextOverlay* getOverlay() const;
  // The savegame of a type (0 the wave checkpoint, 1 the planet checkpoint) a local game found.
  Packet* getSavegame(int type) const { return savegames[type].get(); }

  // Weak, so that a deletion the wire asks for leaves nothing dangling here.
  ObjectReference gameController;
  ObjectReference players;
  ObjectReference overlay;
  std::unique_ptr<Packet> savegames[2];
  std::unique_ptr<ContextChat> chatEntry;
  // The session's field: the server's own, read by every client with the root.
  int32_t fovWidth = 800;
  int32_t fovHeight = 600;

 private:
  static void resetWipe();  // the screen wipe towards or away from an overlay starts over
  template <class F>
  void forEachPlayer(F&& f) const;
  bool chatKeyReleased() const;
};
