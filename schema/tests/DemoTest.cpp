// fiscana-demo: the demo folder, its catalogue and its account set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "AccountSetSchema.h"
#include "CatalogueLayout.h"
#include "FirebirdEnv.h"
#include "Gbk.h"
#include "StoredUserPass.h"
#include "crypto/AlgorithmRegistry.h"
#include "storage/FieldValue.h"
#include "storage/SmartDBFileIO.h"
#include "storage/SmartTableIO.h"

namespace fis::schema {
namespace {

namespace fs = std::filesystem;
using Record = std::map<std::string, std::string>;

// Returns a test's own folder path after removing whatever an earlier run left there. The folder
// itself is not created, which leaves that to the demo tool. An empty FISCANA_TEST_TMP counts as
// unset and falls back to the system's temporary directory.
std::string folderFor(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  fs::path p = base && *base ? fs::path(base) : fs::temp_directory_path();
  p /= "demo";
  p /= name;
  fs::remove_all(p);
  return p.string();
}

// Runs the tool through the shell and returns its exit code. The arguments are pasted in as they
// are, so callers put single quotes around paths and values with blanks. Without FISCANA_BIN the
// tool is looked up on the PATH.
int runDemo(const std::string& args) {
  const char* bin = std::getenv("FISCANA_BIN");
  // The variable is removed from the child's environment so that a setting on the developer's
  // machine cannot replace the default password that one of the tests expects.
  const std::string cmd = "env -u FISCANA_DEMO_ADMIN_PASSWORD " + (bin ? std::string(bin) + "/" : std::string()) +
                          "fiscana-demo " + args + " > /dev/null 2>&1";
  // system() returns a wait status, not the exit code itself, so the code has to be taken out of
  // it.
  return WEXITSTATUS(std::system(cmd.c_str()));
}

// Reads a whole catalogue table into maps from field name to text. The file is opened read-only,
// and the password is checked only if the file is encrypted. Names and values are held in GBK, so
// the table name is converted on the way in and the results to UTF-8 on the way out.
std::vector<Record> readTable(const std::string& file, const std::string& table,
                              const std::string& password = engine::catalogue::buildPassword()) {
  engine::registerStandardAlgorithms(true);
  engine::TSmartDBFileIO db;
  engine::OpenOptions o;
  o.readOnly = true;
  db.open(file, o);
  // This runtime_error is what the test with the wrong password waits for.
  if (db.encrypted() && !db.checkPassword(password)) throw std::runtime_error("Access denied");
  engine::TSmartTableIO t(db, text::utf8ToGbk(table));
  t.load();
  std::vector<Record> out;
  // One set of buffers serves all records, so each value is turned into a string of its own before
  // the next read overwrites it.
  engine::TFieldBuffers b = t.newBuffers();
  for (const auto& p : t.list(0)) {
    t.read(p.recno, b);
    Record r;
    for (size_t i = 0; i < t.fieldDefs().size(); ++i) {
      const auto& def = t.fieldDefs()[i];
      // Blob fields are left out, so asking a Record for one with at() throws.
      if (!def.isBlob()) r[text::gbkToUtf8(def.name)] = text::gbkToUtf8(engine::valueText(def, b.item(i).data.data()));
    }
    out.push_back(r);
  }
  t.release();
  return out;
}

// Reads the ADMIN user's stored password straight from the account-set file. The temporary
// connection lasts until the end of the statement, after the value has been copied into a string.
std::string adminStoredPassword(const std::string& fdb) {
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = fdb;
  return dbx::openConnection(p)->scalar("select FUserPass from S_UserInfo where FUserCode='ADMIN'").toString();
}

TEST(Demo, FolderRegistersTheEmbeddedAccountSet) {
  const std::string dir = folderFor("plain");
  // The blank in the password shows that the tool takes the quoted value as one argument.
  ASSERT_EQ(runDemo("'" + dir + "' --admin-password 'de mo'"), 0);
  const auto sets = readTable(dir + "/AccountManage.dat", "SetManage");
  // The demo set, and "002 练习账套" in the account-set manager's recycle bin.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[1].at("Fnumber"), "002");
  EXPECT_EQ(sets[1].at("Fstate"), "1");
  EXPECT_TRUE(fs::exists(dir + "/DBlib/" + sets[1].at("FDataEntry") + ".FDB"));
  struct Case {
    const char* field;
    const char* value;
  };
  // FServer is empty because the set is an embedded file. FDataEntry holds only the stem of the
  // file name, from which the path below is built.
  for (const Case& c : {Case{"FDatabaseType", "FireBird"}, Case{"Fstate", "0"}, Case{"FDataEntry", "DEMO"},
                        Case{"Fnumber", "001"}, Case{"Fset", "演示账套"}, Case{"FServer", ""}})
    EXPECT_EQ(sets[0].at(c.field), c.value) << c.field;
  // The data-access server finds the database as <folder>/DBlib/<FDataEntry>.FDB.
  const std::string fdb = dir + "/DBlib/" + sets[0].at("FDataEntry") + ".FDB";
  ASSERT_TRUE(fs::exists(fdb));
  EXPECT_TRUE(StoredUserPass::matches(adminStoredPassword(fdb), "de mo"));
  for (const char* table : {"AccountBackInfo", "S_DBBackInfo"})
    EXPECT_TRUE(readTable(dir + "/AccountManage.dat", table).empty()) << table;
  EXPECT_TRUE(fs::exists(dir + "/DBlib/TAXDEMO.FDB"));  // the stand-in tax-filing database
  const auto users = readTable(dir + "/AccountManage.dat", "PasswordManage");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].at("Fuser"), "SYSTEM");
  EXPECT_NE(users[0].at("Fpassword"), "de mo");  // stored as a digest
  const auto system = readTable(dir + "/AccountManage.dat", "System");
  ASSERT_EQ(system.size(), 1u);
  EXPECT_EQ(system[0].at("FActMgr"), "1");

  // A second run changes nothing.
  const auto before = fs::last_write_time(dir + "/AccountManage.dat");
  // The second run is given another password on purpose: had it written anything, the old password
  // would no longer match below. It must end with exit code 1 and leave the catalogue's write time
  // as it was.
  EXPECT_EQ(runDemo("'" + dir + "' --admin-password other"), 1);
  EXPECT_EQ(fs::last_write_time(dir + "/AccountManage.dat"), before);
  EXPECT_TRUE(StoredUserPass::matches(adminStoredPassword(fdb), "de mo"));
}

TEST(Demo, DefaultPasswordIsTheBuildSetting) {
  const std::string dir = folderFor("default");
  ASSERT_EQ(runDemo("'" + dir + "'"), 0);
  // Here FISCANA_DEMO_ADMIN_PASSWORD is a macro fixed when the test is built. The environment
  // variable of the same name was removed by runDemo, so only the built-in default can match.
  EXPECT_TRUE(StoredUserPass::matches(adminStoredPassword(dir + "/DBlib/DEMO.FDB"), FISCANA_DEMO_ADMIN_PASSWORD));
}

TEST(Demo, CatalogueOpensWithTheBuildPasswordOnly) {
  const std::string dir = folderFor("encrypted");
  ASSERT_EQ(runDemo("'" + dir + "' --admin-password x"), 0);
  EXPECT_EQ(readTable(dir + "/AccountManage.dat", "SetManage").size(), 2u);
  // A wrong password can be refused only where a password was set, so builds without one skip this
  // check.
  if (!engine::catalogue::buildPassword().empty()) {
    EXPECT_THROW(readTable(dir + "/AccountManage.dat", "SetManage", engine::catalogue::buildPassword() + "x"),
                 std::runtime_error);
  }
}

TEST(Demo, IsqlShowsTheReportTablesSeedsAndTemplates) {
  const std::string dir = folderFor("isql");
  ASSERT_EQ(runDemo("'" + dir + "' --admin-password x"), 0);
  const std::string out = dir + "/isql.out";
  // The statements are echoed inside double quotes in a shell command, so they must not contain
  // double quotes, dollar signs or backquotes. Each row starts with a word of its own, such as
  // AREA or LINK, so that a match in the listing cannot come from another query.
  const std::string sql =
      "select 'TEMPLATE ' || Fnumber || ' ' || Fname from zq_TableManage order by Fnumber;"
      "select 'COMPANY ' || Fnumber from zq_Company order by Fnumber;"
      // The demo stores statements: the counter stands past their headers.
      "select 'COUNTER ' || case when fmaxinterid > (select coalesce(max(Finterid), 0) from zq_FinanceData) "
      "then 'AHEAD' else 'BEHIND' end from zq_MaxInterid;"
      "select 'AREA ' || Fnumber || ' ' || fstartPosition || ':' || fendPosition from zq_DataArea order by Fnumber, Fxh;"
      "select 'FILE ' || Ftype || ' ' || fnumber || ' ' || octet_length(Fimage) from zq_FileList;"
      "show table zq_DBList;"
      // The tax link of 001 beside its default ledger link, and the interface that reads through it.
      "select 'LINK ' || Fnumber || ' ' || Fused || ' ' || FsystemType from zq_DBList where Fcompnumber = '001' "
      "order by Fnumber;"
      "select 'INTERFACE ' || Fnumber || ' ' || FVenderID || ' ' || case when position('TDBCore' in FScriptText) > 0 "
      "then 'SCRIPT' else 'EMPTY' end from "
      "zq_TaxTableInterface;"
      "select 'DISPLAY ' || Fnumber || ' ' || FtypeId from zq_TableDispTemp where Fnumber = 'ZZS';";
  // The UTF8 character set makes isql print the Chinese names in the same bytes as the literals
  // compared below. Errors go into the same file, so a failed check shows them with the listing.
  const std::string cmd = "echo \"" + sql + "\" | FIREBIRD='" + dbx::prepareFirebirdRoot() + "' isql-fb -q -ch UTF8 -u SYSDBA '" +
                          dir + "/DBlib/DEMO.FDB' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each entry must appear somewhere in the listing; order and further rows do not matter. The
  // file size is computed from fieldTypeFile, so it follows a change of that content.
  for (const std::string& want : std::vector<std::string>{"TEMPLATE BALANCE 资产负债表", "TEMPLATE PROFIT 利润表", "COMPANY 000", "COMPANY 001",
                                  "COMPANY xCompany", "COUNTER AHEAD", "AREA BALANCE C4:C20", "AREA BALANCE D4:D20",
                                  "AREA BALANCE G4:G20", "AREA BALANCE H4:H20", "AREA PROFIT C4:C19",
                                  "AREA PROFIT D4:D19", "AREA CASHFLOW C4:C18", "AREA ANALYSIS C4:C15",
                                  "FILE 5 001 " + std::to_string(fieldTypeFile().size()), "FCOMPNUMBER",
                                  "TEMPLATE ZZS 增值税纳税申报表", "AREA ZZS C5:C12", "LINK L001 1 6", "LINK T001 0 801",
                                  "INTERFACE ZZS 801 SCRIPT", "DISPLAY ZZS 1"})
    EXPECT_NE(listing.find(want), std::string::npos) << want << "\n" << listing;
}

TEST(Demo, RefusesBadArguments) {
  // Wrong usage gives exit code 2: no folder, an unknown option, two folders, or an option the
  // tool does not take. Code 1 is for a proper call that could not be carried out, as with the
  // blocked file below.
  const std::string dir = folderFor("bad");
  for (const char* args : {"", "--frobnicate x", "a b", "x --catalogue-password y"}) EXPECT_EQ(runDemo(args), 2) << args;
  // An account-set file in the way: nothing is made.
  fs::create_directories(dir + "/DBlib");
  { std::ofstream(dir + "/DBlib/DEMO.FDB") << "x"; }
  EXPECT_EQ(runDemo("'" + dir + "'"), 1);
  // The catalogue must not be left behind, or it would register a set that was not made.
  EXPECT_FALSE(fs::exists(dir + "/AccountManage.dat"));
}

}  // namespace
}  // namespace fis::schema
