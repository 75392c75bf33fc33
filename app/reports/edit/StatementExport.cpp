/*
 * Lays a stored statement into a fresh grid and writes that grid to a workbook. The check for
 * stored data comes first, then the template, then the figures, since each step builds on what the
 * one before left in the grid. A missing statement or template ends the run before a file is
 * written.
 */
#include "StatementExport.h"

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DisplayTemplates.h"
#include "MessageService.h"
#include "ReportStore.h"
#include "TextRoutines.h"

namespace fis::reports {

QString ReportName(const std::string& report) {
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select Fname from zq_TableManage where Fnumber=" + app::QuotedSql(report), -1));
  if (!ds.active() || ds.isEmpty()) return QString::fromStdString(report);
  ds.first();
  const QString name = QString::fromStdString(ds.field(0).asString()).trimmed();
  return name.isEmpty() ? QString::fromStdString(report) : name;
}

bool ExportStoredStatement(int year, int month, const std::string& report, const std::string& company, int typeId,
                           const QString& fileName) {
  if (!ReportDataExists(year, month, report, company)) {
    app::ShowInfoMsg("报表不存在");
    return false;
  }
  sheet::SheetModel grid(1, 1);
  if (!LoadDisplayTemplate(report, typeId, grid)) return false;
  LoadReportDataToGrid(year, month, report, company, grid);
  // Runs after the figures are loaded, so that stored zeros are in the grid to be emptied.
  BlankZeroDataCells(report, grid);
  return ExportGridToXlsFile(fileName, grid, ReportName(report), 1);
}

}  // namespace fis::reports
