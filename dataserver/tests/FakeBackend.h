// A backend whose catalogue and connections are in memory: for the rules of token,
// catalogue and connection selection, which need no database.
#pragma once

#include <map>
#include <set>
#include <stdexcept>

#include "DspBackend.h"

namespace fis::dsp::testing {

// Stands in for the database side in memory. One world struct holds the rows the catalogue answers
// and the switches that make an open, the catalogue or a commit fail, and it logs what the code
// under test did. The backend hands out links, and they all refer to the same world, so a test can
// flip a switch between two calls and read the logs afterwards. Backend and links keep references,
// so the world must outlive them.
struct FakeWorld {
  std::vector<AccountSetRec> sets;  // the active rows the catalogue answers
  bool catalogueFails = false;
  std::vector<ConnectionSpec> opened;  // every successful open, in order
  std::vector<std::string> statements;  // every query and statement text
  std::set<std::string> refusedDatabases;  // opening these fails
  bool failCommit = false;
  std::vector<std::string> txLog;  // "begin", "commit", "rollback"
};

class FakeLink : public SqlLink {
 public:
  explicit FakeLink(FakeWorld& w) : w_(w) {}
  void open(const ConnectionSpec& spec) override {
    // The refusal comes before the log entry and the state change: a refused open leaves no trace
    // in opened, and the link keeps the state it had.
    if (w_.refusedDatabases.count(spec.database)) throw std::runtime_error("cannot reach " + spec.database);
    w_.opened.push_back(spec);
    open_ = true;
    fb_ = spec.kind == 1;
  }
  void close() override { open_ = false; }
  bool connected() const override { return open_; }
  bool isFirebird() const override { return fb_; }
  // Answers one row with the value 1 whatever the text is; arguments and both limits are ignored.
  // Tests on this fake can tell where a statement went, not what it would read.
  RowSet query(const std::string& sql, const com::VariantList&, int64_t, int64_t) override {
    w_.statements.push_back(sql);
    RowSet rs;
    rs.columns = {{.name = "X", .type = dataset::FieldType::Integer}};
    rs.rows.push_back({com::Variant(1)});
    return rs;
  }
  int64_t execute(const std::string& sql, const com::VariantList&) override {
    w_.statements.push_back(sql);
    return 1;
  }
  void begin() override {
    w_.txLog.push_back("begin");
    tx_ = true;
  }
  void commit() override {
    // Throws before logging and with tx_ still true, so the caller is left with an open
    // transaction and has to roll it back.
    if (w_.failCommit) throw std::runtime_error("commit refused");
    w_.txLog.push_back("commit");
    tx_ = false;
  }
  void rollback() override {
    w_.txLog.push_back("rollback");
    tx_ = false;
  }
  bool inTransaction() const override { return tx_; }
  std::vector<dataset::FieldType> procedureParams(const std::string&) override { return {}; }
  std::string procedureCall(const std::string& n, const std::string& a) const override { return n + " " + a; }
  double serverTime() override { return 0; }

 private:
  FakeWorld& w_;
  bool open_ = false, fb_ = false, tx_ = false;
};

class FakeBackend : public DspBackend {
 public:
  explicit FakeBackend(FakeWorld& w) : w_(w) {}
  SqlLinkPtr newLink() override { return std::make_unique<FakeLink>(w_); }
  std::vector<AccountSetRec> activeAccountSets(const std::string&) override {
    if (w_.catalogueFails) throw std::runtime_error("Access denied");
    return w_.sets;
  }
  std::unique_ptr<BackInfoStore> openBackInfo(const std::string&) override { throw std::runtime_error("none"); }
  // The packet is just the row count, so a query through FakeLink gives 1.
  com::Variant dataPacket(const RowSet& rs) override { return com::Variant(static_cast<int32_t>(rs.rows.size())); }
  void applyDelta(SqlLink&, const com::Variant&, const DeltaTarget&) override {}
  std::string storedUserPass(const std::string& c, double) override { return c; }
  bool isStoredForm(const std::string&) override { return false; }
  bool storedMatches(const std::string&, const std::string&) override { return false; }
  double storedPassDay(const std::string&) override { return 0; }

 private:
  FakeWorld& w_;
};

}  // namespace fis::dsp::testing
