// The one manual database transaction a script may open through BeginTrans: the data-access
// object it was begun on and the token to pass with it.
#pragma once

#include <string>

#include "Dispatch.h"

namespace fis::script {

class ManualTransaction {
 public:
  // BeginTrans(Handle): forgets any held transaction (neither committed nor rolled back), then
  // holds item 0 of the handle when it is an object, and begins (flag 0). An empty or Null
  // handle, or one whose item 0 is no object, holds nothing and makes no call. A handle that
  // is no array or lacks item 1 raises.
  void begin(const com::Variant& handle);
  void commit() { end(1); }
  void rollback() { end(-1); }
  bool isOpen() const { return object_ != nullptr; }

  // Calls SetManualTrans(token, flag) on the held object; for a flag other than 0 the object
  // is forgotten before the call, so a failing end is never repeated by a later run.
  void end(int flag);

  // Forgets the held transaction and hands it over, for an end the caller manages.
  struct Held {
    com::DispatchPtr object;
    std::string token;
    void end(int flag) const;
  };
  Held release();

 private:
  com::DispatchPtr object_;
  std::string token_;
};

// Host functions every script sees.
bool varIsAssigned(const com::Variant& v);
std::string myReplace(const std::string& s, const std::string& oldText, const std::string& newText);
int32_t getPages(int32_t total, int32_t pageSize);  // raises on a page size of 0

}  // namespace fis::script
