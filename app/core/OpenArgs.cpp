/*
 * Splits the --open-arg text into items and answers questions about them. parse() fills the list
 * in the order given; the other methods only read it. Malformed input is reported as OpenArgError.
 */
#include "OpenArgs.h"

#include "text/Strings.h"

namespace fis::app {

OpenArgs OpenArgs::parse(const std::string& text) {
  OpenArgs a;
  for (const auto& part : text::split(text, ";")) {
    const std::string item = text::trim(part);
    if (item.empty()) continue;
    OpenArgItem it;
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
      it.key = text::lowerAscii(item);
      it.flag = true;
    } else {
      it.key = text::lowerAscii(text::trim(item.substr(0, eq)));
      // Only the first "=" divides: "Filter=A=b" gives the key "filter" and the value "A=b", whose
      // case is kept.
      it.value = text::trim(item.substr(eq + 1));
      if (it.key.empty()) throw OpenArgError("--open-arg: an item without a key: \"" + item + "\"");
    }
    a.items_.push_back(std::move(it));
  }
  return a;
}

// Stored keys are lower case, so `key` must be passed in lower case.
bool OpenArgs::has(const std::string& key) const {
  for (const auto& i : items_)
    if (i.key == key) return true;
  return false;
}

// With a repeated key the first item wins. A flag gives an empty string, a missing key nullopt.
std::optional<std::string> OpenArgs::value(const std::string& key) const {
  for (const auto& i : items_)
    if (i.key == key) return i.value;
  return std::nullopt;
}

std::vector<std::string> OpenArgs::list(const std::string& key) const {
  std::vector<std::string> out;
  if (auto v = value(key))
    for (const auto& p : text::split(*v, ",")) {
      std::string t = text::trim(p);
      if (!t.empty()) out.push_back(t);
    }
  return out;
}

std::optional<std::pair<int, int>> OpenArgs::period(const std::string& key) const {
  auto v = value(key);
  if (!v) return std::nullopt;
  const std::string& s = *v;
  const size_t dash = s.find('-');
  auto digits = [](const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // The dash must be at position 4 with digits alone on both sides: "2024-03" and "2024-3" both
  // give (2024, 3), while "24-03" and "2024-03-01" are refused.
  if (dash == std::string::npos || !digits(s.substr(0, dash)) || !digits(s.substr(dash + 1)) || dash != 4)
    throw OpenArgError("--open-arg: " + key + " must be YYYY-MM, not \"" + s + "\"");
  const int y = std::stoi(s.substr(0, dash));
  const int m = std::stoi(s.substr(dash + 1));
  if (m < 1 || m > 12) throw OpenArgError("--open-arg: " + key + " has no month " + std::to_string(m));
  return std::make_pair(y, m);
}

void OpenArgs::requireKnown(const std::vector<std::string>& known) const {
  for (const auto& i : items_) {
    bool ok = false;
    for (const auto& k : known) ok = ok || k == i.key;
    if (!ok) throw OpenArgError("--open-arg: this window does not take \"" + i.key + "\"");
  }
}

}  // namespace fis::app
