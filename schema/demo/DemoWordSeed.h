// The demo's Word reports: the report script of its analysis-report templates and the cover
// documents of the companies, made with the docx layer.
#pragma once

#include <map>
#include <string>

#include "DbConnection.h"

namespace fis::schema {

// The paragraph script of the demo templates: the template's name as Heading 1, 资产总计 and
// 净利润 of the period, a small table and a bar chart, saved as folder + "\" + number + ".doc".
const char* demoWordReportScript();
// .docx bytes of a company's cover: a title page and the bookmark "目录" on the next page.
std::string demoWordCover(const std::string& companyName);
// WORD_REPORT_SCRIPT, WORD_COVER_001 and WORD_COVER_002.
void addDemoWordValues(std::map<std::string, dbx::Variant>& values);

}  // namespace fis::schema
