// The --open-arg text of the program's --open switch: items separated by ";", each "key=value"
// or a bare word (a flag). A window that takes them applies each item through the same slots a
// click takes; an item it cannot apply is a clear error.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fis::app {

class OpenArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OpenArgItem {
  std::string key;    // lower case
  std::string value;  // empty for a flag
  bool flag = false;
};

class OpenArgs {
 public:
  static OpenArgs parse(const std::string& text);

  const std::vector<OpenArgItem>& items() const { return items_; }
  bool has(const std::string& key) const;
  std::optional<std::string> value(const std::string& key) const;
  // "a,b,c" split at ",", items trimmed, empty ones dropped.
  std::vector<std::string> list(const std::string& key) const;
  // YYYY-MM of the key: year and month; an OpenArgError names the key when it is malformed.
  std::optional<std::pair<int, int>> period(const std::string& key) const;
  // Raises OpenArgError naming the first item whose key is not in `known`.
  void requireKnown(const std::vector<std::string>& known) const;
  bool empty() const { return items_.empty(); }

 private:
  std::vector<OpenArgItem> items_;
};

// A window that takes --open-arg items. applyOpenArgs runs once the window is shown; it raises
// OpenArgError for an item it cannot apply. While the window is still loading (a query, a run
// in a background thread) it carries the property "fisBusy" = true; the screenshot waits for it.
class OpenArgsTarget {
 public:
  virtual ~OpenArgsTarget() = default;
  virtual void applyOpenArgs(const OpenArgs& args) = 0;
};

}  // namespace fis::app
