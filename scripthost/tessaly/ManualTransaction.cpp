/*
 * Begins and ends a database transaction by calling SetManualTrans on the object a script passed
 * in, and supplies small helpers for text and page counts. The state is an object with its token,
 * and a null object means no transaction. begin() stores both and then calls end(0), while commit
 * and rollback clear them before their call goes out.
 */
#include "ManualTransaction.h"

#include <stdexcept>

namespace fis::script {

using com::Variant;

void ManualTransaction::begin(const Variant& handle) {
  object_.reset();
  token_.clear();
  if (handle.isEmptyOrNull()) return;
  const Variant& first = handle.at(0);  // raises for a handle that is no array
  std::string token = handle.at(1).toStringOr("");
  if (first.isDispatch() && first.toDispatch()) {
    object_ = first.toDispatch();
    token_ = token;
  }
  try {
    end(0);
  } catch (...) {
    object_.reset();  // a transaction that did not begin is not held
    token_.clear();
    throw;
  }
}

void ManualTransaction::end(int flag) {
  if (!object_) return;
  // Copies keep the object alive and the token available after the members are cleared.
  com::DispatchPtr obj = object_;
  std::string token = token_;
  if (flag != 0) {
    object_.reset();
    token_.clear();
  }
  obj->call("SetManualTrans", {Variant(token), Variant(flag)});
}

void ManualTransaction::Held::end(int flag) const {
  if (object) object->call("SetManualTrans", {Variant(token), Variant(flag)});
}

ManualTransaction::Held ManualTransaction::release() {
  Held h{std::move(object_), std::move(token_)};
  // A moved-from string has no guaranteed content, so both members are cleared explicitly.
  object_.reset();
  token_.clear();
  return h;
}

bool varIsAssigned(const Variant& v) { return !v.isEmptyOrNull(); }

std::string myReplace(const std::string& s, const std::string& oldText, const std::string& newText) {
  // An empty search text would match without advancing, and the loop would not end.
  if (oldText.empty()) return s;
  std::string out;
  size_t start = 0;
  while (true) {
    size_t p = s.find(oldText, start);
    if (p == std::string::npos) break;
    out.append(s, start, p - start);
    out += newText;
    // Continues behind the match in the source, so inserted text is not searched again: "a" to
    // "aa" ends.
    start = p + oldText.size();
  }
  out.append(s, start, std::string::npos);
  return out;
}

int32_t getPages(int32_t total, int32_t pageSize) {
  if (total == 0) return 0;
  if (pageSize == 0) throw std::domain_error("Division by zero");
  // Rounds up without adding to total, which could overflow: 20 rows at 10 give 2 pages, 21 give
  // 3.
  return (total - 1) / pageSize + 1;
}

}  // namespace fis::script
