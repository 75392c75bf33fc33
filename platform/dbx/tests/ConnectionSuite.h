// The behaviour every connection must show, run once per backend on a fresh database.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DbConnection.h"

namespace fis::dbx::testing {

struct TypeCase {
  std::string column;  // as declared in `typesTable`
  FieldType expected;
};

struct Backend {
  std::string name;
  std::function<std::unique_ptr<Connection>()> open;  // a connection to a new, empty database
  std::string typesTable;                              // CREATE TABLE T_TYPES (...)
  std::vector<TypeCase> types;
  std::string textTable;  // CREATE TABLE T_TEXT (ID integer, S varchar(200), M <long text>)
  std::string skipReason; // not empty: the backend is not available here
};

// Every backend test program defines this.
Backend backendUnderTest();

// A test folder of its own under FISCANA_TEST_TMP (or the system's temp folder).
std::string testFolder(const std::string& name);

}  // namespace fis::dbx::testing
