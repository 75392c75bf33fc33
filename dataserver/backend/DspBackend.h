// What the data server needs from the platform: connections, the catalogue, packets,
// the delta resolver and the stored-password form. One process-wide instance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AccountSet.h"
#include "SqlLink.h"

namespace fis::dsp {

// Where a delta goes and how its WHERE clause is built.
struct DeltaTarget {
  std::string table;
  std::vector<std::string> keyFields;       // KeyFields: names flagged as keys when the delta has them
  std::vector<std::string> noUpdateFields;  // NoUpdateFields: names left out of SET and INSERT
};

// A backup record of the catalogue table "S_DBBackInfo".
struct BackInfoRow {
  int32_t interId = 0;
  std::string accountName, fileName, path;
  double backDate = 0;
  int32_t restoreNum = 0;
  int32_t dbType = 0;
};

class BackInfoStore {
 public:
  virtual ~BackInfoStore() = default;
  virtual std::vector<BackInfoRow> rows(int32_t dbType) = 0;  // "FDBType=<n>", table order
  virtual com::Variant packet(int32_t dbType) = 0;            // the filtered rows as a data packet
  virtual void append(const BackInfoRow& row) = 0;
  virtual void remove(int32_t dbType, int32_t interId) = 0;        // the first match only
  virtual void countRestore(int32_t dbType, int32_t interId) = 0;  // FRestoreNum + 1 of the first match
};

class DspBackend {
 public:
  virtual ~DspBackend() = default;
  virtual SqlLinkPtr newLink() = 0;
  // The rows of "SetManage" whose FState is 0, in table order. Raises when the catalogue
  // cannot be opened or read.
  virtual std::vector<AccountSetRec> activeAccountSets(const std::string& cataloguePath) = 0;
  // Opens the catalogue's backup records; raises when it cannot be opened.
  virtual std::unique_ptr<BackInfoStore> openBackInfo(const std::string& cataloguePath) = 0;
  // A row set as a data packet (Bytes).
  virtual com::Variant dataPacket(const RowSet& rows) = 0;
  // Applies a delta packet on `link` (inside the caller's transaction). The first record that
  // cannot be applied raises, with the record's error.
  virtual void applyDelta(SqlLink& link, const com::Variant& delta, const DeltaTarget& target) = 0;
  // The stored-password form: making one, telling it from a clear-text password, checking a
  // typed password against it, and its day of writing (OLE day number).
  virtual std::string storedUserPass(const std::string& clear, double day) = 0;
  virtual bool isStoredForm(const std::string& stored) = 0;
  virtual bool storedMatches(const std::string& stored, const std::string& typed) = 0;
  virtual double storedPassDay(const std::string& stored) = 0;
};

// The backend the server library uses; set once by whoever builds the process's backend.
DspBackend& dspBackend();
void setDspBackend(std::unique_ptr<DspBackend> backend);

}  // namespace fis::dsp
