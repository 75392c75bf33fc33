/*
 * Supplies the shared parts of late-bound calls: case-insensitive names, default property access
 * and a lambda-backed object. on() and invoke() fold names with the same asciiLower(), so lookups
 * match in any case.
 */
#include "Dispatch.h"

#include <cstdio>

namespace fis::com {

std::string asciiLower(std::string_view s) {
  std::string out(s);
  // Bytes outside A to Z, including UTF-8 sequences, pass unchanged whatever the locale.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool sameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

Variant Dispatch::getProperty(std::string_view name) {
  VariantList none;
  return invoke(name, none);
}

void Dispatch::setProperty(std::string_view name, const Variant&) {
  throw OleError(DISP_E_UNKNOWNNAME_, "Property is read-only or unknown: " + std::string(name));
}

LambdaDispatch& LambdaDispatch::on(std::string_view name, Fn fn) {
  // Registering a name again replaces the earlier function.
  fns_[asciiLower(name)] = std::move(fn);
  return *this;
}

Variant LambdaDispatch::invoke(std::string_view method, VariantList& args) {
  auto it = fns_.find(asciiLower(method));
  if (it == fns_.end()) throw OleError(DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(method));
  return callAcrossBoundary([&] { return it->second(args); });
}

bool LambdaDispatch::hasMethod(std::string_view name) const { return fns_.count(asciiLower(name)) > 0; }

std::string hresultText(int32_t code) {
  // Small negative codes stay decimal, so -5 gives "-5". Others print as hex: -2147352570 gives
  // "0x80020006".
  if (code < 0 && code > -100000) return std::to_string(code);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(code));
  return buf;
}

}  // namespace fis::com
