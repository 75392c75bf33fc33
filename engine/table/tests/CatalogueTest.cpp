// The account-set catalogue: its layouts, opening with the password, the active account sets
// and the backup records of the data-access server.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "table/Catalogue.h"
#include "table/TableMessages.h"

namespace fis::engine::test {
namespace {

using namespace catalogue;

// Creates a catalogue and reads its layout back through a newly opened one, so the checks see what
// the file holds and not what the creator meant to write.
TEST(TableCatalogue, LayoutsOfTheFiveTables) {
  auto dir = tableTestDir("Layouts");
  std::string path = (dir / kFileName).string();
  createCatalogue(path, "pw");
  Catalogue c(path, "pw");
  EXPECT_EQ(c.database().tableNames(),
            (std::vector<std::string>{"PasswordManage", "SetManage", "System", "AccountBackInfo", "S_DBBackInfo"}));
  struct Column {
    const char* table;
    const char* field;
    FieldType type;
    // 0 leaves the size unchecked, as for the integer, date and counter columns below.
    int size;
  };
  const Column columns[] = {
      {"PasswordManage", "Fuser", FieldType::String, 50},
      {"PasswordManage", "Fpassword", FieldType::String, 50},
      {"SetManage", "Fnumber", FieldType::String, 10},
      {"SetManage", "FDataEntry", FieldType::String, 250},
      {"SetManage", "FLevel", FieldType::Integer, 0},
      {"SetManage", "FbackupDateTime", FieldType::DateTime, 0},
      {"SetManage", "FDatabaseType", FieldType::String, 128},
      {"SetManage", "Fstate", FieldType::Integer, 0},
      {"SetManage", "FAcctPath", FieldType::String, 200},
      {"System", "FType", FieldType::Integer, 0},
      {"System", "FServerName", FieldType::String, 50},
      {"AccountBackInfo", "FAcctPath", FieldType::String, 200},
      {"S_DBBackInfo", "FinterID", FieldType::AutoInc, 0},
      {"S_DBBackInfo", "FBackDate", FieldType::DateTime, 0},
      {"S_DBBackInfo", "FDBType", FieldType::Integer, 0},
  };
  for (const Column& col : columns) {
    // Adds the table and column to a failure message, since the same checks run for each row.
    SCOPED_TRACE(std::string(col.table) + "." + col.field);
    auto t = c.openTable(col.table);
    TSmartField& f = t->fieldByName(col.field);
    EXPECT_EQ(f.dataType(), col.type);
    if (col.size) {
      EXPECT_EQ(f.size(), col.size);
    }
  }
  // The list above names only some columns; the counts catch one added or lost among the others.
  EXPECT_EQ(c.openTable("SetManage")->fieldCount(), 14);
  EXPECT_EQ(c.openTable("AccountBackInfo")->fieldCount(), 14);
  auto idx = c.openTable("SetManage")->indexDefs();
  // Stops the test here on a wrong count, before idx[0] is read.
  ASSERT_EQ(idx.size(), 1u);
  EXPECT_EQ(idx[0].fields, "Fnumber");
  // The file is encrypted and compressed.
  EXPECT_TRUE(c.database().fileIO().encrypted());
  EXPECT_TRUE(c.database().fileIO().compressed());
  EXPECT_THROW(createCatalogue(path, "pw"), std::exception);  // never replaces a file
}

// Three files differ in their password: "pw", none, and the build's own. The cases then pair them
// with right, wrong and empty passwords, and add a file that does not exist.
TEST(TableCatalogue, OpeningChecksThePassword) {
  auto dir = tableTestDir("Open");
  std::string enc = (dir / "enc.dat").string();
  std::string plain = (dir / "plain.dat").string();
  std::string built = (dir / "built.dat").string();
  createCatalogue(enc, "pw");
  createCatalogue(plain, "");
  createCatalogue(built, buildPassword());
  EXPECT_FALSE(buildPassword().empty());
  struct Case {
    // An empty error means that opening and reading must succeed. A file created without a
    // password opens with whatever password is given.
    std::string file, password, error;
  };
  const Case cases[] = {
      {enc, "pw", ""},
      {enc, "bad", tablemsg::kAccessDenied},
      {enc, "", tablemsg::kAccessDenied},
      {plain, "anything", ""},
      {built, buildPassword(), ""},
      {(dir / "missing.dat").string(), "pw", "Cannot open file " + (dir / "missing.dat").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " / " + c.password);
    // The read is inside the lambda too, so an error from either step counts.
    EXPECT_EQ(errorOf([&] { Catalogue cat(c.file, c.password); cat.activeAccountSets(); }), c.error);
  }
  Catalogue byDefault(built);  // the build's password
  EXPECT_TRUE(byDefault.activeAccountSets().empty());
}

// The numbers are appended out of order, so a result in table order, 003 then 002, cannot be
// mistaken for a sorted one.
TEST(TableCatalogue, ActiveAccountSetsInTableOrder) {
  auto dir = tableTestDir("Sets");
  std::string path = (dir / kFileName).string();
  createCatalogue(path, "pw");
  Catalogue c(path, "pw");
  {
    auto t = c.openTable(kSetManage);
    struct Row {
      const char* number;
      const char* set;
      int state;
    };
    // Only state 0 counts as active: 001 with state 1 and 004 with state 2 must both be left out.
    const Row rows[] = {{"003", "第三账套", 0}, {"001", "bin", 1}, {"002", "second", 0}, {"004", "gone", 2}};
    for (const Row& r : rows)
      addRow(*t, {{"Fnumber", r.number}, {"Fset", r.set}, {"Fstate", r.state}, {"FServer", "srv"},
                  {"FDataEntry", std::string("db") + r.number}, {"FDatabaseType", "FireBird"},
                  {"FSysUser", "sa"}, {"FSysPsw", "x"}});
  }
  auto sets = c.activeAccountSets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].number, "003");
  EXPECT_EQ(sets[0].set, "第三账套");
  EXPECT_EQ(sets[0].dataEntry, "db003");
  EXPECT_EQ(sets[0].databaseType, "FireBird");
  EXPECT_EQ(sets[0].sysUser, "sa");
  EXPECT_EQ(sets[1].number, "002");
  // The recycle bin's view through the code index.
  auto bin = std::make_unique<TSmartTable>();
  bin->setDatabaseName(c.database().databaseName());
  bin->setTableName(kSetManage);
  bin->setIndexName(kSetManageNumberIndex);
  // This filter excludes state 1 alone, so 004 with state 2 shows here although it is not an
  // active set. The field's letter case differs from the layout's, which the filter accepts.
  bin->setFilter("FState<>1");
  bin->setFiltered(true);
  bin->open();
  // The index puts 002 before 003, the reverse of the order in which they were appended.
  EXPECT_EQ(column(*bin, "Fnumber"), (std::vector<std::string>{"002", "003", "004"}));
}

// The first argument of appendBackup is the kind of database. Ids run on across kinds, so the
// second record of kind 1 gets id 3.
TEST(TableCatalogue, BackupRecords) {
  auto dir = tableTestDir("Backups");
  std::string path = (dir / kFileName).string();
  createCatalogue(path, "");
  Catalogue c(path, "");
  int32_t a = c.appendBackup(1, "acct", "a.bak", "/backups");
  int32_t b = c.appendBackup(2, "other", "b.bak", "/b");
  int32_t d = c.appendBackup(1, "acct", "d.bak", "/backups");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(d, 3);
  auto ones = c.backups(1);
  ASSERT_EQ(ones.size(), 2u);
  EXPECT_EQ(ones[0].fileName, "a.bak");
  EXPECT_EQ(ones[1].interId, 3);
  EXPECT_EQ(ones[1].restoreNum, 0);
  EXPECT_EQ(ones[1].dbType, 1);
  // Two successful calls must add up, giving the restoreNum of 2 read back below.
  EXPECT_TRUE(c.countRestore(1, 3));
  EXPECT_TRUE(c.countRestore(1, 3));
  EXPECT_FALSE(c.countRestore(1, 2));  // that id has another kind
  EXPECT_EQ(c.backups(1)[1].restoreNum, 2);
  // Dates count in days, so 0.5 is twelve hours. The two checks place the limit of "recent"
  // between half a day and a day and a half after the backup.
  double now = c.backups(1)[1].backDate;
  EXPECT_TRUE(c.hasRecentBackup(1, now + 0.5));
  EXPECT_FALSE(c.hasRecentBackup(1, now + 1.5));
  // No backup of kind 7 exists, so none can be recent.
  EXPECT_FALSE(c.hasRecentBackup(7, now));
  EXPECT_TRUE(c.deleteBackup(1, 1));
  // The record is already gone, and a second delete reports that with false, not an exception.
  EXPECT_FALSE(c.deleteBackup(1, 1));
  ASSERT_EQ(c.backups(1).size(), 1u);
  // Deleting from kind 1 leaves the record of kind 2 in place.
  EXPECT_EQ(c.backups(2).size(), 1u);
}

}  // namespace
}  // namespace fis::engine::test
