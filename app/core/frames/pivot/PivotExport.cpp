/*
 * Renders a finished cube table either as an HTML page held in one string or as a single workbook
 * sheet. Both walks go row by row, pass over cells that a span covers, and style data cells and
 * labels differently. The page shows each cell's prepared text, while the workbook stores the
 * numeric value and leaves its display to a number format. WritePivotHtml builds the whole page
 * through PivotHtml before writing it.
 */
#include "PivotExport.h"

#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "SheetModel.h"
#include "Workbook.h"
#include "Strings.h"

namespace fis::app::pivot {

namespace {


// The same shade is set as label.background in WritePivotXlsx; change both to keep page and
// workbook alike.
constexpr const char* kLabelColour = "#C0DCC0";  // money green
constexpr const char* kDataColour = "#FFFFFF";

}  // namespace

std::string PivotHtml(const PivotTable& t, const std::string& title, const std::string& pictureSrc) {
  std::string h = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + text::htmlEscape(title) +
                  "</title>\n</head>\n<body>\n"
                  "<table border=\"0\" cellpadding=\"5\" cellspacing=\"1\" bgcolor=\"#0066CC\" "
                  "style=\"font-family: Arial; font-size: 13px\">\n";
  for (int r = 0; r < t.rows; ++r) {
    h += "<tr>";
    for (int c = 0; c < t.columns; ++c) {
      const TableCell& cell = t.at(r, c);
      // This position lies under a spanning cell, so another td here would push the rest of the
      // row to the right.
      if (cell.covered) continue;
      const bool data = cell.kind == CellKind::Data;
      h += "<td bgcolor=\"";
      h += data ? kDataColour : kLabelColour;
      h += "\"";
      if (cell.rowSpan > 1) h += " rowspan=\"" + std::to_string(cell.rowSpan) + "\"";
      if (cell.columnSpan > 1) h += " colspan=\"" + std::to_string(cell.columnSpan) + "\"";
      if (data) h += " align=\"right\"";
      h += ">";
      // Escaping comes before the bold tags are added, so the tags survive. The variable does not
      // hide the namespace text, since a name before :: is looked up without regard to variables.
      std::string text = text::htmlEscape(cell.text);
      if (cell.total || (!data && cell.kind != CellKind::Corner)) text = "<b>" + text + "</b>";
      h += text.empty() ? "&nbsp;" : text;
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n";
  if (!pictureSrc.empty()) h += "<img border=\"0\" src=\"" + text::htmlEscape(pictureSrc) + "\">\n";
  h += "</body>\n</html>\n";
  return h;
}

void WritePivotHtml(const PivotTable& t, const std::string& fileName, const std::string& title,
                    const std::string& pictureSrc) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  const std::string page = PivotHtml(t, title, pictureSrc);
  out.write(page.data(), static_cast<std::streamsize>(page.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers opening and
  // writing.
  if (!out) throw std::runtime_error("文件写不了: " + fileName);
}

std::string XlsxFileName(const std::string& fileName) {
  // Only the comparison ignores case: "Cube.XLS" becomes "Cube.XLSx".
  return text::lowerAscii(std::filesystem::path(fileName).extension().string()) == ".xls" ? fileName + "x" : fileName;
}

void WritePivotXlsx(const PivotTable& t, const std::string& fileName, const std::string& sheetName,
                    const std::string& pictureFile) {
  // A table without rows or columns still gets a sheet of one cell.
  sheet::SheetModel m(std::max(1, t.rows), std::max(1, t.columns));
  sheet::CellFormat label;
  label.fontName = "Arial";
  label.bold = true;
  label.background = QColor(0xC0, 0xDC, 0xC0);
  sheet::CellFormat data;
  data.fontName = "Arial";
  data.numberFormat = "#,##0.00";
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c) {
      const TableCell& cell = t.at(r, c);
      if (cell.covered) continue;
      if (cell.kind == CellKind::Data) {
        // Table indexes start at 0 and sheet cells at 1. A data cell without a value stays blank
        // but is still formatted.
        if (cell.value) m.setText(r + 1, c + 1, office::numberText(*cell.value));
        sheet::CellFormat f = data;
        f.bold = cell.total;
        m.setFormat(r + 1, c + 1, f);
      } else {
        if (!cell.text.empty()) m.setText(r + 1, c + 1, QString::fromStdString(cell.text));
        m.setFormat(r + 1, c + 1, label);
      }
      if (cell.rowSpan > 1 || cell.columnSpan > 1) m.mergeCells(r + 1, c + 1, cell.rowSpan, cell.columnSpan);
    }
  office::SheetToWrite sheet{QString::fromStdString(sheetName.empty() ? std::string("Sheet1") : sheetName), &m};
  // A missing picture file is skipped without an error. For a table of 20 rows the picture goes to
  // row 32.
  if (!pictureFile.empty() && QFileInfo::exists(QString::fromStdString(pictureFile)))
    sheet.pictures.push_back({PictureRow(t), 1, QString::fromStdString(pictureFile)});
  office::WriteOptions o;
  o.properties = true;
  office::writeXlsxFile(QString::fromStdString(fileName), {sheet}, o);
}

}  // namespace fis::app::pivot
