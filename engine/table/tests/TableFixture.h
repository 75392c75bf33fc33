// Helpers for table tests: a fresh database file from a schema text, and a database with its
// tables opened the way programs open them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crypto/AlgorithmRegistry.h"
#include "crypto/EngineError.h"
#include "storage/DatabaseCreator.h"
#include "table/SmartDatabase.h"
#include "table/SmartTable.h"

namespace fis::engine::test {

inline std::filesystem::path tableTestDir(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  std::filesystem::path d = std::filesystem::path(base ? base : "/tmp") / "engine_table" / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

inline std::string makeDatabase(const std::filesystem::path& dir, const std::string& schema,
                                const std::string& password = {}, const std::string& name = "t.dat") {
  registerStandardAlgorithms(true);
  std::string path = (dir / name).string();
  CreateOptions opt;
  if (!password.empty()) {
    opt.compression = kZipName;
    opt.encryption = kGostName;
    opt.password = password;
  }
  createDatabaseFile(path, parseSchemaText(schema), opt);
  return path;
}

// The message of the engine error that `f` raises, or "" when it raises none.
template <class F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return {};
}

// A database named `dbName` on `path` and tables opened on it.
struct Db {
  TSmartDatabase db;
  explicit Db(const std::string& path, const std::string& dbName = "TestDB", const std::string& password = {}) {
    db.setDatabaseName(dbName);
    db.setFileName(path);
    db.setKeepConnection(true);
    if (!password.empty()) db.setPassword(password);
    db.open();
  }
  std::unique_ptr<TSmartTable> table(const std::string& name, const std::string& index = {}) {
    auto t = std::make_unique<TSmartTable>();
    t->setDatabaseName(db.databaseName());
    t->setTableName(name);
    if (!index.empty()) t->setIndexName(index);
    t->open();
    return t;
  }
};

// Values of one field over the whole view, in view order.
inline std::vector<std::string> column(TSmartTable& t, const std::string& field) {
  std::vector<std::string> out;
  for (t.first(); !t.eof(); t.next()) out.push_back(t.fieldByName(field).asString());
  return out;
}

inline void addRow(TSmartTable& t, const std::vector<std::pair<std::string, com::Variant>>& values) {
  t.append();
  for (const auto& [name, v] : values) t.fieldByName(name).setValue(v);
  t.post();
}

}  // namespace fis::engine::test
