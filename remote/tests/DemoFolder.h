// A folder as fiscana-appserver serves it: the catalogue "AccountManage.dat" with one active
// account set "demo" on an embedded Firebird file under DBlib, made with the schema, plus a
// table T_ITEM of `rows` rows.
#pragma once

#include <filesystem>
#include <string>

#include "AccountSetSchema.h"
#include "table/Catalogue.h"
#include "DbConnection.h"
#include "table/SmartTable.h"

namespace fis::remote::testing {

// The ADMIN password that makeDemoFolder gives the new account set, shared so that a test can log
// in with the same text.
inline const char* const kAdminPassword = "admin-pw";

// Returns the folder path with its trailing slash, so a caller appends file names directly, as
// done here for DBlib. An earlier folder of the same name is wiped first, because createAccountSet
// throws when the database file is already there.
inline std::string makeDemoFolder(const std::string& name, int rows) {
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/" + name + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "DBlib");
  std::string file = schema::createAccountSet(dir + "DBlib", "demo", kAdminPassword);
  {
    dbx::ConnectionParams p;
    p.kind = 1;
    p.database = file;
    auto c = dbx::openConnection(p);
    c->execute("create table T_ITEM (FID integer not null primary key, FName varchar(40), FAmount numeric(18,4))");
    // With rows = 3 the loop inserts FID 1, 2 and 3 with FAmount 1.5, 3 and 4.5; with rows = 0 the
    // table stays empty.
    c->execute("execute block as declare i integer = 1; begin while (i <= " + std::to_string(rows) +
               ") do begin insert into T_ITEM (FID, FName, FAmount) values (:i, 'item ' || :i, :i * 1.5); i = i + 1; end end");
    c->close();
  }
  namespace cat = engine::catalogue;
  std::string path = dir + cat::kFileName;
  cat::createCatalogue(path, cat::buildPassword());
  cat::Catalogue c(path);
  auto t = c.openTable(cat::kSetManage);
  t->append();
  t->fieldByName("Fnumber").setValue(com::Variant("001"));
  t->fieldByName("Fset").setValue(com::Variant("Demo"));
  t->fieldByName("Fstate").setValue(com::Variant(0));
  t->fieldByName("FServer").setValue(com::Variant(""));
  // Must stay the name passed to createAccountSet above, which made DBlib/demo.FDB.
  t->fieldByName("FDataEntry").setValue(com::Variant("demo"));
  t->fieldByName("FDatabaseType").setValue(com::Variant("FireBird"));
  t->fieldByName("FSysUser").setValue(com::Variant("sysdba"));
  t->fieldByName("FSysPsw").setValue(com::Variant("db-secret"));
  t->post();
  return dir;
}

}  // namespace fis::remote::testing
