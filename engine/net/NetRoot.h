// The root of a role's replicated tree (network id 1) as the engine sees it. The game's root object
// derives from it, so that the roles start it, tell it of players and delete through it without
// a game header.
#pragma once

#include <string>

#include "engine/core/KivBase.h"

class Context;
class Node;

class NetRoot : public KivBase {
 public:
  // On the server, right after the root has been registered with id 1.
  virtual void start() {}
  virtual void server_playerJoined(Node* connection) = 0;
  virtual void server_playerDisconnected(Node* connection) = 0;
  // Unregisters the object and deletes it on every machine of the session.
  virtual void destroyObject(KivBase* object) = 0;
  // A line for every player of the session, with or without the message sound.
  virtual void addSystemMessage(const std::string& text, bool beep) = 0;
  // The game's heads-up display, or null while there is none.
  virtual Context* getHeadsUpDisplay() const { return nullptr; }
};
