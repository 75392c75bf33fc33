/*
 * Turns constant column lists into the catalogue's table definitions and creates a catalogue file
 * from them. Each list passes through one helper, and catalogueSchema() collects the results in a
 * fixed order, adding the one index on the way. createCatalogue() then hands that schema to the
 * storage layer together with the chosen compression and encryption.
 */
#include "CatalogueLayout.h"

#include "ScrambledText.h"
#include "crypto/AlgorithmRegistry.h"

#ifndef FISCANA_CATALOGUE_PASSWORD
#error "FISCANA_CATALOGUE_PASSWORD is a build setting (engine/table/CMakeLists.txt)"
#endif

namespace fis::engine::catalogue {
namespace {

struct ColumnSpec {
  const char* name;
  FieldType type;
  int32_t size;  // characters of a text field
};

constexpr ColumnSpec kPasswordColumns[] = {
    {"Fuser", FieldType::String, 50},
    {"Fpassword", FieldType::String, 50},
};

// Shared by "SetManage" and "AccountBackInfo", so a change here alters both tables. Fnumber has to
// stay first because the index refers to it by position.
constexpr ColumnSpec kSetColumns[] = {
    {"Fnumber", FieldType::String, 10},        {"Fset", FieldType::String, 50},
    {"FsetType", FieldType::String, 50},       {"FDataEntry", FieldType::String, 250},
    {"FLevel", FieldType::Integer, 0},         {"FConnectString", FieldType::String, 250},
    {"FbackupDateTime", FieldType::DateTime, 0}, {"Fedition", FieldType::String, 50},
    {"FServer", FieldType::String, 50},        {"FSysUser", FieldType::String, 50},
    {"FSysPsw", FieldType::String, 50},        {"FDatabaseType", FieldType::String, 128},
    {"Fstate", FieldType::Integer, 0},         {"FAcctPath", FieldType::String, 200},
};

constexpr ColumnSpec kSystemColumns[] = {
    {"FActMgr", FieldType::String, 50},    {"FDBMSName", FieldType::String, 50},
    {"FPassword", FieldType::String, 50},  {"FServerName", FieldType::String, 50},
    {"FUserID", FieldType::String, 50},    {"FType", FieldType::Integer, 0},
};

constexpr ColumnSpec kBackupColumns[] = {
    {"FinterID", FieldType::AutoInc, 0},      {"FAccountName", FieldType::String, 100},
    {"FFileName", FieldType::String, 250},    {"FPath", FieldType::String, 250},
    {"FBackDate", FieldType::DateTime, 0},    {"FRestoreNum", FieldType::Integer, 0},
    {"FDBType", FieldType::Integer, 0},
};

// N is deduced from the array, so a list needs no separate count: kPasswordColumns gives N = 2 and
// two field definitions. Fields keep the order of the list.
template <size_t N>
TableSchema table(const char* name, const ColumnSpec (&columns)[N]) {
  TableSchema t;
  t.name = name;
  for (const ColumnSpec& c : columns) {
    TSmartFieldDef f;
    f.name = c.name;
    f.dataType = c.type;
    f.size = c.size;
    t.fields.push_back(f);
  }
  return t;
}

}  // namespace

DatabaseSchema catalogueSchema() {
  DatabaseSchema s;
  s.tables.push_back(table(kPasswordManage, kPasswordColumns));
  TableSchema sets = table(kSetManage, kSetColumns);
  TSmartIndexDef byNumber;
  byNumber.name = kSetManageNumberIndex;
  byNumber.options = tiCaseInsensitive;
  byNumber.fields = {0};  // Fnumber
  // The index goes in before the table is pushed, because push_back stores a copy.
  sets.indexes.push_back(byNumber);
  s.tables.push_back(sets);
  s.tables.push_back(table(kSystem, kSystemColumns));
  s.tables.push_back(table(kAccountBackInfo, kSetColumns));
  s.tables.push_back(table(kDBBackInfo, kBackupColumns));
  return s;
}

namespace {
// Kept scrambled in the binary; unscrambled where it is used.
constexpr fis::text::ScrambledText kBuildPassword(FISCANA_CATALOGUE_PASSWORD);
}  // namespace

std::string buildPassword() { return kBuildPassword.text(); }

void createCatalogue(const std::string& path, const std::string& password) {
  // The options below refer to algorithms by name only, so these are registered before the file is
  // created.
  registerStandardAlgorithms();
  CreateOptions options;
  options.compression = kZipName;
  // An empty password leaves the encryption options untouched, while the compression set above
  // applies either way.
  if (!password.empty()) {
    options.encryption = kGostName;
    options.password = password;
  }
  createDatabaseFile(path, catalogueSchema(), options);
}

}  // namespace fis::engine::catalogue
