// Report templates: what defines one statement in the account set (zq_TableManage and the
// tables keyed by its number), the fixed names the template tables hold, and a loader that
// reads one template into one value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/Variant.h"

namespace fis::reports {

namespace tmpl {
// Report types (zq_TableManage.FtypeName): the designer offers the first three.
constexpr const char* kDataReport = "数据报表";
constexpr const char* kBudget = "预算表";
constexpr const char* kStandardTable = "标准表";
constexpr const char* kModelReport = "模式报表";
constexpr const char* kDesignerTypes[] = {kDataReport, kBudget, kStandardTable};

// Column attributes (zq_ColProperty.FType) that the system interprets.
constexpr const char* kItemColumn = "报表项目";
constexpr const char* kDataColumn = "项目数据";

// Display templates (zq_TableDispTemp): type ids and the names stored with them.
struct DisplayType {
  int id;
  const char* name;
};
constexpr DisplayType kDisplayTypes[] = {
    {1, "中文  Chinese"}, {2, "中文繁体  Big5"}, {3, "英文  English"}, {4, "日文  Japanes"}, {5, "其它  Other"}};
// The stored name of a type id; empty for an unknown id.
std::string DisplayTypeName(int typeId);

// The designer's definition sheet has five rows above the body: sheet row r is display row r - 5.
constexpr int kDefinitionRows = 5;
constexpr int DisplayRowOf(int sheetRow) { return sheetRow - kDefinitionRows; }

// The file of column attributes in zq_FileList.
constexpr int kFieldTypeFileType = 5;
constexpr const char* kFieldTypeFileNumber = "001";

// The company of the preset formulas in ZQ_TABLEFORMULARTEMP.
constexpr const char* kPresetFormulaCompany = "0";
}  // namespace tmpl

struct TemplateColumn {        // zq_ColProperty
  int index = 0;               // sheet column, from 1
  std::string code, name, attribute, titlePosition;
  int group = 0;
  bool isKey = false;
};
struct TemplateColumnCode {    // zq_ColCode
  int group = 0, xh = 0;
  std::string code, letters;
};
struct TemplateKeyItem {       // zq_KeyItemTable
  int id = 0, group = 0, row = 0;
  std::string company, name, position;
};
struct TemplateArea {          // zq_DataArea
  int xh = 0, group = 0;
  std::string start, end;
};
struct TemplateFormula {       // ZQ_TABLEFORMULARTEMP
  std::string company;
  int xh = 0, group = 0;
  std::string colCode, colName, position, formula;
};
struct TemplateDisplay {       // zq_TableDispTemp, without the workbook
  int typeId = 0;
  std::string name;
};
struct TemplateCheck {         // zq_TableVerify
  int type = 0, xh = 0;
  std::string name, expression;
};

struct ReportTemplate {
  int id = 0;
  std::string number, name, typeName;
  int groupCount = 0, system = 0;
  std::vector<TemplateColumn> columns;          // by sheet column
  std::vector<TemplateColumnCode> columnCodes;  // by group, then Fxh
  std::vector<TemplateKeyItem> keyItems;        // by fid
  std::vector<TemplateArea> dataAreas;          // by Fxh
  std::optional<TemplateArea> titleArea;        // the first zq_TitleArea row
  std::vector<TemplateFormula> presetFormulas;  // company "0", by fxh
  std::vector<TemplateDisplay> displays;        // by type id
  std::vector<TemplateCheck> checks;            // by type, then fxh

  const TemplateColumn* columnByCode(const std::string& code) const;  // any case
  const TemplateKeyItem* keyItemByName(const std::string& name) const;  // trimmed, any case
};

// Reads the template of a report number (compared as the database compares texts); nothing
// when there is no zq_TableManage row.
std::optional<ReportTemplate> LoadReportTemplate(const std::string& reportNumber);

}  // namespace fis::reports
