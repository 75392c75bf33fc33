/*
 * Maps session tokens to account-set codes in one process-wide map, with each access under the
 * same mutex.
 */
#include "TokenBook.h"

namespace fis::dsp {

TokenBook& TokenBook::instance() {
  static TokenBook book;
  return book;
}

std::optional<std::string> TokenBook::find(const std::string& token) const {
  std::lock_guard lock(mu_);
  auto it = map_.find(token);
  if (it == map_.end()) return std::nullopt;
  // The copy is made while the lock is held, so callers keep no reference into the map.
  return it->second;
}

void TokenBook::remember(const std::string& token, const std::string& accountNumber) {
  std::lock_guard lock(mu_);
  map_.emplace(token, accountNumber);
}

void TokenBook::clearForTests() {
  std::lock_guard lock(mu_);
  map_.clear();
}

}  // namespace fis::dsp
