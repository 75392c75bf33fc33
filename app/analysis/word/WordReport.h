// The parts of a Word report that need no window: the period text and file stem, the elapsed
// time line, the credit evaluation's parameter vector, the template lists' queries, the
// deletion of a template and the assembly of the paragraph documents behind the cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/Variant.h"

namespace fis::analysis {

// 分类 of the period controls; the values are the period modes the scripts receive.
enum class ReportPeriodKind { Month = 0, Quarter = 1, Year = 2, HalfYear = 3 };

struct ReportPeriod {
  ReportPeriodKind kind = ReportPeriodKind::Month;
  int year = 2006;
  int quarter = 1;
  int month = 1;
  bool secondHalf = false;  // 下半年
};

int PeriodModeOf(ReportPeriodKind kind);
// "(2006年)", "(2006年3季度)", "(2006年12月份)", "(2006年下半年)".
std::string ReportPeriodText(const ReportPeriod& p);
// The prefix ("qr" or the company's name) and the period text, safe as a file name.
std::string ReportStem(const std::string& prefix, const ReportPeriod& p);
// "59 秒。", "1 小时 1 分 1 秒。", "1 小时 ": each part only when above 0.
std::string ElapsedText(int64_t seconds);

// The credit evaluation's vector, bounds 0..8: connection text, company, year, month, quarter,
// period mode, output folder, template number.
com::Variant CreditParams(const std::string& cnnText, const std::string& company, const ReportPeriod& p,
                          const std::string& folder, const std::string& templateNumber);

// The financial templates of the analysis report.
std::string ZqWordTemplateSql();
// The templates of one type (1 财务, 2 税务, 3 综合) of the credit evaluation, of one industry
// unless the industry is empty ("全部").
std::string CreditTemplateSql(int type, const std::string& industry);

// One statement per table of the template's fifteen tables, each ending in ";".
std::vector<std::string> TemplateDeleteStatements(const std::string& templateNumber);

// Where a template's script leaves its paragraph document: folder + "/" + number + ".docx"
// (a script's ".doc" is written as the .docx of the same name).
std::string ParagraphDocumentPath(const std::string& folder, const std::string& templateNumber);

// Opens the cover, puts each paragraph document behind a section break that starts a new page,
// adds the contents at the bookmark "目录" and saves the result over the cover. Raises with a
// message for the user (a missing paragraph document or cover, a cover without the bookmark);
// the cover is replaced only when every step succeeded.
void AssembleWordReport(const std::string& coverPath, const std::string& folder,
                        const std::vector<std::string>& templateNumbers);

}  // namespace fis::analysis
