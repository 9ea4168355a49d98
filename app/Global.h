// The game-wide object: owns the screen stack, the resources and the hosting machine's server,
// and points to the network role that runs at the moment. Created by the first idle call.
#pragma once

#include <string>

class ContextManager;
class KivBase;
class Texture;
class NetRole;
class Server;

class Global {
 public:
  Global();
  ~Global();

  void init();
  // Loads every resource under its name, one progress frame each.
  void loadStuff();
  // The object joins the resource node, which owns it, and is registered with a progress frame.
  void addResource(const std::string& name, KivBase* object);
  // addResource, then each skin i as "name:i" without a progress frame.
  void addTexture(const std::string& name, Texture* texture);

  ContextManager* pContextManager = nullptr;
  KivBase* pResourceNode = nullptr;
  // The engine's slot for the running role (engine code reads it without this header).
  NetRole*& netRole;
  Server* server = nullptr;
  std::string exitURL;
  double initEndTime = 0.0;

 private:
  // Until the menus exist, one blank screen keeps the stack from running empty.
  KivBase* pBlankScreen = nullptr;
};

extern Global* global;
