// What the upload screens show of a running HTTP request once it has ended: on failure its error
// text and two fixed lines, the button left disabled; on success "Connected.", the server's reply
// line by line and "Done.", the button turned into Finish and enabled again.
#pragma once

class HTTPfile;
class MenuButton;
class MessageViewer;

class UploadOutcome {
 public:
  // Polls the request once (an end is reported once); returns its status.
  static int show(HTTPfile& request, MessageViewer& messages, MenuButton& button);
  // The request given up: deleted when it has ended, else left to its worker.
  static void release(HTTPfile*& request);
};
