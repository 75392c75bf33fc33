// The cube's table written out: an HTML page (the chart picture after the table) and an .xlsx
// workbook (the chart picture 12 rows below the table).
#pragma once

#include <string>

#include "PivotTable.h"

namespace fis::app::pivot {

// The page of the table: border 0, cell padding 5, cell spacing 1, background #0066CC, Arial of
// 13 pixels; labels escaped. With a picture name an image (border 0) of that source follows the
// table in the body.
std::string PivotHtml(const PivotTable& table, const std::string& title, const std::string& pictureSrc = {});
// Writes the page to a file (UTF-8); raises std::runtime_error when it cannot be written.
void WritePivotHtml(const PivotTable& table, const std::string& fileName, const std::string& title,
                    const std::string& pictureSrc = {});

// The .xlsx name of an export file: ".xls" becomes ".xlsx", other names stay.
std::string XlsxFileName(const std::string& fileName);
// The table in a workbook of one sheet: labels as texts, values as numbers, spans merged. With a
// picture file that exists, the picture's top left corner at column A, row (table rows + 12).
// Raises office::OfficeError when the workbook cannot be written.
void WritePivotXlsx(const PivotTable& table, const std::string& fileName, const std::string& sheetName,
                    const std::string& pictureFile = {});
// The sheet row (1-based) the picture goes to.
inline int PictureRow(const PivotTable& table) { return table.rows + 12; }

}  // namespace fis::app::pivot
