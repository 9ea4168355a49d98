// One of the role's executing flags cleared for a scope and restored after it: server-only code
// clears bExecutesOnClient so that the calls it issues are sent, not only run here.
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
