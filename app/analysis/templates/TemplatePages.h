// The fourteen detail pages of an analysis-report template: caption, table, the columns shown
// with their captions, pick lists, how rows are added and which defaults a new row gets, and
// the statements the editor sends for a template.
#pragma once

#include <string>
#include <vector>

namespace fis::analysis {

enum class PageRows {
  Many,       // rows are appended
  Single,     // at most one row per template
};

struct PageColumn {
  const char* field;
  const char* caption;
  std::vector<const char*> picks;  // offered values; empty: free text
};

struct TemplatePage {
  int index;
  const char* caption;
  const char* table;
  PageRows rows;
  std::vector<PageColumn> columns;
  // The message shown when a row refers to a missing 主结构 row (pages 1-5); empty elsewhere.
  const char* badReference;
};

constexpr int kTemplatePageCount = 14;
constexpr int kMainStructPage = 0;
constexpr int kStandardPage = 6;
constexpr int kKnowledgePage = 8;
constexpr int kScriptPage = 9;
constexpr int kWordPage = 10;
constexpr int kTestWordPage = 12;
constexpr int kTestScriptPage = 13;

const std::vector<TemplatePage>& TemplatePages();
const TemplatePage& TemplatePageAt(int index);

bool isWordPage(int page);    // Word模板, 测评word模板
bool isScriptPage(int page);  // 脚本语言, 测评脚本
// Pages whose current row's FFormular the formula box shows and the wizards write (2-6 and
// 1-6 for the wizards).
bool showsFormula(int page);
bool takesWizard(int page);
// Pages whose rows refer to a 主结构 row and go with it when it is deleted.
bool refersToMainStruct(int page);

// "select * from <table> where FtempNumber=<number>"
std::string DetailSql(int page, const std::string& number);
// The batch that deletes a template and its details, one statement per line.
std::string DeleteTemplateSql(const std::string& number);

// The package statements of the fifteen datasets of an exported template, in package order:
// vx_template first, then the detail tables. `page` is the editor page of each (-1 for the
// template row).
struct ExportTable {
  int page;
  std::string selectSql;
  std::string deleteSql;
};
std::vector<ExportTable> ExportTables(const std::string& number);

// The file filter of the Word pages.
constexpr const char* kWordTemplateFilter = "Word 模板|*.dot;*.dotx;*.doc;*.docx";

}  // namespace fis::analysis
