// What the upload screens show of a running HTTP request once it has ended: on failure its error
// text and two fixed lines, the button left disabled; on success "Connected.", the server's reply
// line by line and "Done.", the button turned into Finish and enabled again. The connection test
// shows its reply and its failure the same way.
#pragma once

#include <string>
#include <vector>

class HTTPfile;
class MenuButton;
class MessageViewer;

class UploadOutcome {
 public:
  // Lines of a reply that a screen shows (and so logs): no more than its list holds at once.
  static constexpr size_t MAX_REPLY_LINES = 10;

  // Polls the request once (an end is reported once); returns its status.
  static int show(HTTPfile& request, MessageViewer& messages, MenuButton& button);
  // The request given up: deleted when it has ended, else left to its worker.
  static void release(HTTPfile*& request);

  // The failed request's error text, then the two lines that ask the player to check.
  static void showFailure(const HTTPfile& request, MessageViewer& messages);
  // The first MAX_REPLY_LINES lines of a reply, then one line that counts the rest: a reply of
  // many short lines must not flood the log in one frame.
  static void showReply(const std::vector<std::string>& lines, MessageViewer& messages);
};
