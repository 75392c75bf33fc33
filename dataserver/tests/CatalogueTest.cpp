// The catalogue "AccountManage.dat": the account-set list and the backup records.
#include <gtest/gtest.h>

#include "table/Catalogue.h"
#include "DbFixture.h"

using namespace fis::dsp;
using namespace fis::dsp::testing;
using fis::com::Variant;
namespace cat = fis::engine::catalogue;

namespace {

// The columns a test varies; writeCatalogue fills in the server, database name and password
// itself.
struct SetRow {
  const char* number;
  const char* set;
  int state;
  const char* type;
  const char* user = "sa";  // a FireBird row's login when not empty
};

class CatalogueFile : public DbFixture {
 protected:
  // Runs from DbFixture::SetUp and replaces the listed backend, so account sets come from the
  // catalogue file and not from sets_.
  void installBackend() override { setDspBackend(std::make_unique<PlatformBackend>()); }
  void writeCatalogue(const std::vector<SetRow>& rows) {
    // Removes what an earlier call or the fixture's SetUp left under this name, so the catalogue
    // starts with no rows.
    std::filesystem::remove(dir_ + cat::kFileName);
    cat::createCatalogue(dir_ + cat::kFileName, cat::buildPassword());
    // The table and the catalogue are released when the method returns, before an object under
    // test opens the file.
    cat::Catalogue c(dir_ + cat::kFileName);
    auto t = c.openTable(cat::kSetManage);
    for (const auto& r : rows) {
      t->append();
      t->fieldByName("Fnumber").setValue(Variant(r.number));
      t->fieldByName("Fset").setValue(Variant(r.set));
      t->fieldByName("Fstate").setValue(Variant(r.state));
      t->fieldByName("FServer").setValue(Variant("srv"));
      // The database name follows from the number: "003" gives "db003".
      t->fieldByName("FDataEntry").setValue(Variant(std::string("db") + r.number));
      t->fieldByName("FDatabaseType").setValue(Variant(r.type));
      t->fieldByName("FSysUser").setValue(Variant(r.user));
      t->fieldByName("FSysPsw").setValue(Variant("pw"));
      t->post();
    }
  }
};

}  // namespace

// Only rows with state 0 count as active. Of the four, 003 and 002 remain, in the order they were
// written and not sorted by number.
TEST_F(CatalogueFile, ActiveAccountSetsInTableOrder) {
  writeCatalogue({{"003", "第三账套", 0, "FireBird"}, {"001", "off", 1, "FireBird"}, {"002", "second", 0, "SQL Server 2000"},
                  {"004", "gone", 2, ""}});
  auto o = std::make_shared<coDspCore>();
  Variant list = o->call("GetDBConfig", {Variant(dir_)});
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.lowBound(), 0);
  // The list is a counted array: the high bound 2 is the number of sets, items 0 and 1 hold them,
  // and slot 2 stays empty.
  EXPECT_EQ(list.highBound(), 2);
  EXPECT_TRUE(list.at(2).isEmpty());
  // The order inside an item is server, database, login, password, set name, number, type. "sa"
  // comes from the default in SetRow.
  EXPECT_EQ(list.at(0), Variant::arrayOf({"srv", "db003", "sa", "pw", "第三账套", "003", "FireBird"}));
  EXPECT_EQ(list.at(1).at(5), Variant("002"));
  EXPECT_EQ(list.at(1).at(6), Variant("SQL Server 2000"));
}

// Four ways to end up without an active account set must look the same to a caller: GetDBConfig
// answers Null, and a data call raises -1001 since index 0 of the token names nothing.
TEST_F(CatalogueFile, NoActiveSetGivesNullAndConnectionErrors) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"all inactive", [this] { writeCatalogue({{"001", "a", 1, "FireBird"}, {"002", "b", 2, "FireBird"}}); }},
      {"empty table", [this] { writeCatalogue({}); }},
      {"no catalogue", [this] { std::filesystem::remove(dir_ + cat::kFileName); }},
      {"not a catalogue", [this] {
         std::filesystem::remove(dir_ + cat::kFileName);
         std::ofstream(dir_ + cat::kFileName) << "no table engine file";
       }},
  };
  for (const auto& c : cases) {
    c.prepare();
    // An object keeps the account-set list as its state, so each case takes a new one.
    auto o = std::make_shared<coDspCore>();
    EXPECT_TRUE(o->call("GetDBConfig", {Variant(dir_)}).isNull()) << c.what;
    // Written out instead of using codeOf, because the message is checked along with the code.
    try {
      o->call("GetDataBySQL", {Variant(token(0)), Variant("select 1 from rdb$database"), Variant(-1)});
      // Reached only when the call raised nothing, which would otherwise go unnoticed.
      ADD_FAILURE() << c.what;
    } catch (const fis::com::OleError& e) {
      EXPECT_EQ(e.code(), -1001) << c.what;
      EXPECT_STREQ(e.what(), "SQLConnection Set Error.") << c.what;
    }
  }
}

// Walks through the control codes of GetDBBackInfo on one catalogue: 3 adds a record, 1 lists, 2
// asks about a date, 5 counts a restore, 4 deletes. The steps build on each other, so their order
// matters.
TEST_F(CatalogueFile, BackupRecords) {
  writeCatalogue({});
  auto o = std::make_shared<coDspCore>();
  o->call("GetDBConfig", {Variant(dir_)});
  auto info = [&](int type, int ctrl, Variant in) { return o->call("GetDBBackInfo", {Variant(type), Variant(ctrl), in}); };
  EXPECT_EQ(info(1, 3, Variant::arrayOf({"Demo", "demo201201.bak", "/backups/"})), Variant(true));
  EXPECT_EQ(info(1, 3, Variant::arrayOf({"Demo", "demo201202.bak", "/backups/"})), Variant(true));
  // A record of another type. It must stay out of the type 1 list, which is why two rows and not
  // three are expected below.
  EXPECT_EQ(info(2, 3, Variant::arrayOf({"Other", "o.bak", "/b/"})), Variant(true));
  auto list = DbFixture::packet(info(1, 1, Variant()));
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.value(1, "FFileName"), Variant("demo201202.bak"));
  // The id is assigned by the table (an AutoInc field), so it is read back for the restore and
  // delete calls.
  int32_t firstId = list.value(0, "FinterID").toInt32();
  // The packet describes its fields as the catalogue table does.
  {
    cat::Catalogue c(dir_ + cat::kFileName);
    auto table = c.openTable(cat::kDBBackInfo);
    EXPECT_EQ(list.fields, table->fieldDefs());
  }
  struct FieldCase {
    const char* name;
    fis::dataset::FieldType type;
    int32_t size;
  };
  const FieldCase fieldCases[] = {{"FinterID", fis::dataset::FieldType::AutoInc, 0},
                                  {"FAccountName", fis::dataset::FieldType::String, 100},
                                  {"FFileName", fis::dataset::FieldType::String, 250},
                                  {"FPath", fis::dataset::FieldType::String, 250},
                                  {"FBackDate", fis::dataset::FieldType::DateTime, 0}};
  for (const auto& f : fieldCases) {
    int i = list.fieldIndex(f.name);
    // Stops the test here, since a negative index would be used as a subscript below.
    ASSERT_GE(i, 0) << f.name;
    EXPECT_EQ(list.fields[static_cast<size_t>(i)].type, f.type) << f.name;
    EXPECT_EQ(list.fields[static_cast<size_t>(i)].size, f.size) << f.name;
  }
  // OLE dates count in days, so the offsets lie 12 and 36 hours ahead of now. With the records
  // just added, the first answers True and the second False.
  double now = oleNow();
  struct Recent {
    double offset;
    bool answer;
  };
  for (const auto& r : {Recent{0.5, true}, Recent{1.5, false}})
    EXPECT_EQ(info(1, 2, Variant::fromDate(now + r.offset)), Variant(r.answer)) << r.offset;
  EXPECT_EQ(info(1, 5, Variant(firstId)), Variant(true));
  // One restore call brings the counter of the first record to 1.
  EXPECT_EQ(DbFixture::packet(info(1, 1, Variant())).value(0, "FRestoreNum"), Variant(1));
  EXPECT_EQ(info(1, 4, Variant(firstId)), Variant(true));
  EXPECT_EQ(info(1, 4, Variant(99999)), Variant(true));  // none matched: still True
  // Two records less the one deleted; the unknown id took nothing away.
  EXPECT_EQ(DbFixture::packet(info(1, 1, Variant())).rows.size(), 1u);
  EXPECT_TRUE(info(1, 0, Variant()).isEmpty());
  EXPECT_TRUE(info(1, 9, Variant()).isEmpty());
  EXPECT_EQ(info(1, 6, Variant("x")), Variant(false));  // no main connection yet
  // With the catalogue gone, listing raises an error instead of giving an empty list.
  std::filesystem::remove(dir_ + cat::kFileName);
  EXPECT_EQ(codeOf([&] { info(1, 1, Variant()); }), -2001);
}

// Control code 6 tries a database by name and 7 closes the connection. After each of these steps
// the same token must still read the rows of db001.
TEST_F(CatalogueFile, TestingAnotherDatabaseKeepsTheMainConnection) {
  // The empty last value replaces the default login "sa". Number 001 makes the database name
  // db001, matching the file made below.
  writeCatalogue({{"001", "main", 0, "FireBird", ""}});
  sets_.clear();
  // Used here for the database files only: the backend reads the catalogue, so "spare" is a
  // database without an account set.
  addAccountSet("db001", {kItemTable});
  addAccountSet("spare", {kItemTable});
  // Only db001 gets rows. A read that landed on "spare" would return 0 rows instead of 2.
  fillItems("db001", 2);
  auto o = std::make_shared<coDspCore>();
  o->call("GetDBConfig", {Variant(dir_)});
  std::string t = token(0);
  EXPECT_EQ(packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM"), Variant(-1)})).rows.size(), 2u);
  EXPECT_EQ(o->call("GetDBBackInfo", {Variant(1), Variant(6), Variant("spare")}), Variant(true));
  // A failed trial has to leave the main connection usable just as a successful one does.
  EXPECT_EQ(codeOf([&] { o->call("GetDBBackInfo", {Variant(1), Variant(6), Variant("missing")}); }), -2001);
  // Whatever the trial did, the object is on its own database again.
  EXPECT_EQ(packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM"), Variant(-1)})).rows.size(), 2u);
  o->call("GetDBBackInfo", {Variant(1), Variant(7), Variant()});
  // A read after the close opens the connection again.
  EXPECT_EQ(packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM"), Variant(-1)})).rows.size(), 2u);
  o->call("GetDBBackInfo", {Variant(1), Variant(7), Variant()});
  o->call("GetDBBackInfo", {Variant(1), Variant(8), Variant()});
  EXPECT_EQ(packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM"), Variant(-1)})).rows.size(), 2u);
}
