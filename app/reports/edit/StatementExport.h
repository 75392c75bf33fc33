// A stored statement laid out in a display template and written to a workbook, as the edit
// window's 文件导出 writes it: one sheet named after the report, values, zero cells empty.
#pragma once

#include <QString>
#include <string>

namespace fis::reports {

// The report's name in zq_TableManage; the number when it has none.
QString ReportName(const std::string& reportNumber);
// False (with the store's or the template's message) when there is nothing to write.
bool ExportStoredStatement(int year, int month, const std::string& reportNumber, const std::string& companyNumber,
                           int typeId, const QString& fileName);

}  // namespace fis::reports
