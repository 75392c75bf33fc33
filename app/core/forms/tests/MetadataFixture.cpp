/*
 * Stands in for the server's form metadata with tables held in memory. The constructor fixes the
 * columns of each table, add appends rows, and answerSql picks the table name and the id filters
 * out of a statement and lets select build the packet. serve connects this to a fake data object,
 * and FormsTest::SetUp places that object in the session. The handlers keep a pointer to the
 * store, so it must live as long as they can be called.
 */
#include "MetadataFixture.h"

#include <regex>

#include "DmMain.h"
#include "text/Strings.h"

namespace fis::app::testing {

using com::Variant;
using dataset::FieldDef;
using dataset::FieldType;

namespace {

FieldDef i(const char* name) { return {.name = name, .type = FieldType::Integer}; }
FieldDef s(const char* name, int size) { return {.name = name, .type = FieldType::String, .size = size}; }

}  // namespace

// The keys are upper case because table() converts the name it is given. The column order here is
// also the order in the packets, and a table left out here can't be filled or queried.
MetaStore::MetaStore() {
  tables_["S_FORMSET"].fields = {i("FormID"), s("FormName", 80), i("FCtrlType"), i("FRefresh"), i("FLeftCtrl"),
                                 i("FTopCtrl"), i("FBottomCtrl"), i("FQryCtrl"), s("FuncMask", 30)};
  tables_["S_FORMTABLES"].fields = {i("FormID"), i("FInterID"), i("FType"), s("FTabName", 4000), s("FAlias", 20),
                                    s("FDataTable", 255), s("FTabLable", 40), s("FKeyField", 200),
                                    s("FReadOnlyField", 255), s("FSortKeys", 200), s("FGroupStr", 200),
                                    s("FAggregateStr", 255), i("FConditionCtrl"), i("FTreeType"), s("FTreeKey", 200),
                                    s("FTreeDiv", 20), i("FScriptID")};
  tables_["S_FORMFIELDS"].fields = {
      i("FormID"), i("FTabID"), i("FIndexID"), s("FFieldID", 40), s("FFieldName", 50), i("FDataType"),
      i("FVisible"), i("FInputed"), i("FQryFlag"), i("FLinked"), i("FReadOnly"), i("FSecret"), i("FCheckAuth"),
      i("FRefForm"), i("FRefType"), i("FRow"), i("FCol"), i("FLen"), i("FHeight"), s("FSeekGroup", 200),
      s("FRefGroup", 200), s("FSPremiss", 100), s("FDPremiss", 100), s("FilterE", 100), s("FMTitle", 100),
      s("Formulas", 200), i("FCalcType"), s("FFormat", 100), i("FPreDefType"), s("FInitValue", 15),
      s("FAliasName", 50)};
  tables_["S_FORMLINK"].fields = {i("FormID"), i("FCtrlType"), i("FIndexID"), s("FDesc", 100), s("FHotKey", 40),
                                  i("FRefFormID"), i("FRefCtrlType"), s("FSPremiss", 100), s("FDPremiss", 100),
                                  s("FSpField", 100), i("FLinkMode"), s("FilterE", 255), s("FSeekGroup", 200),
                                  s("FRefGroup", 200)};
  tables_["S_FORMSCRIPTS"].fields = {i("FormID"), i("FType"), i("FScriptID"),
                                     {.name = "FScript", .type = FieldType::Memo}};
  tables_["V_S_USERFUNCPRMDEF"].fields = {i("FormID"), i("FUserID"), s("FPrmMask", 40)};
  tables_["S_BASALITEMENTRY"].fields = {i("FItemID"), i("FIndex"), s("FCaption", 100), s("FValue", 100)};
  tables_["S_UNCENTER"].fields = {i("FormID"),   i("FType"),    s("FCodeFlag", 20), i("FCurCode"), i("FStep"),
                                  i("FBegin"),   i("FCodeLen"), i("FCtrlType")};
}

// Uses at(), so an unknown name throws std::out_of_range instead of creating an empty table
// without columns.
MetaTable& MetaStore::table(const std::string& name) { return tables_.at(text::upperAscii(name)); }

// Column names are not checked against the table: select never returns a value stored under an
// unknown name, and it gives null for a column the row lacks.
MetaStore& MetaStore::add(const std::string& name, Values row) {
  table(name).rows.push_back(std::move(row));
  return *this;
}

// The one table has number 1 and the fields point to it through FTabID. Fields are numbered from 0
// in the order given, and form 7 would read from T7.
MetaStore& MetaStore::addSimpleForm(int formId, const std::vector<std::string>& fieldIds) {
  add("S_FormSet", {{"FormID", Variant(formId)}, {"FormName", Variant("form " + std::to_string(formId))},
                    {"FCtrlType", Variant(100)}, {"FTopCtrl", Variant(100)}});
  add("S_FormTables", {{"FormID", Variant(formId)}, {"FInterID", Variant(1)}, {"FType", Variant(100)},
                       {"FTabName", Variant("T" + std::to_string(formId))}});
  int n = 0;
  for (const auto& f : fieldIds)
    add("S_FormFields", {{"FormID", Variant(formId)}, {"FTabID", Variant(1)}, {"FIndexID", Variant(n++)},
                         {"FFieldID", Variant(f)}, {"FFieldName", Variant(f)}});
  return *this;
}

// A negative id switches its filter off. Rows come out in the order they were added, whatever
// sorting the statement asks for.
dataset::DataPacket MetaStore::select(const std::string& name, int formId, int userId) {
  const MetaTable& t = table(name);
  dataset::DataPacket p;
  p.fields = t.fields;
  const bool hasForm = dataset::findFieldIndex(t.fields, "FormID") >= 0;
  for (const Values& r : t.rows) {
    auto val = [&](const char* k) {
      auto it = r.find(k);
      return it == r.end() ? Variant::null() : it->second;
    };
    // A table without a FormID column ignores the form filter and returns its rows for every form.
    if (formId >= 0 && hasForm && val("FormID") != Variant(formId)) continue;
    if (userId >= 0 && val("FUserID") != Variant(userId)) continue;
    dataset::Row row;
    // Values follow the table's field list and not the row's own order, so they line up with
    // p.fields.
    for (const auto& f : t.fields) row.push_back(val(f.name.c_str()));
    p.rows.push_back(std::move(row));
  }
  return p;
}

Variant MetaStore::answerSql(const std::string& sql) {
    std::smatch m;
    // The spacing in these patterns matters: "FormID = 12" has a space on both sides of the sign,
    // "FUserID= 3" only after it. With other spacing the filter goes unnoticed and the rows of all
    // forms or users come back.
    static const std::regex from("from (\\w+)", std::regex::icase);
    static const std::regex form("FormID = (\\d+)", std::regex::icase);
    static const std::regex user("FUserID= (\\d+)", std::regex::icase);
    if (!std::regex_search(sql, m, from)) throw com::OleError(-1, "bad SQL: " + sql);
    // Copied into a string now, because the searches below reuse m.
    const std::string name = m[1];
    int formId = -1, userId = -1;
    if (std::regex_search(sql, m, form)) formId = std::stoi(m[1]);
    if (std::regex_search(sql, m, user)) userId = std::stoi(m[1]);
    return select(name, formId, userId).toVariant();
}

void MetaStore::serve(FakeDataObj& obj) {
  obj.on("GetDataBySQL", [this](com::VariantList& a) { return answerSql(a[1].toString()); });
  obj.on("GetDataList", [this](com::VariantList& a) {
    const std::string sql = a[1].toString();
    std::smatch m;
    // This call writes the condition without a space before the number, as in "FormID =12". Here a
    // missing match is an error, not an unfiltered answer.
    static const std::regex form("FormID =(\\d+)");
    if (!std::regex_search(sql, m, form)) throw com::OleError(-1, "bad SQL: " + sql);
    const dataset::DataPacket p = select("S_UNCENTER", std::stoi(m[1]));
    std::vector<Variant> rows;
    for (const auto& r : p.rows) {
      // Looked up by name because the order sent differs from the table's: FormID is dropped and
      // FType moves from second place to last.
      auto v = [&](const char* k) { return r[static_cast<size_t>(p.fieldIndex(k))]; };
      rows.push_back(Variant::counted(
          {v("FCodeFlag"), v("FCurCode"), v("FStep"), v("FBegin"), v("FCodeLen"), v("FCtrlType"), v("FType")}));
    }
    // A form without counters gets an empty Variant, not an array of length zero.
    return rows.empty() ? Variant() : Variant::counted(std::move(rows));
  });
}

// The values are in the same order as in the rows serve builds for GetDataList, so the two must be
// changed together.
Variant counterRow(const std::string& flag, int cur, int step, int begin, int len, int ctrl, int type) {
  return Variant::arrayOf({Variant(flag), Variant(cur), Variant(step), Variant(begin), Variant(len), Variant(ctrl),
                           Variant(type)});
}

void FormsTest::SetUp() {
  ensureQtApp();
  SessionTest::SetUp();
  // A new data object for each test keeps handlers a test has added from reaching the next. The
  // base set-up runs first, so the session and user values set below are not overwritten by it.
  data = std::make_shared<FakeDataObj>();
  meta.serve(*data);
  session().DataObj = data;
  UserInfo.UserID = 1;
  UserInfo.UserCode = "ADMIN";
  UserInfo.DBToken = "token";
}

void FormsTest::TearDown() { SessionTest::TearDown(); }

}  // namespace fis::app::testing
