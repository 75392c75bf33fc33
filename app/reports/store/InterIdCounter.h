// Header ids of stored statements and standard values, from the one counter zq_MaxInterid.
//
// Taking an id moves the counter from v to the next value as a one-row change applied
// where-all: when another client moved it first, the change finds no row and is refused, and
// the id is taken again from a fresh read, up to five times. An id is never below 1 + the
// largest Finterid of zq_FinanceData and zq_LibStandard, so a counter that lags its headers
// (after a restore) hands out no id in use. An id whose save fails later stays consumed.
#pragma once

#include <string>

#include "com/Dispatch.h"
#include "com/Variant.h"

namespace fis::reports {

// Where the counter is read and written.
class InterIdSource {
 public:
  virtual ~InterIdSource() = default;
  // The rows of a query as a data packet.
  virtual com::Variant read(const std::string& sql) = 0;
  // Sends a change of the table `sql` reads; false when it was refused. Tried quietly.
  virtual bool tryApply(const std::string& sql, const com::Variant& delta) = 0;
  // The last try: a refusal is reported as the data calls report errors.
  virtual void apply(const std::string& sql, const com::Variant& delta) = 0;
};

// The session's data-access client: reads and the last try through its wrappers (message,
// reconnect offer, end of the operation), the quiet tries straight to the data object.
class SessionIdSource : public InterIdSource {
 public:
  com::Variant read(const std::string& sql) override;
  bool tryApply(const std::string& sql, const com::Variant& delta) override;
  void apply(const std::string& sql, const com::Variant& delta) override;
};

// A data-access object of its own with a token (a worker thread's); errors pass to the caller.
class DataObjIdSource : public InterIdSource {
 public:
  DataObjIdSource(com::DispatchPtr dataObj, std::string token) : obj_(std::move(dataObj)), token_(std::move(token)) {}
  com::Variant read(const std::string& sql) override;
  bool tryApply(const std::string& sql, const com::Variant& delta) override;
  void apply(const std::string& sql, const com::Variant& delta) override;

 private:
  com::DispatchPtr obj_;
  std::string token_;
};

constexpr int kInterIdTries = 5;

// Takes the next header id.
int TakeInterId(InterIdSource& source);

// The queries the counter runs.
extern const char* const kMaxInteridSql;     // "select * from zq_MaxInterid"
extern const char* const kLargestHeaderSql;  // the largest Finterid of both header tables

}  // namespace fis::reports
