// The program's data modules: objects of the areas (form metadata, report lookups...) made
// once at start-up, before the login, and freed at the end in the reverse order. An area
// registers its module by name with the order it takes among the others.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fis::app {

using DataModuleFactory = std::function<std::unique_ptr<QObject>()>;

// A second registration of a name replaces the first. Answers true (for static registrars).
bool RegisterDataModule(const std::string& name, int order, DataModuleFactory factory);

// The registered modules, made in order and freed in the reverse order.
class DataModules {
 public:
  DataModules();
  ~DataModules();
  DataModules(const DataModules&) = delete;
  DataModules& operator=(const DataModules&) = delete;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::unique_ptr<QObject>> modules_;
  std::vector<std::string> names_;
};

}  // namespace fis::app
