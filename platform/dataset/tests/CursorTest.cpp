// Cursor movement, typed field access, bookmarks, Locate and Lookup, indexes, filters and clones.
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "DatabaseError.h"

using namespace fis::dataset;
using fis::com::Variant;
using fis::dataset::testing::loadAccounts;

namespace {
// Checks how a client dataset's cursor moves and what it shows through typed fields, indexes,
// filters and clones. Many tests load the three account rows, change a setting and compare the
// visible order. ids gives that order by walking from the first record to Eof, so calling it
// leaves the cursor on the last visible record. The Locate, index and filter tables each run on
// one shared dataset, so every pass first sets the state it depends on.
std::vector<int> ids(ClientDataSet& ds) {
  std::vector<int> out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.fieldByName("FID").asInteger());
  return out;
}
}  // namespace

TEST(CursorTest, NavigationSetsEofBofAndRecNo) {
  ClientDataSet ds;
  loadAccounts(ds);
  EXPECT_TRUE(ds.bof());
  EXPECT_FALSE(ds.eof());
  EXPECT_EQ(ds.recNo(), 1);
  ds.next();
  ds.next();
  EXPECT_EQ(ds.recNo(), 3);
  // Standing on the last record is not yet Eof; it takes one more next() to set it.
  EXPECT_FALSE(ds.eof());
  ds.next();  // past the last record: Eof, still on it
  EXPECT_TRUE(ds.eof());
  EXPECT_EQ(ds.fieldByName("FID").asInteger(), 3);
  ds.prior();
  EXPECT_FALSE(ds.eof());
  ds.first();
  // The same holds at the other end: a move before the first record sets Bof.
  ds.prior();
  EXPECT_TRUE(ds.bof());
  ds.last();
  EXPECT_TRUE(ds.eof());
  ds.setRecNo(2);
  EXPECT_EQ(ds.fieldByName("FID").asInteger(), 2);
  // From record 2 only one of the five steps is possible. moveBy returns the steps really made and
  // sets Eof.
  EXPECT_EQ(ds.moveBy(5), 1);
  EXPECT_TRUE(ds.eof());
  EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3}));

  ClientDataSet empty;
  empty.fieldDefs() = {{.name = "A", .type = FieldType::Integer}};
  // Creates an open dataset with fields but no records, where Bof and Eof hold together and recNo
  // is 0.
  empty.createDataSet();
  EXPECT_TRUE(empty.eof());
  EXPECT_TRUE(empty.bof());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.recNo(), 0);
  EXPECT_THROW(empty.deleteRecord(), DatabaseError);
  empty.edit();  // on an empty dataset: a new record
  EXPECT_EQ(empty.state(), DataSetState::Insert);
}

TEST(CursorTest, TypedAccessConvertsAndNullReadsAsZero) {
  ClientDataSet ds;
  ds.fieldDefs() = {{.name = "S", .type = FieldType::String},   {.name = "I", .type = FieldType::Integer},
                    {.name = "F", .type = FieldType::Float},    {.name = "B", .type = FieldType::Boolean},
                    {.name = "D", .type = FieldType::DateTime}, {.name = "Dd", .type = FieldType::Date},
                    {.name = "T", .type = FieldType::Time}};
  ds.createDataSet();
  ds.append();
  // Nothing was assigned, so the posted record holds Null in every field.
  ds.post();
  for (int i = 0; i < ds.fieldCount(); ++i) {
    Field& f = ds.field(i);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(f.asString(), "") << f.fieldName();
    if (f.dataType() != FieldType::String) {
      EXPECT_EQ(f.asFloat(), 0.0) << f.fieldName();
      EXPECT_FALSE(f.asBoolean()) << f.fieldName();
    }
  }
  ds.edit();
  ds.fieldByName("S").setAsString("12");
  ds.fieldByName("I").setAsString("34");
  ds.fieldByName("F").setAsString("2.5");
  ds.fieldByName("B").setAsBoolean(true);
  ds.fieldByName("D").setAsDateTime(fis::com::encodeDate(2024, 3, 1) + 0.5);
  // The same noon value goes to a date field, which drops the time and reads back as midnight,
  // while the date-time field keeps 12:00:00. The time field below drops the date instead.
  ds.fieldByName("Dd").setAsDateTime(fis::com::encodeDate(2024, 3, 1) + 0.5);
  ds.fieldByName("T").setAsDateTime(fis::com::encodeDate(2024, 3, 1));
  ds.post();
  EXPECT_EQ(ds.fieldByName("T").asString(), "00:00:00");
  EXPECT_EQ(ds.fieldByName("S").asInteger(), 12);
  EXPECT_EQ(ds.fieldByName("I").asString(), "34");
  EXPECT_EQ(ds.fieldByName("F").asFloat(), 2.5);
  EXPECT_EQ(ds.fieldByName("F").asString(), "2.5");
  EXPECT_EQ(ds.fieldByName("B").asString(), "True");
  EXPECT_EQ(ds.fieldByName("D").asString(), "2024-03-01 12:00:00");
  EXPECT_EQ(ds.fieldByName("Dd").asString(), "2024-03-01");
  EXPECT_EQ(ds.fieldByName("Dd").asDateTime(), fis::com::encodeDate(2024, 3, 1));
  ds.edit();
  ds.fieldByName("I").setAsString("");  // an empty text clears a number
  EXPECT_TRUE(ds.fieldByName("I").isNull());
  ds.fieldByName("S").setAsString("abc");
  // The text field accepts "abc"; the failure comes when it is read as a number. The "12" stored
  // earlier converted to 12.
  EXPECT_THROW(ds.fieldByName("S").asFloat(), DatabaseError);
}

TEST(CursorTest, BookmarksLocateAndLookup) {
  ClientDataSet ds;
  loadAccounts(ds);
  ds.setRecNo(2);
  Bookmark b = ds.bookmark();
  ds.first();
  ds.gotoBookmark(b);
  EXPECT_EQ(ds.fieldByName("FID").asInteger(), 2);
  EXPECT_TRUE(ds.bookmarkValid(b));

  struct Case {
    const char* keys;
    // A single value for one key field, or an array with one value for each field named in keys.
    Variant values;
    LocateOptions opt;
    int found;  // FID, 0 = not found
  };
  const Case cases[] = {
      {"FID", Variant(3), {}, 3},
      {"FID", Variant("3"), {}, 3},
      {"fname", Variant("BANK"), {}, 0},
      {"fname", Variant("BANK"), {.caseInsensitive = true}, 2},
      {"FName", Variant("st"), {}, 0},
      {"FName", Variant("st"), {.partialKey = true}, 3},
      {"FID;FName", Variant::arrayOf({Variant(1), Variant("cash")}), {}, 1},
      {"FID;FName", Variant::arrayOf({Variant(1), Variant("bank")}), {}, 0},
      {"FAmount", Variant::null(), {}, 2},
      {"FID", Variant("not a number"), {}, 0},
  };
  for (const auto& c : cases) {
    // Every search starts from record 1, so a failed one can be checked for not having moved.
    ds.first();
    bool ok = ds.locate(c.keys, c.values, c.opt);
    EXPECT_EQ(ok, c.found != 0) << c.keys << " " << c.values.debugString();
    if (ok) EXPECT_EQ(ds.fieldByName("FID").asInteger(), c.found) << c.keys;
    else EXPECT_EQ(ds.recNo(), 1) << "a failed Locate does not move";
  }
  // Two key fields with one value is an error and throws, unlike the value "not a number" above,
  // which is merely not found.
  EXPECT_THROW(ds.locate("FID;FName", Variant(1)), DatabaseError);
  EXPECT_THROW(ds.locate("FNope", Variant(1)), DatabaseError);

  EXPECT_EQ(ds.lookup("FID", Variant(2), "FName"), Variant("bank"));
  EXPECT_EQ(ds.lookup("FID", Variant(3), "FName;FAmount"), Variant::arrayOf({Variant("stock"), Variant(7.0)}));
  EXPECT_TRUE(ds.lookup("FID", Variant(9), "FName").isNull());
  // The last Locate failed, which left the cursor on record 1, and the lookups read other records
  // without moving it.
  EXPECT_EQ(ds.recNo(), 1);
}

TEST(CursorTest, IndexesOrderTheView) {
  ClientDataSet ds;
  loadAccounts(ds);
  // This row differs from "bank" only in case and ties with stock at 7.0, so the cases can show
  // case order and tie order.
  ds.appendRecord({Variant(4), Variant("Bank"), Variant(7.0)});
  struct Case {
    const char* what;
    std::function<void(ClientDataSet&)> set;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"physical", [](ClientDataSet& d) { d.setIndexFieldNames(""); }, {1, 2, 3, 4}},
      {"by name", [](ClientDataSet& d) { d.setIndexFieldNames("FName"); }, {4, 2, 1, 3}},
      {"Null first, then ties in physical order", [](ClientDataSet& d) { d.setIndexFieldNames("FAmount"); }, {2, 3, 4, 1}},
      {"two fields", [](ClientDataSet& d) { d.setIndexFieldNames("FAmount;FName"); }, {2, 4, 3, 1}},
      {"descending index", [](ClientDataSet& d) { d.setIndexName("byIdDesc"); }, {4, 3, 2, 1}},
      {"case-insensitive", [](ClientDataSet& d) { d.setIndexName("byNameCi"); }, {2, 4, 1, 3}},
      {"one field descending", [](ClientDataSet& d) { d.setIndexName("amountThenIdDesc"); }, {2, 4, 3, 1}},
  };
  // The indexes must exist before the loop, because the cases select them by name.
  ds.addIndex({.name = "byIdDesc", .fields = "FID", .descending = true});
  ds.addIndex({.name = "byNameCi", .fields = "FName", .caseInsensitive = true});
  // Only the field in descFields runs downward. Null comes first (2), then the two amounts of 7.0
  // by falling FID (4, 3), then 10.5 (1).
  ds.addIndex({.name = "amountThenIdDesc", .fields = "FAmount;FID", .descFields = "FID"});
  for (const auto& c : cases) {
    c.set(ds);
    // By name, "Bank" comes before "bank", giving 4, 2. With case ignored the two tie and fall
    // back to physical order, giving 2, 4.
    EXPECT_EQ(ids(ds), c.order) << c.what;
  }
  EXPECT_THROW(ds.setIndexName("nope"), DatabaseError);
  EXPECT_THROW(ds.setIndexFieldNames("FNope"), DatabaseError);
  // Index names are compared without case, so this one is already taken.
  EXPECT_THROW(ds.addIndex({.name = "BYIDDESC", .fields = "FID"}), DatabaseError);
  // A posted edit moves into its place in the order.
  ds.setIndexFieldNames("FID");
  ds.first();
  ds.edit();
  // Record 1 becomes 10, the largest FID. The cursor follows it from the first place to the
  // fourth.
  ds.fieldByName("FID").setAsInteger(10);
  ds.post();
  EXPECT_EQ(ds.fieldByName("FID").asInteger(), 10);
  EXPECT_EQ(ds.recNo(), 4);
}

TEST(CursorTest, FiltersSelectRecords) {
  struct Case {
    const char* filter;
    FilterOptions opt;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"", {}, {1, 2, 3}},
      {"FID = 2", {}, {2}},
      {"FID >= 2 and FName <> 'stock'", {}, {2}},
      {"FID = 1 or FID = 3", {}, {1, 3}},
      {"not (FID = 1)", {}, {2, 3}},
      {"FAmount is null", {}, {2}},
      {"FAmount is not null", {}, {1, 3}},
      {"FAmount > 8", {}, {1}},
      {"not FAmount > 8", {}, {3}},  // Null is neither
      {"FName = 'BANK'", {}, {}},
      {"FName = 'BANK'", {.caseInsensitive = true}, {2}},
      {"FName = 'st*'", {}, {3}},
      {"FName = 'st*'", {.noPartialCompare = true}, {}},
      {"FID in (1, 3)", {}, {1, 3}},
      {"FID not in (1, 3)", {}, {2}},
      {"FID = '2'", {}, {2}},
      {"FAmount * 2 = 21", {}, {1}},
      // Whole-number results beyond 64 bits go on as floating-point numbers instead of wrapping.
      {"FID + 9223372036854775807 > 0", {}, {1, 2, 3}},
      {"FID * 9223372036854775807 > 0", {}, {1, 2, 3}},
      {"0 - FID - 9223372036854775807 < 0", {}, {1, 2, 3}},
      {"FID * 3074457345618258602 = 9223372036854775806", {}, {3}},
      {"upper(FName) = 'CASH'", {}, {1}},
      {"[FName] = 'cash' and \"FID\" = 1", {}, {1}},
      {"FName = 'it''s'", {}, {}},
  };
  ClientDataSet ds;
  loadAccounts(ds);
  for (const auto& c : cases) {
    // Filtering is off while the text and options change, so both are in place when it is switched
    // on again.
    ds.setFiltered(false);
    ds.setFilter(c.filter);
    ds.setFilterOptions(c.opt);
    ds.setFiltered(true);
    // In the large product case only record 3 matches: 3 * 3074457345618258602 is
    // 9223372036854775806, one below the signed 64-bit maximum, so it is still an exact whole
    // number.
    EXPECT_EQ(ids(ds), c.ids) << c.filter;
    // recordCount counts the filtered view, not the stored rows.
    EXPECT_EQ(ds.recordCount(), static_cast<int>(c.ids.size())) << c.filter;
  }
}

TEST(CursorTest, BadFiltersAreRefusedAndKeepTheOldOne) {
  ClientDataSet ds;
  loadAccounts(ds);
  ds.setFilter("FID = 2");
  ds.setFiltered(true);
  const char* bad[] = {"FNope = 1", "FID = ", "FID = 'open", "(FID = 1", "FID = 1 )", "FID == 1",
                       "nofunc(FID) = 1", "FID is 1", "FID in ()", "FID @ 1"};
  for (const char* f : bad) {
    // The text is checked when it is set, here with filtering on. A refusal must leave both the
    // old text and the old selection working.
    EXPECT_THROW(ds.setFilter(f), DatabaseError) << f;
    EXPECT_EQ(ds.filter(), "FID = 2");
    EXPECT_EQ(ids(ds), std::vector<int>{2});
  }
}

TEST(CursorTest, EditsFollowTheFilter) {
  ClientDataSet ds;
  loadAccounts(ds);
  ds.setFilter("FAmount > 5");
  ds.setFiltered(true);
  ds.first();
  ds.edit();
  // Records 1 (10.5) and 3 (7.0) pass the filter at first. With 1 in place of 10.5 the record
  // leaves the view on post but stays in the data.
  ds.fieldByName("FAmount").setAsFloat(1);
  ds.post();  // filtered out now
  EXPECT_EQ(ids(ds), std::vector<int>{3});
  ds.setFiltered(false);
  EXPECT_EQ(ds.recordCount(), 3);
}

TEST(CursorTest, OnFilterRecordSeesTheRecord) {
  ClientDataSet ds;
  loadAccounts(ds);
  // No filter text is set, so the handler alone decides. It keeps the names of four characters,
  // cash and bank, and drops stock.
  ds.events().onFilterRecord = [](ClientDataSet& d) { return d.fieldByName("FName").asString().size() == 4; };
  ds.setFiltered(true);
  EXPECT_EQ(ids(ds), (std::vector<int>{1, 2}));
}

TEST(CursorTest, ClonesShareRecordsAndKeepTheirOwnCursor) {
  ClientDataSet ds;
  loadAccounts(ds);
  ds.setIndexFieldNames("FName");
  ds.last();
  ClientDataSet clone;
  // With these arguments the clone takes over the index as well. By name the last record is stock,
  // FID 3. The plain call below gives physical order.
  clone.cloneCursor(ds, false, true);
  EXPECT_EQ(clone.fieldByName("FID").asInteger(), 3);
  EXPECT_EQ(clone.indexFieldNames(), "FName");
  ClientDataSet plain;
  plain.cloneCursor(ds);
  EXPECT_EQ(ids(plain), (std::vector<int>{1, 2, 3}));

  clone.first();
  // The clone's first record by name is bank, FID 2. Renamed to "zz" it goes last, and the new "a"
  // goes first, so the other cursor reads 4, 1, 3, 2.
  clone.edit();
  clone.fieldByName("FName").setAsString("zz");
  clone.post();
  clone.appendRecord({Variant(4), Variant("a"), Variant()});
  EXPECT_EQ(ds.changeCount(), 2);
  EXPECT_EQ(ids(ds), (std::vector<int>{4, 1, 3, 2}));
  // The log is shared too: merging through one cursor empties it for the clone.
  ds.mergeChangeLog();
  EXPECT_EQ(clone.changeCount(), 0);
  // An edit whose record a clone deleted meanwhile cannot be posted.
  ds.first();
  ds.edit();
  ds.fieldByName("FName").setAsString("lost");
  clone.first();
  // Both cursors must be on the same record for the delete to hit the pending edit. The unposted
  // name "lost" has not changed the clone's order.
  ASSERT_EQ(clone.fieldByName("FID").asInteger(), ds.fieldByName("FID").asInteger());
  clone.deleteRecord();
  EXPECT_THROW(ds.post(), DatabaseError);
  ds.cancel();
  // The change left is the clone's delete. Its record was merged earlier, so deleting it is logged
  // instead of cancelling out an insert.
  EXPECT_EQ(ds.changeCount(), 1);
  // Loading new data detaches a cursor from its clones.
  ds.loadFromPacket(fis::dataset::testing::accountPacket());
  // The clone still has the old records: four less the deleted one. The next count is of the newly
  // loaded rows.
  EXPECT_EQ(clone.recordCount(), 3);
  EXPECT_EQ(ds.recordCount(), 3);
}

TEST(CursorTest, EventsFire) {
  ClientDataSet ds;
  std::vector<std::string> seen;
  // The handlers are set before the load, since loading opens the dataset and fires afterOpen.
  ds.events().afterOpen = [&](ClientDataSet&) { seen.push_back("open"); };
  ds.events().onNewRecord = [&](ClientDataSet& d) {
    seen.push_back("new");
    d.fieldByName("FName").setAsString("default");
  };
  ds.events().beforePost = [&](ClientDataSet& d) {
    // An exception here stops the post and leaves the dataset in Insert state, so the caller can
    // correct the value and post again.
    if (d.fieldByName("FID").asInteger() < 0) throw DatabaseError("negative");
  };
  loadAccounts(ds);
  ds.append();
  ds.fieldByName("FID").setAsInteger(-1);
  EXPECT_THROW(ds.post(), DatabaseError);
  EXPECT_EQ(ds.state(), DataSetState::Insert);
  ds.fieldByName("FID").setAsInteger(5);
  ds.post();
  EXPECT_EQ(ds.fieldByName("FName").asString(), "default");
  // "new" appears once, because the second post completes the same record.
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "new"}));
}

TEST(CursorTest, FieldsStayValidAcrossLoadsAndEditedDefinitions) {
  ClientDataSet ds;
  fis::dataset::testing::loadAccounts(ds);
  // The reference is held through the close, reopen and load below.
  Field& name = ds.fieldByName("FName");
  ds.fieldDefs().push_back({.name = "FExtra", .type = FieldType::Integer});  // no effect while open
  EXPECT_EQ(ds.fieldCount(), 3);
  EXPECT_EQ(ds.findField("FExtra"), nullptr);
  ds.close();
  ds.open();
  ds.loadFromPacket(fis::dataset::testing::accountPacket());
  // The addresses are compared, not just the values: the load must keep the same Field object for
  // a field that is still there.
  EXPECT_EQ(&ds.fieldByName("FName"), &name);
  EXPECT_EQ(name.asString(), "cash");
}
