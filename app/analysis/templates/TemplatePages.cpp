/*
 * Describes the editor's pages as one static table and derives the SQL and the page rules from it.
 * TemplatePageAt is the checked way in for a single page, while the delete and export builders
 * walk the whole table. The small predicates work on fixed page numbers rather than on the table,
 * so renumbering or inserting a page means changing them together with it.
 */
#include "TemplatePages.h"

#include <stdexcept>

#include "TempInOut.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
const std::vector<const char*> kYesNo{"是", "否"};
// Shared by the pages with a value source column, so that they offer the same choices.
const std::vector<const char*> kGetTypes{"公式取数", "脚本取数", "固定数据"};
}  // namespace

const std::vector<TemplatePage>& TemplatePages() {
  using R = PageRows;
  // Built once, on the first call, and shared by reference afterwards. An entry's position must
  // equal its leading index, because TemplatePageAt looks up by position while ExportTables
  // returns the stored index. Each column gives field name, caption and choices, with empty braces
  // where there is no fixed list. The closing string is the bad-reference message; leaving it
  // empty turns that check off for the page.
  static const std::vector<TemplatePage> pages{
      {0, "主结构", "vx_MainStruct", R::Many,
       {{"Finterid", "主序号", {}},
        {"Fanatype", "分析类型", {"指标", "表格", "图形", "知识点", "评测"}},
        {"Fcontent", "书写内容", {}},
        {"FparagraphName", "Word段落名称", {}}},
       ""},
      {1, "指标数据", "vx_IndexData", R::Many,
       {{"Finterid", "主序号", {}},
        {"Fxh", "顺序号", {}},
        {"FindexName", "指标名称", {}},
        {"FisFact", "是否描述事实", kYesNo},
        {"FisCompare", "是否比较", kYesNo},
        {"FisJudge", "是否判断", kYesNo},
        {"FpowerRate", "权重", {}}},
       "指标数据的主序号有误！"},
      {2, "表格数据", "vx_tableData", R::Many,
       {{"FinterId", "主序号", {}},
        {"Fxh", "顺序号", {}},
        {"Frow", "行位置", {}},
        {"Fcol", "列位置", {}},
        {"Fname", "数据含义", {}},
        {"FGetType", "取数方式", kGetTypes},
        {"FFix", "固定数据", {}},
        {"FFormular", "取数公式", {}},
        {"FScripter", "脚本取数", {}},
        {"FResult", "计算结果", {}}},
       "表格数据的主序号有误！"},
      {3, "图形数据", "vx_chartData", R::Many,
       {{"FinterId", "主序号", {}},
        {"Fxh", "顺序号", {}},
        {"FChartType", "图形类型", {"柱图", "折线图", "饼图", "柱图+折线"}},
        {"Flabel", "标签", {}},
        {"FlabelVisible", "标签显示属性", {"0", "1", "2", "3", "4"}},
        {"FseriesNo", "图轴号", {}},
        {"Fcxh", "次序号", {}},
        {"FxSeriesType", "x轴类型", {"Bar", "Line", "Pie", "BarAndLine", "NBar"}},
        {"FxSeriesContent", "x轴内容", {}},
        {"Fmark", "Fmark", {"0", "1"}},
        {"FMarkType", "FMarkType", {"smsValue", "smsPercent", "smsLabel"}},
        {"FGetType", "取数方式", kGetTypes},
        {"FFix", "固定取数", {}},
        {"FFormular", "公式取数", {}},
        {"FScripter", "脚本取数", {}}},
       "图形数据的主序号有误！"},
      {4, "现实描述", "vx_factBeWrite", R::Many,
       {{"FinterId", "主序号", {}},
        {"Fxh", "顺序号", {}},
        {"Fname", "内容", {}},
        {"FFormular", "取数公式", {}},
        {"Fword", "文字描述", {}}},
       "现实数据的主序号有误！"},
      {5, "比较判断", "vx_compareJudge", R::Many,
       {{"Finterid", "主序号", {}},
        {"Fxh", "顺序号", {}},
        {"FIndexName", "指标名称", {}},
        {"FgetType", "取数方式", kGetTypes},
        {"FFix", "固定数据", {}},
        {"FFormular", "公式取数", {}},
        {"FScripter", "脚本取数", {}},
        {"FResult", "判断结果", {}}},
       "比较判断的主序号有误！"},
      {6, "比较参照表", "vx_compareStandard", R::Many,
       {{"Fxh", "顺序号", {}},
        {"FindexName", "指标名称", {}},
        {"Fsize", "企业规模", {"大型", "中型", "小型"}},
        {"FGetType", "标准值取数方式", kGetTypes},
        {"FindexDefine", "指标公式定义", {}},
        {"FFormular", "标准值", {}},
        {"FcompareType", "比对方式", {"绝对差额", "相对比例"}},
        {"Fbad", "差", {}},
        {"Flater", "较差", {}},
        {"Fcommon", "一般", {}},
        {"Fwell", "较好", {}},
        {"Fgood", "好", {}}},
       ""},
      {7, "比对结果", "vx_JudgeResult", R::Many,
       {{"Finterid", "主序号", {}},
        {"FindexName", "指标名称", {}},
        {"Fresult", "判断结果", {}},
        {"Fword", "判断语", {}}},
       ""},
      {8, "理论含义", "vx_knowledge", R::Single, {{"Fknowledge", "理论含义", {}}}, ""},
      {9, "脚本语言", "vx_scripter", R::Single,
       {{"Finterid", "主序号", {}}, {"FtempNumber", "模板编号", {}}}, ""},
      {10, "Word模板", "vx_WordTemplate", R::Single,
       {{"FtempNumber", "模板编号", {}}, {"FwordNumber", "Word编号", {}}, {"FwordName", "Word名称", {}}}, ""},
      {11, "测评考量表", "vx_thinkOver", R::Many,
       {{"Finterid", "主序号", {}},
        {"FindexName", "指标名称", {}},
        {"FpowerName", "考量含义", {}},
        {"Fxh", "序号", {}},
        {"FpowerRange", "评判尺度", {}},
        {"Fvalue", "分值", {}}},
       ""},
      {12, "测评word模板", "vx_testWord", R::Single,
       {{"FtempNumber", "模板编号", {}}, {"FwordNumber", "Word编号", {}}, {"FwordName", "Word名称", {}}}, ""},
      {13, "测评脚本", "vx_testScript", R::Single,
       {{"Finterid", "主序号", {}}, {"FtempNumber", "模板编号", {}}}, ""},
  };
  return pages;
}

const TemplatePage& TemplatePageAt(int index) {
  // The vector's operator[] doesn't check its argument, so a bad index such as -1 has to be
  // stopped here.
  if (index < 0 || index >= kTemplatePageCount) throw std::out_of_range("no template page " + std::to_string(index));
  return TemplatePages()[static_cast<size_t>(index)];
}

bool isWordPage(int page) { return page == kWordPage || page == kTestWordPage; }
bool isScriptPage(int page) { return page == kScriptPage || page == kTestScriptPage; }
// These are the pages whose columns include FFormular.
bool showsFormula(int page) { return page >= 2 && page <= 6; }
// Adds page 1 to the formula pages, although it has no FFormular column.
bool takesWizard(int page) { return page >= 1 && page <= 6; }
// Decides where DeleteRow removes dependent rows. Page 0 is left out because it owns the numbers,
// and page 6 has no Finterid column. Pages 7 and 11 count here although their message is empty, so
// they follow a deletion but aren't checked on save.
bool refersToMainStruct(int page) { return (page >= 1 && page <= 5) || page == 7 || page == 11; }

// Selects all columns, so a dataset opened with it also holds fields the page doesn't list. The
// number goes through QuotedSql instead of being joined in raw, and a bad page index throws.
std::string DetailSql(int page, const std::string& number) {
  return std::string("select * from ") + TemplatePageAt(page).table + " where FtempNumber=" + app::QuotedSql(number);
}

std::string DeleteTemplateSql(const std::string& number) {
  // The condition and its closing semicolon are shared by every statement, so all tables are
  // cleared for exactly the same number.
  const std::string key = " where FtempNumber=" + app::QuotedSql(number) + ";";
  std::string sql = "Delete From vx_template" + key;
  // The vx_template statement comes first, followed by one per page in page order, separated by
  // line breaks. With the 14 pages above that makes 15 statements in one string.
  for (const auto& p : TemplatePages()) sql += std::string("\r\nDelete From ") + p.table + key;
  return sql;
}

std::vector<ExportTable> ExportTables(const std::string& number) {
  std::vector<ExportTable> out;
  // The package's own table list sets the order of the result, not the page order. A reader of the
  // package that goes by position depends on this.
  for (const PackageTable& t : analysisReportTables()) {
    // Stays -1 when no page uses the table, which tells ExportDataSets to take the template's
    // current row instead of a page.
    int page = -1;  // vx_template
    for (const auto& p : TemplatePages())
      if (text::sameText(p.table, t.table)) page = p.index;
    // Packages have always spelled 测评考量表 in lower case in their select.
    const std::string selectName = text::sameText(t.table, "vx_thinkOver") ? "vx_thinkover" : t.table;
    // The condition 1=2 is never true, so the select yields the columns without rows. The delete
    // statement, by contrast, is built for the given number.
    out.push_back({page, "select * from " + selectName + " where 1=2", PackageDeleteSql(t, number)});
  }
  return out;
}

}  // namespace fis::analysis
