// Database attachments shared by the clients of the application server. Per connection (one
// account set) a few attachments stay open: a statement outside a transaction borrows one
// for the call and gives it back; a transaction keeps one to itself from its begin to its
// commit or rollback, so two clients never share a transaction. New clients thus find an
// attachment already open instead of each opening its own at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

#include "DbxLink.h"
#include "PlatformBackend.h"

namespace fis::remote {

class AttachmentPool {
 public:
  // `shared`: the attachments per connection that single calls share; a call finding them all
  // lent out waits for one to come back, for at most `wait` (calls held up by a row lock of a
  // long transaction, say): then it opens one more. Attachments kept by transactions do not
  // count.
  explicit AttachmentPool(size_t shared = 8, std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
  ~AttachmentPool();

  // An idle attachment for `spec`, or a new one; raises as opening the connection does.
  // `forTransaction`: kept until its transaction ends, so never waited for.
  std::unique_ptr<dsp::DbxLink> take(const dsp::ConnectionSpec& spec, bool forTransaction = false);
  // Back to the idle ones (`fromTransaction` as it was taken); one still in a transaction is
  // rolled back, one that cannot be used again (or is not to be: `reuse` false) is closed.
  void give(const dsp::ConnectionSpec& spec, std::unique_ptr<dsp::DbxLink> link, bool fromTransaction = false,
            bool reuse = true);
  // Closes every idle attachment.
  void clear();

  size_t idleCount(const dsp::ConnectionSpec& spec);
  size_t openCount(const dsp::ConnectionSpec& spec);  // idle and lent out

 private:
  struct Slot {
    dsp::ConnectionSpec spec;
    std::vector<std::unique_ptr<dsp::DbxLink>> idle;
    size_t open = 0;  // idle and lent out
    size_t kept = 0;  // lent out to transactions
    std::condition_variable back;
  };
  Slot& slotFor(const dsp::ConnectionSpec& spec);  // under mu_

  const size_t shared_;
  const std::chrono::milliseconds wait_;
  std::mutex mu_;
  std::list<Slot> slots_;
};

// A connection of one client over the pool: what DbxLink does, on a borrowed attachment
// (Firebird; other kinds keep one connection of their own).
class PooledLink : public dsp::SqlLink {
 public:
  explicit PooledLink(std::shared_ptr<AttachmentPool> pool) : pool_(std::move(pool)) {}
  ~PooledLink() override;
  void open(const dsp::ConnectionSpec& spec) override;
  void close() override;
  bool connected() const override { return open_; }
  bool isFirebird() const override { return open_ && firebird_; }
  dsp::RowSet query(const std::string& sql, const com::VariantList& params, int64_t skip, int64_t max) override;
  int64_t execute(const std::string& sql, const com::VariantList& params) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override { return held_ && held_->inTransaction(); }
  std::vector<dataset::FieldType> procedureParams(const std::string& name) override;
  std::string procedureCall(const std::string& name, const std::string& arguments) const override;
  double serverTime() override;

 private:
  // Runs `f` on the attachment this link holds for its transaction, else on a borrowed one.
  template <class F>
  auto onLink(F&& f) const -> decltype(f(std::declval<dsp::DbxLink&>()));
  void releaseIfDone();
  void end(void (dsp::DbxLink::*how)());

  std::shared_ptr<AttachmentPool> pool_;
  dsp::ConnectionSpec spec_;
  bool open_ = false;
  bool firebird_ = false;
  bool dedicated_ = false;              // not shared: held_ from open to close
  std::unique_ptr<dsp::DbxLink> held_;  // from begin to the end of the transaction
};

// The platform backend whose connections share a pool.
class PooledBackend : public dsp::PlatformBackend {
 public:
  explicit PooledBackend(std::shared_ptr<AttachmentPool> pool) : pool_(std::move(pool)) {}
  dsp::SqlLinkPtr newLink() override { return std::make_unique<PooledLink>(pool_); }

 private:
  std::shared_ptr<AttachmentPool> pool_;
};

}  // namespace fis::remote
