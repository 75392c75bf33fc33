// A report's display templates between the account set (zq_TableDispTemp) and a grid, grids
// exported to workbooks, and the display formats of a report's data areas.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "SheetModel.h"

namespace fis::reports {

// The stored workbook of a report's display template of a type; empty when there is none.
QByteArray DisplayTemplateBytes(const std::string& reportNumber, int typeId);

// The display template laid out in the grid, with cell formats and properties (Plain: texts
// only). A missing template or unreadable bytes show an error naming the report and the type
// and leave the grid as it was; false then.
bool LoadDisplayTemplate(const std::string& reportNumber, int typeId, sheet::SheetModel& grid);
bool LoadDisplayTemplatePlain(const std::string& reportNumber, int typeId, sheet::SheetModel& grid);

// The file an export writes for the chosen name: the name part cut at its first "." and the
// extension appended ("/a.b/plan.final.xls", "xlsx" -> "/a.b/plan.xlsx").
QString ExportFileName(const QString& chosen, const QString& extension);

// The save dialog of the exports ("Excel文件|*.xlsx"), replaceable (tests answer without a
// window); an empty answer is a cancel.
using SaveNameChooser = std::function<QString(const QString& filter)>;
void setSaveNameChooser(SaveNameChooser chooser);  // empty: QFileDialog

// The template's bytes saved to a file the user names; the extension is the one the bytes call
// for. An existing file needs Yes to "该文件已存在，是否覆盖" and is replaced only once the new
// one is complete. True when written.
bool ExportDisplayTemplate(const std::string& reportNumber, int typeId);
// The grid from row `startRow` on, with formats and properties, values instead of formulas.
bool ExportGridToXls(const sheet::SheetModel& grid, int startRow);
// The grid as sheet `sheetName` at position `sheetIndex` (from 1) of the workbook `fileName`:
// an existing workbook is read back and written again with the sheet put at its position (the
// sheet there replaced; past the end, added). Values and properties, no formats.
bool ExportGridToXlsFile(const QString& fileName, const sheet::SheetModel& grid, const QString& sheetName,
                         int sheetIndex);

// The report's data areas (zq_DataArea, in Fxh order) as grid rectangles.
std::vector<QRect> DataAreaRects(const std::string& reportNumber);
// Number texts in the data areas as "###,##0.00;-###,##0.00; " (a zero empty) ...
void BlankZeroDataCells(const std::string& reportNumber, sheet::SheetModel& grid);
// ... or as "###,##0.00;-###,##0.00;" with empty cells "0.00".
void ZeroFillDataCells(const std::string& reportNumber, sheet::SheetModel& grid);
// The same on given areas.
void BlankZeroCells(const std::vector<QRect>& areas, sheet::SheetModel& grid);
void ZeroFillCells(const std::vector<QRect>& areas, sheet::SheetModel& grid);

}  // namespace fis::reports
