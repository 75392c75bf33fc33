// Small helpers for storage tests: a fresh file from a schema, typed field setters.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "crypto/AlgorithmRegistry.h"
#include "crypto/EngineError.h"
#include "storage/DatabaseCreator.h"
#include "storage/FieldValue.h"
#include "storage/SmartTableIO.h"

namespace fis::engine::test {

// Deletes whatever an earlier run or call left under this name, so a second call with the same
// name in one test wipes the files of the first.
inline std::filesystem::path testDir(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  std::filesystem::path d = std::filesystem::path(base ? base : "/tmp") / "engine_file" / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

inline std::string makeFile(const std::filesystem::path& dir, const std::string& schema, CreateOptions opt = {},
                            const std::string& name = "test.dat") {
  registerStandardAlgorithms(true);
  std::string path = (dir / name).string();
  std::filesystem::remove(path);
  createDatabaseFile(path, parseSchemaText(schema), opt);
  return path;
}

// Binary mode keeps the bytes as they are, for comparing whole files. A file that cannot be opened
// gives an empty string.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline OpenOptions memoryOptions() {
  OpenOptions o;
  o.medium = mtMemory;
  return o;
}
inline OpenOptions readOnlyOptions() {
  OpenOptions o;
  o.readOnly = true;
  return o;
}
inline OpenOptions exclusiveOptions() {
  OpenOptions o;
  o.exclusive = true;
  return o;
}

// Runs `body` in a child process; returns its pid. The child exits 0 when body returns true.
template <class F>
pid_t spawn(F body) {
  // The child works on a copy of the parent's memory: what body writes to captured variables is
  // lost to the parent, so results must travel by the exit code or a pipe.
  pid_t pid = fork();
  if (pid == 0) {
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    // Leaves without running exit handlers or static destructors and without flushing stdio
    // buffers copied from the parent. An exception in body ends here as 1.
    _exit(ok ? 0 : 1);
  }
  return pid;
}

// Gives -1 for a child ended by a signal, such as one killed with SIGKILL, so it cannot pass for
// exit code 0.
inline int waitExit(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// An open database with one loaded table.
struct OpenTable {
  // Declared before the table, which is built on it: members are destroyed in reverse order, so
  // the table goes first.
  TSmartDBFileIO db;
  std::unique_ptr<TSmartTableIO> table;
  OpenTable(const std::string& path, const std::string& tableName, const std::string& password = "",
            OpenOptions opt = {}) {
    db.open(path, opt);
    if (db.encrypted()) {
      EXPECT_TRUE(db.checkPassword(password));
    }
    table = std::make_unique<TSmartTableIO>(db, tableName);
    table->load();
  }
  ~OpenTable() {
    if (table) table->release();
  }
  int field(const std::string& name) const {
    int f = table->fieldNumber(name);
    EXPECT_GE(f, 0) << name;
    return f;
  }
  // Blob fields take the text as raw bytes; other fields have it parsed by their definition into
  // the slot. Only the buffers change until append or update is called.
  void set(TFieldBuffers& b, const std::string& name, const std::string& text) {
    int f = field(name);
    const TSmartFieldDef& def = table->fieldDefs()[size_t(f)];
    if (def.isBlob())
      b.item(size_t(f)).blob->setData(toBytes(text));
    else
      parseValueText(def, text, b.item(size_t(f)).data.data());
  }
  std::string get(TFieldBuffers& b, const std::string& name) {
    int f = field(name);
    const TSmartFieldDef& def = table->fieldDefs()[size_t(f)];
    if (def.isBlob()) return toString(b.item(size_t(f)).blob->data());
    return valueText(def, b.item(size_t(f)).data.data());
  }
  // Appends one record from name=value pairs; returns its record number.
  int32_t append(std::initializer_list<std::pair<const char*, std::string>> values) {
    // Fields that are not named keep what newBuffers put there.
    TFieldBuffers b = table->newBuffers();
    for (auto& [n, v] : values) set(b, n, v);
    return table->append(b);
  }
  // Reads the record into new buffers on each call, so a value set in other buffers but not yet
  // written does not show.
  std::string value(int32_t recno, const std::string& name) {
    TFieldBuffers b = table->newBuffers();
    table->read(recno, b);
    return get(b, name);
  }
};

}  // namespace fis::engine::test
