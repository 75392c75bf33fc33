/*
 * Lends database attachments to client links and takes them back, counting per connection spec how
 * many are open and how many of those are kept. A PooledLink on Firebird borrows one per call, or
 * holds one in held_ from begin() until its transaction ends; for other kinds held_ lasts from
 * open() to close(). Each take() must be matched by a give() with the same transaction flag, or
 * the counts drift. Slow work such as connecting and closing is done outside the mutex.
 */
#include "AttachmentPool.h"

#include <stdexcept>

namespace fis::remote {

using dsp::ConnectionSpec;
using dsp::DbxLink;

// With zero shared attachments a single call that finds none idle would sit out the full wait, so
// at least one is allowed.
AttachmentPool::AttachmentPool(size_t shared, std::chrono::milliseconds wait)
    : shared_(shared == 0 ? 1 : shared), wait_(wait) {}

AttachmentPool::~AttachmentPool() { clear(); }

// Slots live in a list and are not removed, so a reference stays valid while other slots are
// added, even across an unlock.
AttachmentPool::Slot& AttachmentPool::slotFor(const ConnectionSpec& spec) {
  for (Slot& s : slots_)
    if (s.spec == spec) return s;
  Slot& s = slots_.emplace_back();
  s.spec = spec;
  return s;
}

std::unique_ptr<DbxLink> AttachmentPool::take(const ConnectionSpec& spec, bool forTransaction) {
  std::unique_lock lock(mu_);
  Slot& s = slotFor(spec);
  // Single calls are short: while the shared attachments are all lent out to them, wait for
  // one to come back rather than open another.
  if (!forTransaction)
    s.back.wait_for(lock, wait_, [&] { return !s.idle.empty() || s.open - s.kept < shared_; });
  // Kept ones are taken off the shared count: with 10 open, 3 kept and a limit of 8, 7 count as
  // shared and a single call may open another. When the wait times out, the code below goes on and
  // opens one anyway.
  if (forTransaction) ++s.kept;
  if (!s.idle.empty()) {
    std::unique_ptr<DbxLink> link = std::move(s.idle.back());
    s.idle.pop_back();
    return link;
  }
  // Counted before connecting, so that other callers see the place as taken while the mutex is
  // free. A failed open takes the counts back and wakes a waiter.
  ++s.open;
  lock.unlock();
  auto link = std::make_unique<DbxLink>();
  try {
    link->open(spec);
  } catch (...) {
    lock.lock();
    --s.open;
    if (forTransaction) --s.kept;
    s.back.notify_one();
    throw;
  }
  return link;
}

void AttachmentPool::give(const ConnectionSpec& spec, std::unique_ptr<DbxLink> link, bool fromTransaction,
                          bool reuse) {
  if (!link) return;
  if (link->inTransaction()) {
    try {
      link->rollback();
    } catch (const std::exception&) {
    }
  }
  // A rollback that failed can leave the transaction open; such a link must not go to another
  // client, so it is closed instead.
  const bool reusable = reuse && link->connected() && !link->inTransaction();
  std::unique_lock lock(mu_);
  Slot& s = slotFor(spec);
  if (fromTransaction) --s.kept;
  // Transactions and timed-out waits can push the open count above the limit; this check shrinks
  // it again by closing the surplus.
  if (reusable && s.idle.size() < shared_) {
    s.idle.push_back(std::move(link));
    s.back.notify_one();
    return;
  }
  --s.open;
  s.back.notify_one();
  lock.unlock();
  try {
    link->close();
  } catch (const std::exception&) {
  }
}

void AttachmentPool::clear() {
  std::vector<std::unique_ptr<DbxLink>> closing;
  {
    std::lock_guard lock(mu_);
    for (Slot& s : slots_) {
      // Lent-out attachments stay counted, since give() will still subtract them.
      s.open -= s.idle.size();
      for (auto& l : s.idle) closing.push_back(std::move(l));
      s.idle.clear();
    }
  }
  for (auto& l : closing) {
    try {
      l->close();
    } catch (const std::exception&) {
    }
  }
}

size_t AttachmentPool::idleCount(const ConnectionSpec& spec) {
  std::lock_guard lock(mu_);
  return slotFor(spec).idle.size();
}

size_t AttachmentPool::openCount(const ConnectionSpec& spec) {
  std::lock_guard lock(mu_);
  return slotFor(spec).open;
}

// ---- PooledLink ----

PooledLink::~PooledLink() { close(); }

// Only Firebird attachments are shared: other servers' connections carry session settings
// of their own, so such a link keeps its connection from open to close as DbxLink does.
void PooledLink::open(const ConnectionSpec& spec) {
  close();
  // A dedicated link is taken as if for a transaction, so it does not use up the shared places.
  dedicated_ = spec.kind != static_cast<int>(dsp::CnnKind::Firebird);
  std::unique_ptr<DbxLink> link = pool_->take(spec, dedicated_);  // raises as DbxLink::open does
  firebird_ = link->isFirebird();
  spec_ = spec;
  open_ = true;
  if (dedicated_)
    held_ = std::move(link);
  else
    pool_->give(spec_, std::move(link));
}

void PooledLink::close() {
  // An open transaction is rolled back; a connection of its own goes with its session.
  if (held_) pool_->give(spec_, std::move(held_), true, !dedicated_);
  open_ = false;
}

template <class F>
auto PooledLink::onLink(F&& f) const -> decltype(f(std::declval<DbxLink&>())) {
  if (!open_) throw std::runtime_error("Connection is closed");
  if (held_) return f(*held_);
  // GiveBack returns the attachment when the scope ends, also when f throws.
  std::unique_ptr<DbxLink> link = pool_->take(spec_);
  struct GiveBack {
    AttachmentPool& pool;
    const ConnectionSpec& spec;
    std::unique_ptr<DbxLink>& link;
    ~GiveBack() { pool.give(spec, std::move(link)); }
  } giveBack{*pool_, spec_, link};
  return f(*link);
}

void PooledLink::releaseIfDone() {
  // A dedicated link stays held after its transaction, and a failed commit that leaves the
  // transaction open keeps the attachment here for a later rollback.
  if (held_ && !dedicated_ && !held_->inTransaction()) pool_->give(spec_, std::move(held_), true);
}

dsp::RowSet PooledLink::query(const std::string& sql, const com::VariantList& params, int64_t skip, int64_t max) {
  return onLink([&](DbxLink& l) { return l.query(sql, params, skip, max); });
}

int64_t PooledLink::execute(const std::string& sql, const com::VariantList& params) {
  return onLink([&](DbxLink& l) { return l.execute(sql, params); });
}

void PooledLink::begin() {
  if (!open_) throw std::runtime_error("Connection is closed");
  // From here on onLink() uses held_, so the statements of the transaction run on the attachment
  // where it began.
  if (!held_) held_ = pool_->take(spec_, true);
  try {
    held_->begin();
  } catch (...) {
    releaseIfDone();
    throw;
  }
}

// Ends the transaction this link keeps (commit or rollback); its attachment goes back once
// no transaction is open on it any more.
void PooledLink::end(void (DbxLink::*how)()) {
  if (!held_) return onLink([how](DbxLink& l) { (l.*how)(); });
  try {
    ((*held_).*how)();
  } catch (...) {
    releaseIfDone();
    throw;
  }
  releaseIfDone();
}

void PooledLink::commit() { end(&DbxLink::commit); }
void PooledLink::rollback() { end(&DbxLink::rollback); }

std::vector<dataset::FieldType> PooledLink::procedureParams(const std::string& name) {
  return onLink([&](DbxLink& l) { return l.procedureParams(name); });
}

std::string PooledLink::procedureCall(const std::string& name, const std::string& arguments) const {
  return onLink([&](DbxLink& l) { return l.procedureCall(name, arguments); });
}

double PooledLink::serverTime() {
  return onLink([&](DbxLink& l) { return l.serverTime(); });
}

}  // namespace fis::remote
