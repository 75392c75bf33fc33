/*
 * Holds the rules of a Word report that need no window: names, script parameters, template queries
 * and the final assembly. The stem names the cover file, and the template number names the
 * paragraph document a script leaves, so the assembly finds its input by file name alone. The
 * queries share their column aliases, which the template lists read by name. Errors of the
 * assembly are raised for the caller to show.
 */
#include "WordReport.h"

#include <QFileInfo>

#include "Docx.h"
#include "TempInOut.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kContentsBookmark = "目录";
constexpr const char* kTypeNameCase =
    "case  a.Ftype when 1 then '财务' when 2 then '税务'when 3 then '综合' else '' end";

QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// The enum's numbers go to the scripts as they are, so reordering ReportPeriodKind would change
// what the scripts receive.
int PeriodModeOf(ReportPeriodKind kind) { return static_cast<int>(kind); }

// Only the field that belongs to the kind enters the text; a quarter left over in a month report
// is not shown.
std::string ReportPeriodText(const ReportPeriod& p) {
  const std::string y = std::to_string(p.year);
  switch (p.kind) {
    case ReportPeriodKind::Year: return "(" + y + "年)";
    case ReportPeriodKind::Quarter: return "(" + y + "年" + std::to_string(p.quarter) + "季度)";
    case ReportPeriodKind::Month: return "(" + y + "年" + std::to_string(p.month) + "月份)";
    case ReportPeriodKind::HalfYear: return "(" + y + "年" + (p.secondHalf ? "下" : "上") + "半年)";
  }
  return {};
}

// The same prefix and period give the same stem, so a repeated report in one folder replaces the
// earlier file.
std::string ReportStem(const std::string& prefix, const ReportPeriod& p) {
  return app::SafeFileName(prefix + ReportPeriodText(p));
}

// For 7325 seconds: 7325 / 3600 is 2 hours, the rest 125 / 60 is 2 minutes, and 7325 % 60 is 5
// seconds.
std::string ElapsedText(int64_t seconds) {
  const int64_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
  std::string t;
  if (h > 0) t += std::to_string(h) + " 小时 ";
  if (m > 0) t += std::to_string(m) + " 分 ";
  if (s > 0) t += std::to_string(s) + " 秒。";
  return t;
}

com::Variant CreditParams(const std::string& cnnText, const std::string& company, const ReportPeriod& p,
                          const std::string& folder, const std::string& templateNumber) {
  // The positions are the contract with the scripts. The bounds give nine items, of which 0 to 7
  // are filled and 8 stays as the array was created.
  com::Variant v = com::Variant::array(0, 8);
  auto& a = v.arrMut().items;
  auto i32 = [](int x) { return com::Variant(static_cast<int32_t>(x)); };
  a[0] = com::Variant(cnnText);
  a[1] = com::Variant(company);
  a[2] = i32(p.year);
  a[3] = i32(p.month);
  a[4] = i32(p.quarter);
  a[5] = i32(PeriodModeOf(p.kind));
  a[6] = com::Variant(folder);
  a[7] = com::Variant(templateNumber);
  return v;
}

// The left join keeps templates whose industry has no row in vx_vocation; their FvocaName is null.
std::string ZqWordTemplateSql() {
  return std::string("select 0 as fsel,a.FtempNumber,a.FtempName,b.Fname as FvocaName, ") + kTypeNameCase +
         " as FtypeName From vx_template a  Left Join vx_vocation as b on a.FvocationNumber=b.Fnumber where a.Ftype=1";
}

std::string CreditTemplateSql(int type, const std::string& industry) {
  // The alias written "case ... end as FtypeName", which both database kinds read.
  std::string sql = std::string("select 0 as fsel,a.FtempNumber,a.FtempName,b.Fname as FvocaName,") + kTypeNameCase +
                    " as FtypeName  From vx_template as a  Left Join vx_vocation as b on a.FvocationNumber=b.Fnumber "
                    "where Ftype=" + std::to_string(type);
  // The industry is text and goes in through QuotedSql; the type is an int and needs no quoting.
  if (!industry.empty()) sql += " and fvocationNumber=" + app::QuotedSql(industry);
  return sql;
}

std::vector<std::string> TemplateDeleteStatements(const std::string& templateNumber) {
  std::vector<std::string> out;
  for (const PackageTable& t : analysisReportTables()) out.push_back(PackageDeleteSql(t, templateNumber) + ";");
  return out;
}

std::string ParagraphDocumentPath(const std::string& folder, const std::string& templateNumber) {
  return folder + "/" + templateNumber + ".docx";
}

void AssembleWordReport(const std::string& coverPath, const std::string& folder,
                        const std::vector<std::string>& templateNumbers) {
  if (!QFileInfo::exists(q(coverPath))) throw office::OfficeError("找不到报告封面文档：" + coverPath);
  office::DocxDocument report = office::DocxDocument::open(q(coverPath));
  // Checked before any insertion, because the contents could not be placed later without this
  // bookmark.
  if (!report.hasBookmark(QString::fromUtf8(kContentsBookmark)))
    throw office::OfficeError("报告封面文档没有书签“目录”：" + coverPath);
  auto at = report.end();
  for (const std::string& number : templateNumbers) {
    const std::string path = ParagraphDocumentPath(folder, number);
    if (!QFileInfo::exists(q(path))) throw office::OfficeError("找不到分析段落文档：" + path);
    const office::DocxDocument paragraph = office::DocxDocument::open(q(path));
    // The break goes in ahead of its document, so the first one also starts on a page of its own
    // behind the cover.
    report.insertBreak(at, office::BreakKind::SectionNextPage);
    report.insertDocument(at, paragraph);
  }
  // The contents come after the insertions, so that updating them takes in the headings of all the
  // paragraph documents.
  report.addTableOfContents(QString::fromUtf8(kContentsBookmark), 1, 4);
  report.updateTableOfContents();
  // Saving last leaves the cover file as it was when an earlier step raises.
  report.save(q(coverPath));
}

}  // namespace fis::analysis
