// The replication layer of one side of a session: the tree of replicated objects with its map from
// network id to object, its own clock in network steps of 0.05 s, and one message per step to every
// peer made of commands that create objects, copy their state and call remote procedures. It holds
// the shared random generator, the flags that say whether an RPC body runs, the quit reason and
// the recording or playback of its traffic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/NetHost.h"
#include "engine/net/NetRandom.h"
#include "engine/net/Packet.h"
#include "platform/Math.h"

class NetPlayback;
class NetRecording;
class NetRoot;
class RPC;
class RuntimeClass;

class NetRole : public NetHost {
 public:
  enum class Command : uint8_t { SPAWNOBJ = 0, SPAWNNAMED = 1, COPYOBJ = 2, RPC = 3 };
  static constexpr int RPCCOUNT = 1024;
  static constexpr int MESSAGE_CAPACITY = 65536;
  // More replicated objects than this on a client come from no honest server.
  static constexpr size_t MAX_OBJECTS = 65536;
  // Remote calls a client may have run on the server in one network step; the rest of its
  // messages in that step are dropped.
  static constexpr int MAX_CLIENT_CALLS_PER_STEP = 64;

  // The new role is the current one until its first tick ends.
  NetRole(int32_t gameType, bool isServer, const NetSettings& settings);
  ~NetRole() override;

  bool isClient() const { return !isServer; }

  void tick(double time, double dt) override;
  void render() override;
  void onReceive(Packet& message) override;
  void flush() override { flushOutgoing(); }
  virtual void renderStats();
  // One command of a received message; false ends the handling of the message.
  virtual bool processCommand(Packet& message, Command command);

  // Gives a replicated object its network id: the given one when it is 1 or more, else the next of
  // the counter. On the server outside a shared body the clients are told to create it too.
  void registerObject(KivBase* object, int32_t id);
  void unregisterObject(KivBase* object);
  // An id that the program itself holds; an unknown one is fatal.
  KivBase* findObject(int32_t id) const;
  // An id read from the wire: null when it is not mapped.
  KivBase* lookupObject(uint32_t id) const;
  // Unregisters and deletes the object on every machine, through the root; on a client without a
  // root, here alone.
  void destroyObject(KivBase* object);

  // Each writes one command into the packet, or into the outgoing message when it is null.
  void sendSpawnObj(KivBase* object, Packet* packet = nullptr);
  void sendSpawnNamed(KivBase* object, Packet* packet = nullptr);
  void sendCopyObj(KivBase* object, Packet* packet = nullptr);
  void sendRPC(RPC& rpc, Packet* packet = nullptr);
  // Every mapped object as SPAWNNAMED, then its state as COPYOBJ, by ascending id. False when the
  // world does not fit the packet (the packet then holds only a part of it).
  bool writeSnapshot(Packet& packet);
  // Whether a snapshot written now would fit one message.
  bool snapshotFits();
  void flushOutgoing();
  void resetOutgoing();

  void startRecording(const std::string& path);
  void startPlayback(const std::string& path);
  std::string getQuitReasonText() const;
  // The text lines of the debug overlay, as renderStats draws them.
  std::vector<std::string> statsLines() const;
  // The commands of the current step, sent to every peer when the step ends.
  Packet& getOutgoing() { return outgoing; }
  size_t getObjectCount() const { return objectMap.size(); }
  const std::unordered_map<int32_t, KivBase*>& getObjectMap() const { return objectMap; }

  bool bExecutesOnServer = false;
  bool bExecutesOnClient = false;
  NetRoot* root = nullptr;
  NetRandom netRandom;
  int32_t idCounter;
  bool renderEnabled = false;
  int32_t quitReason = 0;
  plat::math::Vec3 statsOrigin;
  std::unique_ptr<NetRecording> netRecording;
  std::unique_ptr<NetPlayback> netPlayback;
  bool stepped = false;
  int32_t stepCount = 0;
  double clock = 0.0;
  double frameDt = 0.0;
  double nextStepTime = 0.0;
  double stepPeriod = 0.05;
  // Calls written this step and in the previous one, by RPC class id.
  int32_t rpcCounts[RPCCOUNT] = {};
  int32_t rpcCountsPrevious[RPCCOUNT] = {};
  // While a playback runs: the fast key is held (records come one per step). The client sets it.
  bool bPlaybackFast = false;

 protected:
  // What only a client or a playback does with an object the server created: false when the wire
  // asks for something this role must refuse.
  bool registerReceived(KivBase* object, int32_t id);
  // A class id read from the wire that names a class this role may create by that command.
  const RuntimeClass* receivedClass(uint32_t classId, bool wantCall) const;
  void countCommand(Command command);
  // After a copy that failed to read: the playback ends, or the client leaves its server.
  void leaveSourceOf(const Packet& message, uint32_t id);
  void writeCommand(Packet& packet, Command command);

  std::unordered_map<int32_t, KivBase*> objectMap;
  Packet outgoing{MESSAGE_CAPACITY};
  bool bCountCommands = true;  // trial writes leave the statistics alone

 private:
  void deleteTree();
};

// The role that runs at the moment (while it ticks, renders or processes messages), else null.
// The game object names it `netRole`; the engine keeps the slot so that it needs no game header.
extern NetRole* currentNetRole;
