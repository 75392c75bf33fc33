/*
 * Carries a report's formulas, formats and template between the database and a sheet model. The
 * areas stored for a report decide which cells are touched: ReportDataAreas reads them afresh on
 * each call, and the loading, saving, locking, copying and formatting work mostly runs through
 * forEachDataCell on top of it. Query results arrive in a ClientDataSet, and the readers treat an
 * inactive one as having no rows. Changes go back as posted rows of such a data set.
 */
#include "ReportFormulas.h"

#include "CellNames.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "TextRoutines.h"
#include "Workbook.h"
#include "com/Variant.h"
#include "text/NumberFormat.h"
#include "text/Strings.h"

namespace fis::reports {

using app::QuotedSql;
using dataset::ClientDataSet;

namespace {

bool readArea(ClientDataSet& ds, QRect& area) {
  int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  if (!ParseCellName(ds.fieldByName("FstartPosition").asString(), c0, r0) ||
      !ParseCellName(ds.fieldByName("FendPosition").asString(), c1, r1))
    return false;
  // The corners may be stored in either order. A QRect built from two points includes both, so
  // (2,3) and (4,5) give right 4 and bottom 5, and loops over an area run with "<=".
  area = QRect(QPoint(std::min(c0, c1), std::min(r0, r1)), QPoint(std::max(c0, c1), std::max(r0, r1)));
  return true;
}

std::vector<QRect> titleAreas(const std::string& report) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_TitleArea where fnumber=" + QuotedSql(report), -1));
  std::vector<QRect> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) {
    QRect r;
    // Areas whose corner names cannot be read are left out.
    if (readArea(ds, r)) out.push_back(r);
  }
  return out;
}

// Calls f with row, column and group, the row first although the rectangle holds columns as x.
// Cells go column by column, an order SaveFormulasFromGrid numbers its rows by. A cell in two
// overlapping areas is visited twice.
template <class F>
void forEachDataCell(const std::string& report, F f) {
  for (const auto& a : ReportDataAreas(report))
    for (int c = a.cells.left(); c <= a.cells.right(); ++c)
      for (int r = a.cells.top(); r <= a.cells.bottom(); ++r) f(r, c, a.group);
}

com::Variant intValue(int v) { return com::Variant(static_cast<int32_t>(v)); }

}  // namespace

std::vector<DataAreaOfReport> ReportDataAreas(const std::string& report) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_DataArea where Fnumber=" + QuotedSql(report), -1));
  std::vector<DataAreaOfReport> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) {
    DataAreaOfReport a;
    if (!readArea(ds, a.cells)) continue;
    const com::Variant g = ds.fieldByName("fgroup").value();
    // An area without a group belongs to group 0.
    a.group = g.isEmptyOrNull() ? 0 : g.toInt32();
    out.push_back(a);
  }
  return out;
}

void LoadFormulasToGrid(const std::string& company, const std::string& report, sheet::SheetModel& grid) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select FposiTion,fformular from ZQ_TABLEFORMULARTEMP where FcompNumber=" +
                                   QuotedSql(company) + " and fnumber=" + QuotedSql(report),
                               -1));
  if (!ds.active()) return;
  for (ds.first(); !ds.eof(); ds.next()) {
    // Fields are read by index, so the order of the select list matters: 0 is the position, 1 the
    // formula.
    const QString f = QString::fromStdString(ds.field(1).asString()).trimmed();
    // SaveFormulasFromGrid writes a row for each data cell whatever it holds, so rows with plain
    // or empty text are normal here.
    if (!f.startsWith(u'=')) continue;
    int c = 0, r = 0;
    if (!ParseCellName(ds.field(0).asString(), c, r) || !grid.contains(r, c)) continue;
    grid.setText(r, c, f);
  }
}

void SaveFormulasFromGrid(const std::string& company, const std::string& report, sheet::SheetModel& grid) {
  ClientDataSet rows;
  // The condition is never true, so the query brings the table's columns without rows and all that
  // is posted below counts as new.
  rows.setData(app::GetDataBySQL("select * from ZQ_TABLEFORMULARTEMP where 1=2", -1));
  // Declared outside the loop so that the numbering runs on across areas instead of restarting in
  // each.
  int xh = 1;
  forEachDataCell(report, [&](int r, int c, int group) {
    rows.append();
    rows.fieldByName("fnumber").setValue(com::Variant(report));
    rows.fieldByName("fcompNumber").setValue(com::Variant(company));
    rows.fieldByName("fgroup").setValue(intValue(group));
    rows.fieldByName("fxh").setValue(intValue(xh++));
    rows.fieldByName("fformular").setValue(com::Variant(grid.cellText(r, c).toStdString()));
    rows.fieldByName("fposition").setValue(com::Variant(CellName(c, r)));
    rows.post();
  });
  const std::string del = "delete from ZQ_TABLEFORMULARTEMP where fcompNumber=" + QuotedSql(company) +
                          " and Fnumber=" + QuotedSql(report);
  // With data cells the delete and the new rows go out in one call; a report without them still
  // has its old rows deleted.
  if (rows.changeCount() > 0)
    app::UpdateWithCmd(com::Variant(del), rows);
  else
    app::SQLCmd(del);
}

void SetFormulaMode(bool on, sheet::SheetModel& grid) { grid.setShowFormulas(on); }

void RecalcAndRefresh(sheet::SheetModel& grid) {
  grid.recalculate(1);  // the views repaint on the model's signals
}

// Works in two passes whose order matters: locking after unlocking would close the data cells
// again. Each format is copied, changed in one flag and set back, so its other attributes survive.
void LockNonDataCells(const std::string& report, sheet::SheetModel& grid) {
  for (int r = 1; r <= grid.rowCount(); ++r)
    for (int c = 1; c <= grid.columnCount(); ++c) {
      sheet::CellFormat f = grid.cell(r, c).format;
      if (f.readOnly) continue;
      f.readOnly = true;
      grid.setFormat(r, c, f);
    }
  forEachDataCell(report, [&](int r, int c, int) {
    sheet::CellFormat f = grid.cell(r, c).format;
    f.readOnly = false;
    grid.setFormat(r, c, f);
  });
}

void CopyDataAreaCells(const std::string& report, sheet::SheetModel& source, sheet::SheetModel& target) {
  // Formula mode makes cellText yield the formulas rather than their figures. Both grids are left
  // in that mode, so a caller wanting figures has to switch back.
  SetFormulaMode(true, source);
  SetFormulaMode(true, target);
  forEachDataCell(report, [&](int r, int c, int) { target.setText(r, c, source.cellText(r, c)); });
}

void FormatDataAreas(const std::string& report, sheet::SheetModel& grid) {
  forEachDataCell(report, [&](int r, int c, int) {
    // Areas come from the database and may reach beyond this grid.
    if (!grid.contains(r, c)) return;
    sheet::CellFormat f = grid.cell(r, c).format;
    double v = 0;
    const QString t = grid.cellText(r, c).trimmed();
    // Formulas, blanks and texts that are no numbers keep their content and number format; they
    // are only right-aligned.
    if (!t.isEmpty() && !t.startsWith(u'=') && text::readNumber(t.toStdString(), v)) {
      grid.setText(r, c, office::numberText(v));
      f.numberFormat = QString::fromUtf8(DataAreaNumberFormat);
    }
    f.hAlign = sheet::HAlign::Right;
    grid.setFormat(r, c, f);
  });
}

void SaveDisplayTemplate(const std::string& report, const sheet::SheetModel& grid, int typeId,
                         const std::string& typeName) {
  office::WriteOptions options;
  options.values = false;  // "=Acct(...)" stays a text of the workbook
  const QByteArray bytes = office::writeXlsx({{QStringLiteral("Sheet1"), &grid}}, options);
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_TableDispTemp where fnumber=" + QuotedSql(report) +
                                   " and FtypeId=" + std::to_string(typeId),
                               -1));
  // One row is kept per report and type. An existing row gets a new workbook but keeps its name,
  // so typeName matters only on insertion.
  if (ds.isEmpty()) {
    ds.append();
    ds.fieldByName("Fnumber").setValue(com::Variant(report));
    ds.fieldByName("FtypeId").setValue(intValue(typeId));
    ds.fieldByName("Fname").setValue(com::Variant(typeName));
  } else {
    ds.first();
    ds.edit();
  }
  ds.fieldByName("FsFile").setValue(com::Variant(com::Bytes(bytes.begin(), bytes.end())));
  ds.post();
  app::UpdateData("select * from zq_TableDispTemp where 1=2", ds);
}

QString WithoutBlanks(const QString& text) {
  QString out;
  out.reserve(text.size());
  // Blanks inside the text go too, so "Net income" and "Netincome" compare equal in
  // CheckTitleArea.
  for (QChar ch : text)
    if (!ch.isSpace() && ch != QChar(0x3000)) out += ch;
  return out;
}

// Compares cells at the same row and column of both grids and stops at the first difference.
// Letter case counts.
bool CheckTitleArea(const std::string& report, const sheet::SheetModel& grid, const sheet::SheetModel& templ) {
  for (const QRect& a : titleAreas(report))
    for (int r = a.top(); r <= a.bottom(); ++r)
      for (int c = a.left(); c <= a.right(); ++c)
        if (WithoutBlanks(grid.cellText(r, c)) != WithoutBlanks(templ.cellText(r, c))) return false;
  return true;
}

}  // namespace fis::reports
