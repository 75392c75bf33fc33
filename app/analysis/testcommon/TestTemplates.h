// The templates the tax assessment and the comprehensive evaluation share: both keep them in
// vx_testTemp, keyed by the template number, with their items, rules, results and columns.
#pragma once

#include <string>
#include <vector>

#include "TempInOut.h"

namespace fis::analysis {

// The templates of one industry and type: columns Fnumber and Fname.
std::string TemplateListSql(const std::string& vocationType, const std::string& typeName);

// The template row of a number under an industry code (the tax assessment's is "0000").
std::string TestTemplateRowSql(const std::string& number, const std::string& vocationType);

// The deletion of a template from its four tables, one statement a line.
std::string DeleteTestTemplateSql(const std::string& number);

// The tables a template package may fill, each keyed by its template number.
const std::vector<PackageTable>& testTemplateTables();

}  // namespace fis::analysis
