// One of the running role's executing flags cleared for a scope and restored after it: code that
// runs only on the server clears the executing-on-client flag (and client-only code the other), so
// that the calls it issues are sent as well as run here.
#pragma once

class ClearedFlag {
 public:
  explicit ClearedFlag(bool& flag) : flag(flag), saved(flag) { flag = false; }
  ~ClearedFlag() { flag = saved; }
  ClearedFlag(const ClearedFlag&) = delete;
  ClearedFlag& operator=(const ClearedFlag&) = delete;

 private:
  bool& flag;
  bool saved;
};
