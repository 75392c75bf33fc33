// The form-metadata cache and the descriptors over a data-access object that answers from an
// in-memory metadata store.
#include <gtest/gtest.h>

#include "DmMain.h"
#include "MessageService.h"
#include "MetadataFixture.h"
#include "SilentAbort.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::FormsTest;

// The cache under test belongs to `dm`, a member, and gtest builds a new fixture object per test,
// so each test starts with empty datasets and no form loaded.
class MetadataTest : public FormsTest {
 protected:
  // Picks the SQL text, the second argument, out of the recorded GetDataBySQL calls in the order
  // they were made, so a test can check both the wording and the sequence of the queries.
  std::vector<std::string> sqlSent() const {
    std::vector<std::string> out;
    for (const auto& c : data->calls)
      if (c.method == "GetDataBySQL") out.push_back(c.args[1].toString());
    return out;
  }
  // With its filter on, a dataset counts just the rows of the current form. The filter is lifted
  // for the count and then put back as it was, so a test can go on reading the dataset as LoadForm
  // left it.
  int unfilteredCount(dataset::ClientDataSet& ds) {
    const bool was = ds.filtered();
    ds.setFiltered(false);
    const int n = ds.recordCount();
    ds.setFiltered(was);
    return n;
  }
  // Built after the FormsTest constructor has run ensureQtApp(), because its picture lists need
  // the application object.
  TDmMain dm;
};

TEST_F(MetadataTest, EachFormIsQueriedOnceAndEveryDatasetFollowsTheFormAskedFor) {
  meta.addSimpleForm(10, {"FNumber", "FName"}).addSimpleForm(20, {"FBillNo"});
  meta.add("S_FormLink", {{"FormID", Variant(20)}, {"FCtrlType", Variant(110)}, {"FIndexID", Variant(1)}});
  // Two users have rights on form 20, but the load is for user 1. The single row expected for
  // CS_FuncPrm below shows that the row of user 2 is never cached.
  meta.add("V_S_UserFuncPrmDef", {{"FormID", Variant(20)}, {"FUserID", Variant(1)}, {"FPrmMask", Variant("1")}});
  meta.add("V_S_UserFuncPrmDef", {{"FormID", Variant(20)}, {"FUserID", Variant(2)}, {"FPrmMask", Variant("1")}});
  dm.LoadForm(10, 1);
  // The whole list is compared, so the order of the six queries and their exact text, down to the
  // spacing in "FUserID= 1", are part of what is checked.
  EXPECT_EQ(sqlSent(), (std::vector<std::string>{
                           "select * from S_FormSet where FormID = 10",
                           "select * from S_FormTables where FormID = 10 Order by FormID,FType",
                           "select * from S_FormFields where FormID = 10 Order by FormID,FTabID,FIndexID",
                           "select * from S_FormLink where FormID = 10",
                           "select * from S_FormScripts where FormID = 10 Order by FormID,FType",
                           "select * from V_S_UserFuncPrmDef where FormID = 10 and FUserID= 1",
                       }));
  dm.LoadForm(10, 1);
  EXPECT_EQ(sqlSent().size(), 6u) << "a form in the cache is not queried again";
  dm.LoadForm(20, 1);
  EXPECT_EQ(sqlSent().size(), 12u);
  // `form20` is the count seen through the filter and `all` the count over both forms.
  // CS_FormFields, for example, holds 2 columns of form 10 and 1 of form 20: 1 is visible and 3
  // are cached. The link row belongs to form 20 alone, so both of its counts are 1.
  struct Count {
    dataset::ClientDataSet* ds;
    int form20, all;
  } counts[] = {{&dm.CS_FormSet, 1, 2}, {&dm.CS_FormTables, 1, 2}, {&dm.CS_FormFields, 1, 3},
                {&dm.CS_FuncLink, 1, 1}, {&dm.CS_Scripts, 0, 0},   {&dm.CS_FuncPrm, 1, 1}};
  for (auto& c : counts) {
    // Even CS_Scripts, which got no rows, must carry the new filter; otherwise a dataset could go
    // on showing the form loaded before.
    EXPECT_EQ(c.ds->filter(), "FormID = 20");
    EXPECT_EQ(c.ds->recordCount(), c.form20);
    EXPECT_EQ(unfilteredCount(*c.ds), c.all);
  }
  // Back to the first form: no query, every dataset refiltered to it.
  dm.LoadForm(10, 1);
  EXPECT_EQ(sqlSent().size(), 12u);
  EXPECT_EQ(dm.CS_FormFields.recordCount(), 2);
  // The current record has to follow the filter too, since callers read fields from it directly.
  EXPECT_EQ(dm.CS_FormSet.fieldByName("FormID").asInteger(), 10);
}

// Checks that a load is all or nothing: a form is either cached with the answers of its six
// queries or not at all.
TEST_F(MetadataTest, AFailingQueryLeavesTheCacheAsItWasAndTheNextLoadQueriesAgain) {
  meta.addSimpleForm(10, {"FNumber"}).addSimpleForm(30, {"FA", "FB"});
  dm.LoadForm(10, 1);
  // The fourth of the six queries of form 30 fails once.
  int call = 0;
  // Replaces the handler set by the fixture and passes the other calls on to the store. `call`
  // goes on counting across both loads of form 30.
  data->on("GetDataBySQL", [&](com::VariantList& a) {
    if (++call == 4) throw com::OleError(-2147467259, "deadlock");
    return meta.answerSql(a[1].toString());
  });
  // The error is shown first and then turned into SilentAbort, so callers unwind without a second
  // message.
  EXPECT_THROW(dm.LoadForm(30, 1), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"deadlock"});
  // Three queries of form 30 had already succeeded when the fourth failed. The counts of 1 are the
  // rows of form 10 alone, so nothing of those three answers may stay behind; a partly cached form
  // would be taken for a loaded one.
  EXPECT_EQ(unfilteredCount(dm.CS_FormSet), 1);
  EXPECT_EQ(unfilteredCount(dm.CS_FormTables), 1);
  EXPECT_EQ(unfilteredCount(dm.CS_FormFields), 1);
  // Asked again, the form is queried again, and then it is complete and builds.
  dm.LoadForm(30, 1);
  // Four calls in the failed load and six in the second one: the three good answers are fetched
  // again, not reused.
  EXPECT_EQ(call, 4 + 6);
  EXPECT_EQ(unfilteredCount(dm.CS_FormTables), 2);
  // One column of form 10 and two of form 30. A count of 5 would mean that the failed load had
  // left its columns in the cache.
  EXPECT_EQ(unfilteredCount(dm.CS_FormFields), 3);
  TFormSet fs;
  dm.BuildFormSet(30, fs);
  ASSERT_EQ(fs.TopCount(), 1);
  EXPECT_EQ(fs.TopTables[0].FieldCount(), 2);
}

TEST_F(MetadataTest, TablesGoToTheirRegionAndOtherTypesAreIgnored) {
  meta.add("S_FormSet", {{"FormID", Variant(40)}, {"FormName", Variant("regions")}});
  // The types sit on and around the limits of the regions. Tables 3 (type 50) and 4 (type 400)
  // fall outside them and must turn up in none of the lists checked below.
  struct T {
    int interId, type;
  } tables[] = {{1, 150}, {2, 250}, {3, 50}, {4, 400}, {5, 0}, {6, 399}, {7, 100}, {8, 299}};
  for (const auto& t : tables) {
    meta.add("S_FormTables", {{"FormID", Variant(40)}, {"FInterID", Variant(t.interId)}, {"FType", Variant(t.type)},
                              {"FTabName", Variant("T" + std::to_string(t.interId))}});
    // Each table gets one column, because a placed table without columns makes BuildFormSet refuse
    // the form.
    meta.add("S_FormFields", {{"FormID", Variant(40)}, {"FTabID", Variant(t.interId)}, {"FIndexID", Variant(0)},
                              {"FFieldID", Variant("F")}});
  }
  dm.LoadForm(40, 1);
  TFormSet fs;
  dm.BuildFormSet(40, fs);
  auto ids = [](const std::vector<TFormTable>& list) {
    std::vector<int> out;
    for (const auto& t : list) out.push_back(t.FInterID);
    return out;
  };
  // Table 1 has type 150 and table 7 type 100, yet 1 comes first: the build does not sort the
  // tables of a region by type.
  EXPECT_EQ(ids(fs.TopTables), (std::vector<int>{1, 7}));
  EXPECT_EQ(ids(fs.BottomTables), (std::vector<int>{2, 8}));
  EXPECT_EQ(ids(fs.LeftTables), (std::vector<int>{6}));
  // Region 0 is a single descriptor and not a list, so its table is checked directly.
  EXPECT_EQ(fs.MainTable.FInterID, 5);
  EXPECT_EQ(fs.MainTable.FieldCount(), 1);
  // Type 0 is the main table by itself; 100 to 199, 200 to 299 and 300 to 399 are regions 1, 2 and
  // 3. The rest gives -1, which is why 50 is not region 0 although 50 / 100 is 0.
  const struct {
    int type, region;
  } regions[] = {{0, 0}, {100, 1}, {199, 1}, {200, 2}, {299, 2}, {300, 3}, {399, 3}, {50, -1}, {400, -1}, {-100, -1}};
  for (const auto& r : regions) EXPECT_EQ(RegionOfTableType(r.type), r.region) << r.type;
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(MetadataTest, DescriptorsCutTextsTrimNamesAndFallBack) {
  std::string longName;
  // Each character takes three bytes in UTF-8, so 100 of them make 300 bytes. A limit applied to
  // bytes would give another length and could split a character.
  for (int k = 0; k < 100; ++k) longName += "税";
  meta.add("S_FormSet", {{"FormID", Variant(50)}, {"FormName", Variant(longName)}, {"FCtrlType", Variant(300)},
                         {"FTopCtrl", Variant(100)}, {"FBottomCtrl", Variant(402)}, {"FQryCtrl", Variant(3)},
                         {"FuncMask", Variant(std::string(40, '1'))}});
  // The save table is three blanks, not an empty string, so it has to be trimmed before the test
  // for emptiness. The label has 45 characters against a limit of 40.
  meta.add("S_FormTables", {{"FormID", Variant(50)}, {"FInterID", Variant(1)}, {"FType", Variant(100)},
                            {"FTabName", Variant("zq_Company")}, {"FDataTable", Variant("   ")},
                            {"FTabLable", Variant(std::string(45, 'L'))}});
  // The row source is a subselect, which cannot be written to, so this table names its save table
  // itself and that name must win over the fallback.
  meta.add("S_FormTables", {{"FormID", Variant(50)}, {"FInterID", Variant(2)}, {"FType", Variant(200)},
                            {"FTabName", Variant("(select 1 from x) t")}, {"FDataTable", Variant("x")}});
  // The blanks around the name must go before it serves as the alias, which is empty here: both
  // end up as "FName". The initial value is cut after 15 characters, to "$UE-but-longer-".
  meta.add("S_FormFields", {{"FormID", Variant(50)}, {"FTabID", Variant(1)}, {"FIndexID", Variant(0)},
                            {"FFieldID", Variant(" FName ")}, {"FFieldName", Variant("名称")},
                            {"FInitValue", Variant("$UE-but-longer-than-15")}, {"FAliasName", Variant("")}});
  // The numbering kind in FPreDefType is what sets HasDocNumber for this table and, through it,
  // for the form. Table 2 has no such column and stays false.
  meta.add("S_FormFields", {{"FormID", Variant(50)}, {"FTabID", Variant(1)}, {"FIndexID", Variant(1)},
                            {"FFieldID", Variant("FBillNo")}, {"FPreDefType", Variant(101)},
                            {"FAliasName", Variant("单号")}});
  meta.add("S_FormFields", {{"FormID", Variant(50)}, {"FTabID", Variant(2)}, {"FIndexID", Variant(0)},
                            {"FFieldID", Variant("FAmount")}});
  dm.LoadForm(50, 1);
  TFormSet fs;
  // Set before the build, because BuildFormSet must leave this member alone while it fills the
  // others from the row; FCtrlType goes to FormKind.
  fs.SubKind = 110;
  dm.BuildFormSet(50, fs);
  EXPECT_EQ(fs.FormName.size(), 80u * 3) << "80 characters of three bytes each";
  EXPECT_EQ(fs.FuncMask, std::string(30, '1'));
  EXPECT_EQ(fs.FormKind, 300);
  EXPECT_EQ(fs.SubKind, 110) << "kept for the form";
  EXPECT_EQ(fs.FBottomCtrl, 402);
  EXPECT_EQ(fs.FQryCtrl, 3);
  ASSERT_EQ(fs.TopCount(), 1);
  ASSERT_EQ(fs.BottomCount(), 1);
  TFormTable& top = fs.TopTables[0];
  EXPECT_EQ(top.FDataTable, "zq_Company") << "a blank save table falls back to the row source";
  EXPECT_EQ(fs.BottomTables[0].FDataTable, "x");
  EXPECT_EQ(top.FTabLable, std::string(40, 'L'));
  ASSERT_EQ(top.FieldCount(), 2);
  EXPECT_EQ(top.Fields[0].FFieldID, "FName");
  EXPECT_EQ(top.Fields[0].FAliasName, "FName");
  EXPECT_EQ(top.Fields[0].FInitValue, "$UE-but-longer-");
  EXPECT_EQ(top.Fields[1].FAliasName, "单号");
  EXPECT_TRUE(top.HasDocNumber);
  EXPECT_FALSE(fs.BottomTables[0].HasDocNumber);
  EXPECT_TRUE(fs.HasDocNumber);

  TFormField* f = nullptr;
  // The lookup is case-sensitive and takes the id as given: " FName " finds nothing, although
  // blanks in the stored name are ignored further down.
  const struct {
    const char* id;
    bool found;
  } finds[] = {{"FName", true}, {"FNAME", false}, {" FName ", false}, {"FBillNo", true}, {"", false}};
  for (const auto& c : finds) {
    EXPECT_EQ(FindFormField(top, c.id, f), c.found) << c.id;
    // `f` still points at the previous hit when a miss follows, so FindFormField has to reset it
    // to null and not just return false.
    EXPECT_EQ(f != nullptr, c.found) << c.id;
  }
  // A descriptor set by hand with blanks around the name is found by its trimmed name.
  top.Fields[0].FFieldID = "  FName ";
  ASSERT_TRUE(FindFormField(top, "FName", f));
  // The result points into the table's own Fields and is no copy, so changes made through it reach
  // the descriptor, and resizing the vector invalidates it.
  EXPECT_EQ(f, &top.Fields[0]);
}

TEST_F(MetadataTest, ColumnsWithoutAnAliasColumnTakeTheirFieldName) {
  // An account set whose S_FormFields has no FAliasName column.
  auto& fields = meta.table("S_FormFields").fields;
  // The column is removed before the form is loaded, so the cached rows come without it. This
  // differs from an empty alias: the build has to cope with a field that does not exist.
  fields.erase(fields.begin() + dataset::findFieldIndex(fields, "FAliasName"));
  meta.addSimpleForm(60, {"FCode", " FName"});
  dm.LoadForm(60, 1);
  TFormSet fs;
  dm.BuildFormSet(60, fs);
  ASSERT_EQ(fs.TopTables.at(0).FieldCount(), 2);
  EXPECT_EQ(fs.TopTables[0].Fields[0].FAliasName, "FCode");
  EXPECT_EQ(fs.TopTables[0].Fields[1].FAliasName, "FName");
}

// LoadForm accepts incomplete forms without complaint; it is BuildFormSet that checks them, warns
// once and ends the operation.
TEST_F(MetadataTest, MissingMetadataWarnsAndEndsTheOperation) {
  meta.add("S_FormSet", {{"FormID", Variant(71)}});  // no tables
  meta.add("S_FormSet", {{"FormID", Variant(72)}});  // a table without columns beside one with
  meta.add("S_FormTables", {{"FormID", Variant(72)}, {"FInterID", Variant(1)}, {"FType", Variant(100)}});
  // Table 2 gets no columns while table 1 does, so one incomplete table is enough to refuse the
  // whole form.
  meta.add("S_FormTables", {{"FormID", Variant(72)}, {"FInterID", Variant(2)}, {"FType", Variant(200)}});
  meta.add("S_FormFields", {{"FormID", Variant(72)}, {"FTabID", Variant(1)}, {"FIndexID", Variant(0)},
                            {"FFieldID", Variant("F")}});
  meta.add("S_FormTables", {{"FormID", Variant(73)}, {"FInterID", Variant(1)}, {"FType", Variant(100)}});  // no form row
  meta.add("S_FormFields", {{"FormID", Variant(73)}, {"FTabID", Variant(1)}, {"FIndexID", Variant(0)},
                            {"FFieldID", Variant("F")}});
  meta.add("S_FormSet", {{"FormID", Variant(74)}});  // a main table without columns
  meta.add("S_FormTables", {{"FormID", Variant(74)}, {"FInterID", Variant(9)}, {"FType", Variant(0)}});
  for (int form : {71, 72, 73, 74}) {
    // Cleared for each form, so that the count of exactly one warning below holds for this form
    // alone.
    messages->shown.clear();
    dm.LoadForm(form, 1);
    TFormSet fs;
    fs.FormName = "before";
    EXPECT_THROW(dm.BuildFormSet(form, fs), SilentAbort) << form;
    ASSERT_EQ(messages->shown.size(), 1u) << form;
    EXPECT_EQ(messages->shown[0].text, "本功能尚未设置完毕！");
    EXPECT_EQ(messages->shown[0].icon, com::MsgIcon::Warning);
    EXPECT_EQ(fs.FormName, "before") << "the descriptors are left as they were";
  }
  // A form that is not in the cache at all.
  messages->shown.clear();
  // A second TDmMain has a cache of its own, so nothing loaded into `dm` above can help it.
  TDmMain fresh;
  TFormSet fs;
  EXPECT_THROW(fresh.BuildFormSet(10, fs), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"本功能尚未设置完毕！"});
}

// The masks are joined position by position, and shorter ones count as zeros at the end: "10",
// "0011" and "0001" give "1011".
TEST_F(MetadataTest, UserRightsAreTheUnionOfTheUsersRows) {
  meta.addSimpleForm(80, {"F"}).addSimpleForm(81, {"F"}).addSimpleForm(82, {"F"});
  const struct {
    int form;
    std::vector<std::string> rows;
    std::string mask;
  } cases[] = {
      {80, {"1000", "0100"}, "1100"},
      {81, {"10", "0011", "0001"}, "1011"},
      {82, {}, ""},
  };
  for (const auto& c : cases)
    for (const auto& r : c.rows)
      meta.add("V_S_UserFuncPrmDef", {{"FormID", Variant(c.form)}, {"FUserID", Variant(1)}, {"FPrmMask", Variant(r)}});
  // Another user's row is not the user's.
  meta.add("V_S_UserFuncPrmDef", {{"FormID", Variant(82)}, {"FUserID", Variant(9)}, {"FPrmMask", Variant("1111")}});
  std::string mask = "stale";
  // GetUserRights reads the cache and does not load the form itself. It must also empty the
  // caller's string, or "stale" would pass for rights.
  dm.GetUserRights(80, mask);
  EXPECT_EQ(mask, "") << "nothing loaded yet";
  // All three forms are loaded before the first mask is read, so the datasets are then filtered to
  // form 82. The masks of 80 and 81 must be found all the same.
  for (const auto& c : cases) dm.LoadForm(c.form, 1);
  for (const auto& c : cases) {
    dm.GetUserRights(c.form, mask);
    EXPECT_EQ(mask, c.mask) << c.form;
  }
}

TEST_F(MetadataTest, ValueListsLoadOnceGiveCaptionsForEmptyValuesAndRetryAfterAFailure) {
  meta.add("S_BasalItemEntry", {{"FItemID", Variant(2)}, {"FIndex", Variant(1)}, {"FCaption", Variant("增值税")},
                                {"FValue", Variant("VAT")}});
  // An empty value and, in the entry of list 1, a missing one both fall back to the caption, so
  // each drop-down entry has a value to store.
  meta.add("S_BasalItemEntry", {{"FItemID", Variant(2)}, {"FIndex", Variant(2)}, {"FCaption", Variant("印花税")},
                                {"FValue", Variant("")}});
  meta.add("S_BasalItemEntry", {{"FItemID", Variant(1)}, {"FIndex", Variant(1)}, {"FCaption", Variant("大型企业")}});
  std::vector<std::string> caps{"old"}, vals{"old"};
  // The first request fails: silently, and the drop-downs stay as they were.
  data->failNext(-1, "table locked", "GetDataBySQL");
  dm.FillValueList(2, caps, vals);
  EXPECT_EQ(caps, std::vector<std::string>{"old"});
  // The flag stays false after a failure, which is what makes the next call read the lists again.
  EXPECT_FALSE(dm.ValueListsLoaded);
  // The next one reads them.
  const struct {
    int item;
    std::vector<std::string> caps, vals;
  } cases[] = {
      {2, {"增值税", "印花税"}, {"VAT", "印花税"}},
      {1, {"大型企业"}, {"大型企业"}},
      {99, {"kept"}, {"kept"}},  // an unknown list leaves both untouched
  };
  for (const auto& c : cases) {
    caps = {"kept"};
    vals = {"kept"};
    dm.FillValueList(c.item, caps, vals);
    EXPECT_EQ(caps, c.caps) << c.item;
    EXPECT_EQ(vals, c.vals) << c.item;
  }
  // Lists 2, 1 and 99 are served by the one successful read, so the query fetches the lists
  // together and an unknown list causes no further request.
  EXPECT_EQ(data->count("GetDataBySQL"), 2) << "one failed and one successful read";
  EXPECT_EQ(data->calls.back().args[1].toString(), kValueListSql);
}

TEST_F(MetadataTest, TablesByRegionAndByOneNumbering) {
  TFormSet fs;
  fs.MainTable.FInterID = 1;
  // Builds a table with or without columns and a dataset. The dataset is created first and then
  // closed, so a closed one still has its field definitions.
  auto make = [](int id, bool columns, bool dataset, bool open) {
    TFormTable t;
    t.FInterID = id;
    if (columns) t.Fields.resize(1);
    if (dataset) {
      t.DataSet = std::make_shared<dataset::ClientDataSet>();
      t.DataSet->fieldDefs() = {{.name = "F", .type = dataset::FieldType::Integer}};
      t.DataSet->createDataSet();
      if (!open) t.DataSet->close();
    }
    return t;
  };
  fs.TopTables = {make(10, true, true, true), make(11, true, true, false)};
  fs.BottomTables = {make(20, true, true, true)};
  fs.LeftTables = {make(30, true, true, true), make(31, false, true, true), make(32, true, false, false)};
  // Region 0 has one table, so index 5 gives it as well, but a negative index is refused in each
  // region tried. Table 32 is returned although it has no dataset: this lookup does not ask
  // whether a table is usable.
  const struct {
    int region, index;
    int id;  // 0: false
  } regions[] = {{0, 0, 1}, {0, 5, 1}, {0, -1, 0}, {1, 0, 10}, {1, 1, 11}, {2, 0, 20}, {3, 2, 32},
                 {1, -1, 0}, {4, 0, 0},  {-1, 0, 0}, {2, 1, 0}};
  for (const auto& c : regions) {
    TFormTable* t = nullptr;
    EXPECT_EQ(GetFormTable(fs, c.region, c.index, t), c.id != 0) << c.region << "/" << c.index;
    EXPECT_EQ(t ? t->FInterID : 0, c.id) << c.region << "/" << c.index;
  }
  // Positions run through the top, bottom and left tables without the main table. An unusable
  // table keeps its position: table 11 is closed, so position 1 fails, but table 20 remains at 2.
  const struct {
    int flat;
    int id;  // 0: false
  } flat[] = {{0, 10}, {1, 0 /* closed */}, {2, 20}, {3, 30}, {4, 0 /* no columns */}, {5, 0 /* no dataset */},
              {6, 0},  {-1, 0}};
  for (const auto& c : flat) {
    TFormTable* t = nullptr;
    EXPECT_EQ(TableByIndex(fs, c.flat, t), c.id != 0) << c.flat;
    EXPECT_EQ(t ? t->FInterID : 0, c.id) << c.flat;
  }
}

TEST_F(MetadataTest, TextsAreCutByCharacters) {
  // "a税b" cut to 2 characters keeps 4 bytes. In the last but one case a three-byte character lacks
  // its final byte; its bytes then count singly, so the cut must not read past the end of the
  // string.
  const struct {
    std::string in;
    size_t chars;
    std::string out;
  } cases[] = {{"abc", 2, "ab"}, {"税负率", 2, "税负"}, {"a税b", 2, "a税"}, {"ab", 5, "ab"},
               {"", 3, ""},      {"\xE7\xA8", 1, "\xE7"}, {"x", 0, ""}};
  for (const auto& c : cases) EXPECT_EQ(CutText(c.in, c.chars), c.out) << c.in;
}

TEST_F(MetadataTest, SeekAndRefGroupsPairTheirColumnsInOrder) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // A comma in the seek group decides the separator for both groups; without one it is the
  // semicolon. Pairing stops at the shorter group, names are trimmed, and two empty groups still
  // give one pair of empty names.
  const struct {
    const char* seek;
    const char* ref;
    Pairs pairs;
  } cases[] = {{"FCode", "FID", {{"FCode", "FID"}}},
               {"FCode, FName", "FID,FText", {{"FCode", "FID"}, {"FName", "FText"}}},
               {"FCode;FName", " FID ; FText", {{"FCode", "FID"}, {"FName", "FText"}}},
               {"FA,FB,FC", "FX;FY", {{"FA", "FX;FY"}}},  // "," in the seek group separates both
               {"FA;FB", "FX", {{"FA", "FX"}}},
               {"", "", {{"", ""}}}};
  for (const auto& c : cases) {
    TFormField f;
    f.FSeekGroup = c.seek;
    f.FRefGroup = c.ref;
    EXPECT_EQ(SeekRefPairs(f), c.pairs) << c.seek << " | " << c.ref;
  }
}

TEST_F(MetadataTest, PictureListsHoldTheProgramsPictures) {
  EXPECT_EQ(dm.ToolbarEnable.Count(), toolbar::kCount);
  EXPECT_EQ(dm.ToolbarDisable.Count(), toolbar::kCount);
  EXPECT_EQ(dm.ImageChart.Count(), chartbar::kCount);
  for (int k = 0; k < toolbar::kCount; ++k) {
    EXPECT_EQ(dm.ToolbarEnable.Image(k).size(), QSize(16, 16)) << k;
    // The disabled picture must differ from the enabled one, or a disabled button could not be
    // told apart.
    EXPECT_NE(dm.ToolbarEnable.Image(k).toImage(), dm.ToolbarDisable.Image(k).toImage()) << k;
  }
  for (int k = 0; k < chartbar::kCount; ++k) EXPECT_EQ(dm.ImageChart.Image(k).size(), QSize(24, 24)) << k;
  // Starts as a real 3 x 3 picture, so the null check below proves that GetToolbarBitmap clears
  // its argument when there is no picture to give.
  QPixmap bitmap(3, 3);
  GetToolbarBitmap(toolbar::kLanguage, bitmap);
  EXPECT_TRUE(bitmap.isNull()) << "no DmMain";
  DmMain = &dm;
  GetToolbarBitmap(toolbar::kLanguage, bitmap);
  EXPECT_EQ(bitmap.toImage(), dm.ToolbarEnable.Image(34).toImage());
  // kCount is one past the last valid index; it must give an empty picture and not read beyond the
  // list.
  GetToolbarBitmap(toolbar::kCount, bitmap);
  EXPECT_TRUE(bitmap.isNull());
  EXPECT_FALSE(ToolbarIcon(toolbar::kLanguage).isNull());
  EXPECT_TRUE(ToolbarIcon(toolbar::kCount).isNull());
  // The global pointer must not outlive `dm`, which is destroyed with this test; later tests would
  // otherwise reach a dead object through it.
  DmMain = nullptr;
  EXPECT_TRUE(ToolbarIcon(toolbar::kLanguage).isNull());
}

}  // namespace
}  // namespace fis::app
