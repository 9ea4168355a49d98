// The screen that sets up, runs and ends one network session: a local game (server and client in
// this process), a LAN game (find a server by broadcast, else serve on the LAN port), an Internet
// game (register with the master server, be matched, then host or join) or the playback of the
// last recording. It shows its progress in a message list and a time-out bar, with Cancel,
// "Try again" and "Start anyway", over the menus' star field; while the game runs it ticks and
// draws the session's client, whose world has a background of its own.
// Session states (its object state): 1 registering, 2 waiting for a match, 3 waiting for a remote
// client, 4 joining a remote host, 5 creating the local client, 6 waiting for it, 7 play, 8 stop.
// An Internet game whose matched partner never answers within PARTNER_WAIT registers again on its
// socket (state 1), naming that partner to a master server that takes such reports, and waits for
// another: a joiner plays only once its host's world has come, a host only once its matched client
// has sent again after its first datagram.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetSettings.h"
#include "engine/net/SearchRound.h"
#include "engine/net/SessionManager.h"
#include "engine/screen/Context.h"

class Client;
class HudBar;
class MenuButton;
class MenuWorldMap;
class MessageViewer;
class NetConnection;
class Packet;
class ProfileManager;
class SavedSettings;
class Server;

class ContextNetManager : public Context, public SessionManager {
  KIV_DECLARE_CLASS()

 public:
  enum Mode { MODE_LOCAL = 0, MODE_LAN = 1, MODE_INTERNET = 2, MODE_PLAYBACK = 3 };
  enum SessionState {
    REGISTERING = 1,
    WAITING_FOR_MATCH = 2,
    WAITING_FOR_REMOTE_CLIENT = 3,
    JOINING_REMOTE_HOST = 4,
    CREATING_LOCAL_CLIENT = 5,
    WAITING_FOR_LOCAL_CLIENT = 6,
    PLAYING = 7,
    STOPPED = 8
  };
  static constexpr int LAN_PORT = 23006;
  static constexpr int REGISTRATION_ATTEMPTS = 3;
  static constexpr double REPLY_TIMEOUT = 3.0;
  static constexpr double LOCAL_CLIENT_TIMEOUT = 5.0;
  // How long an Internet game waits for its matched partner: a few round trips of the other side of
  // the world, so that a partner that never answers costs little. A joiner first gives the host's
  // probe JOIN_DELAY to open the way, then asks within the rest of the wait.
  static constexpr double PARTNER_WAIT = 3.0;
  static constexpr double JOIN_DELAY = 0.5;

  // Where a LAN search broadcasts and a LAN server listens: 255.255.255.255 and LAN_PORT. Tests
  // move it onto a port (and the loopback broadcast address) of their own.
  static NetAddress lanAddress;
  // Where a LAN search's CONNECTs go beside lanAddress: while that is the limited broadcast, the
  // directed broadcast address of every interface that is up and takes broadcasts, read afresh at
  // each call (a cable plugged in later counts). Without a default route the limited broadcast
  // leaves by no interface; these still do. The round's networks are those its CONNECTs reach.
  static SearchRound lanSearchRound();

  ContextNetManager(int32_t mode, bool keywordMatch);
  ~ContextNetManager() override;
  // A new session screen that is at once the running session's manager, as the menus open one
  // (they push it next).
  static ContextNetManager* createRunning(int32_t mode, bool keywordMatch);

  void start();
  void startLocalGame();
  void shutdown();
  void sendHeartbeat(bool replyRequested, bool hostingInGame);
  void sendUnregister();
  void sendProbe(const NetAddress& address);
  void setTimeout(double seconds);

  void addMessage(const std::string& text) override;
  void requestHeartbeat() override;
  void onInGameMasterServerPacket(Packet& datagram) override;

  void tickContents(double time, double dt) override;
  void renderContents() override;
  void onEnter(uint8_t argument) override;
  void onExit(bool popped) override;
  void onStateChange() override;

  // The settings every role of a session is made with: the record's game name, version and
  // master-server address, the current profile's player name; those of the running program.
  static NetSettings roleSettings(const SavedSettings& record, const ProfileManager* profiles);
  static NetSettings roleSettings();

  MessageViewer* messages;
  int32_t mode;
  bool bKeywordMatch;
  double timeoutRemaining = 0.0;
  double timeoutTotal = 0.0;
  int32_t attempts = 0;
  double heartbeatInterval = 600.0;
  double nextHeartbeatTime = 0.0;
  // What the heartbeats carry: the master server's token for this socket's address, 0 until its
  // registered reply gives one. It lists this game only once a heartbeat has carried it.
  uint64_t masterServerToken = 0;
  // The master server's registered reply said that it takes no-show reports.
  bool masterServerTakesReports = false;
  // The matched partner that never answered, for the next heartbeat that carries the token; the
  // cleared address: none.
  NetAddress noShowPartner;
  NetConnection* connection = nullptr;  // owned
  Client* client = nullptr;             // owned
  NetAddress peerAddress;
  // The node of the matched client that a hosting Internet game waits for, and how far its peer's
  // datagrams had come when it was first seen; 0: none seen yet.
  uint32_t remoteNode = 0;
  int32_t remoteFirstSequence = 0;
  bool bHosting = false;
  MenuWorldMap* worldMap = nullptr;  // a child while shown
  HudBar* timeoutBar;
  MenuButton* cancelButton;
  MenuButton* tryAgainButton;
  MenuButton* startAnywayButton;

 private:
  void onTimeout();
  // The world map, the client and the hosting server go; the own connection stays.
  void endRoles();
  // A datagram taken from the own connection in states 1 and 2: false unless it is a well-formed
  // reply from the master server.
  bool readMasterServerReply(Packet& datagram, MasterServerProtocol::Reply* reply) const;
  void onMasterServerReply(const MasterServerProtocol::Reply& reply);
  void onMatch(const MasterServerProtocol::Match& match);
  // Keeps a registered reply's token; true when it is a new one, which the next heartbeat shows.
  bool takeToken(uint64_t token);
  void enterState(int32_t newState) { ObjectState::setState(newState, 0.0, true); }
  // A new server of the game type on the given connection (not owned) as the hosting machine's.
  Server* createServer(int32_t gameType, int32_t maxClients, NetConnection* on);
  // The client has its server, in a LAN or Internet game its world: the game runs and is drawn.
  bool clientPlays() const;
  // The hosting server has its remote client: in an Internet game one that has sent again since
  // the datagram that made its node.
  bool remoteClientCame();
  void showButton(MenuButton* button, bool shown);
  void handleButtons();
  bool masterServerKnown() const;
  // A new socket on any port; the fatal path when the system has none to give.
  static NetConnection* anyPort();
};
