// The rules of the tax assessment that need no window: the rate of suspicious points, the page
// filter, the page captions, and the window's settings file dateType.ini.
#pragma once

#include <string>
#include <vector>

#include "TestTemplates.h"

namespace fis::analysis {

inline constexpr const char* kTaxTemplateType = "纳税评估";
inline constexpr const char* kDateTypeFile = "dateType.ini";
inline constexpr int kFilteredPages = 7;

// 疑点比率: hits × 100 / the rows of page 1 (0 counts as 1), "%6.2f" and "%".
std::string SuspiciousRateText(int pageOneRows, int hits);

// The filter of result page `pageIndex` (from 0): "FtypeName=1" .. "FtypeName=7"; a later page
// shows every row (empty filter).
std::string PageFilter(int pageIndex);

// `count` captions from titles separated by "|"; missing titles give empty captions.
std::vector<std::string> PageCaptions(const std::string& titles, int count);

// The template's page layout and its result columns (its row: TestTemplateRowSql under "0000").
std::string TaxPagesSql(const std::string& number);
std::string TaxColumnsSql(const std::string& number);

// The tables a tax-assessment package may fill: those of every vx_testTemp template.
inline const std::vector<PackageTable>& taxAssessmentTables() { return testTemplateTables(); }

// dateType.ini: the base period and the four company texts.
struct DateTypeSettings {
  int baseYear = 2006, baseQuarter = 1, baseMonth = 1;
  std::string province = " ", area = " ", nature = " ", size = " ";

  // A missing file is created empty and gives the defaults.
  static DateTypeSettings load(const std::string& path);
  void save(const std::string& path) const;  // GBK
};

}  // namespace fis::analysis
