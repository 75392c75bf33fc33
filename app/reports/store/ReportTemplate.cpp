/*
 * Reads one report template from its database tables into a single ReportTemplate value and looks
 * up parts of it by name. LoadReportTemplate fetches the head row first, because the number stored
 * there is the key for the queries that follow, each of which fills one member through a callback
 * on Rows. The order of the lists comes from the order by clauses alone. After loading, the
 * lookups work in memory and need no database.
 */
#include "ReportTemplate.h"

#include "ClientDataSet.h"
#include "DataClient.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::reports {

using app::QuotedSql;
using dataset::ClientDataSet;

std::string tmpl::DisplayTypeName(int typeId) {
  for (const auto& t : kDisplayTypes)
    if (t.id == typeId) return t.name;
  return {};
}

namespace {

// Rows of a query, visited one by one with text and integer readers of the current row.
class Rows {
 public:
  explicit Rows(const std::string& sql) { ds_.setData(app::GetDataBySQL(sql, -1)); }
  template <class F>
  void each(F f) {
    if (!ds_.active()) return;
    // The callback gets this object and reads the row the cursor stands on, so the values it wants
    // have to be copied out before it returns.
    for (ds_.first(); !ds_.eof(); ds_.next()) f(*this);
  }
  bool empty() { return !ds_.active() || ds_.isEmpty(); }
  std::string s(const char* field) { return text::trim(raw(field)); }
  // Untrimmed, for the preset formulas, whose blanks at either end are kept.
  std::string raw(const char* field) { return ds_.fieldByName(field).asString(); }
  int i(const char* field) {
    const com::Variant v = ds_.fieldByName(field).value();
    // Null becomes 0, so a column with a null FisKey is not a key.
    return v.isEmptyOrNull() ? 0 : v.toInt32();
  }

 private:
  ClientDataSet ds_;
};

}  // namespace

std::optional<ReportTemplate> LoadReportTemplate(const std::string& number) {
  const std::string q = QuotedSql(number);
  Rows head("select * from zq_TableManage where Fnumber=" + q);
  if (head.empty()) return std::nullopt;
  ReportTemplate t;
  head.each([&](Rows& r) {
    // The first row with a non-blank number wins; later rows leave t as it is.
    if (!t.number.empty()) return;
    t.id = r.i("Fid");
    t.number = r.s("Fnumber");
    t.name = r.s("Fname");
    t.groupCount = r.i("FgroupCount");
    t.system = r.i("Fsystem");
    t.typeName = r.s("FtypeName");
  });
  // The keys of the other tables are the stored number, whatever case the caller used.
  const std::string k = QuotedSql(t.number);
  // The temporary Rows lives until the end of the whole statement, so its dataset stays open while
  // the callback runs.
  Rows("select * from zq_ColProperty where fnumber=" + k + " order by FcolIndex").each([&](Rows& r) {
    t.columns.push_back({r.i("FcolIndex"), r.s("FcolNumber"), r.s("FcolName"), r.s("FType"), r.s("FtitlePosition"),
                         r.i("fgroup"), r.i("FisKey") == 1});
  });
  Rows("select * from zq_ColCode where Fnumber=" + k + " order by Fgroup, Fxh").each([&](Rows& r) {
    t.columnCodes.push_back({r.i("Fgroup"), r.i("Fxh"), r.s("FcolNumber"), r.s("Fposition")});
  });
  Rows("select * from zq_KeyItemTable where fnumber=" + k + " order by fid").each([&](Rows& r) {
    t.keyItems.push_back({r.i("fid"), r.i("Fgroup"), r.i("frow"), r.s("FcompNumber"), r.s("fname"), r.s("fposition")});
  });
  Rows("select * from zq_DataArea where Fnumber=" + k + " order by Fxh").each([&](Rows& r) {
    t.dataAreas.push_back({r.i("Fxh"), r.i("fgroup"), r.s("fstartPosition"), r.s("fendPosition")});
  });
  Rows("select * from zq_TitleArea where Fnumber=" + k + " order by Fxh").each([&](Rows& r) {
    if (!t.titleArea) t.titleArea = TemplateArea{r.i("Fxh"), 0, r.s("FstartPosition"), r.s("FendPosition")};
  });
  Rows("select * from ZQ_TABLEFORMULARTEMP where fnumber=" + k + " and FcompNumber=" +
       QuotedSql(tmpl::kPresetFormulaCompany) + " order by fxh")
      .each([&](Rows& r) {
        t.presetFormulas.push_back({r.s("FcompNumber"), r.i("fxh"), r.i("fgroup"), r.s("FcolNumber"), r.s("FcolName"),
                                    r.s("fposition"), r.raw("fformular")});
      });
  Rows("select Fnumber, FtypeId, Fname from zq_TableDispTemp where Fnumber=" + k + " order by FtypeId")
      .each([&](Rows& r) { t.displays.push_back({r.i("FtypeId"), r.s("Fname")}); });
  Rows("select * from zq_TableVerify where fnumber=" + k + " order by fType, fxh").each([&](Rows& r) {
    t.checks.push_back({r.i("fType"), r.i("fxh"), r.s("fname"), r.s("Fexpression")});
  });
  return t;
}

// The pointer refers into columns and holds only as long as the template lives and that list is
// unchanged. Only the argument is trimmed, since LoadReportTemplate already trimmed the codes; the
// first match wins, and null means none.
const TemplateColumn* ReportTemplate::columnByCode(const std::string& code) const {
  for (const auto& c : columns)
    if (text::sameText(c.code, text::trim(code))) return &c;
  return nullptr;
}

const TemplateKeyItem* ReportTemplate::keyItemByName(const std::string& name) const {
  for (const auto& i : keyItems)
    if (text::sameText(i.name, text::trim(name))) return &i;
  return nullptr;
}

}  // namespace fis::reports
