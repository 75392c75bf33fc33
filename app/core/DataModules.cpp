/*
 * Keeps one process-wide list of factories sorted by order number. Constructing DataModules runs
 * the factories in that order, and its destructor releases the objects from the back.
 */
#include "DataModules.h"

#include <algorithm>

namespace fis::app {

namespace {
struct Entry {
  std::string name;
  int order;
  DataModuleFactory factory;
};
// A function-local static is built on first use, so a registrar running during static
// initialisation finds it ready.
std::vector<Entry>& registry() {
  static std::vector<Entry> r;
  return r;
}
}  // namespace

bool RegisterDataModule(const std::string& name, int order, DataModuleFactory factory) {
  auto& r = registry();
  r.erase(std::remove_if(r.begin(), r.end(), [&](const Entry& e) { return e.name == name; }), r.end());
  r.push_back({name, order, std::move(factory)});
  // The stable sort keeps modules of equal order in their order of registration.
  std::stable_sort(r.begin(), r.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  return true;
}

DataModules::DataModules() {
  for (const Entry& e : registry()) {
    modules_.push_back(e.factory());
    names_.push_back(e.name);
  }
}

// std::vector does not promise to destroy its elements back to front, hence the loop.
DataModules::~DataModules() {
  while (!modules_.empty()) modules_.pop_back();
}

}  // namespace fis::app
