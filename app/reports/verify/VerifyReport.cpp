/*
 * Checks rules of the form "cell=expression" against a filled grid. VerifyReport loads the rules
 * of one report and hands each fname to CheckVerifyRule, which splits it at the first "=",
 * evaluates the right side with a formula engine of its own and reads the left side straight from
 * the grid. Each side becomes a Side, compared as a number when both are numeric and as trimmed
 * text otherwise. The loop stops at the first rule that does not hold, so one run shows at most
 * one box.
 */
#include "VerifyReport.h"

#include <cmath>

#include "CellNames.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "GridFormula.h"
#include "MessageService.h"
#include "TextRoutines.h"
#include "text/NumberFormat.h"

namespace fis::reports {

namespace {

// The bound is strict: 100.004 against 100 differs by 0.004 and holds, 100.01 against 100 does
// not.
constexpr double kTolerance = 0.005;

// The defaults make a number 0, which is what an empty text and a formula cell holding neither
// number nor text read as.
struct Side {
  bool isNumber = true;
  double number = 0;
  QString text;
};

// A cell's text or value with thousands separators dropped; empty reads as 0.
Side fromText(const QString& raw) {
  Side s;
  QString t = raw.trimmed();
  t.remove(u',');
  if (t.isEmpty()) return s;
  double v = 0;
  if (text::readNumber(t.toStdString(), v)) {
    s.number = v;
    return s;
  }
  s.isNumber = false;
  s.text = raw.trimmed();
  return s;
}

// A formula cell is judged by its stored value; nothing is recalculated here, so the grid has to
// be up to date before the check.
Side cellSide(const sheet::SheetModel& grid, int row, int column) {
  const sheet::Cell& c = grid.cell(row, column);
  if (c.isFormula()) {
    switch (c.value.kind) {
      case sheet::CellValue::Kind::Number: return Side{true, c.value.number, {}};
      case sheet::CellValue::Kind::Text: return fromText(c.value.text);
      default: return Side{};
    }
  }
  return fromText(c.text);
}

}  // namespace

VerifyOutcome CheckVerifyRule(const QString& rule, const sheet::SheetModel& grid) {
  const qsizetype eq = rule.indexOf(u'=');
  if (eq < 0) return {false, QStringLiteral("校对公式没有“=”")};
  const QString left = rule.left(eq).trimmed(), right = rule.mid(eq + 1).trimmed();
  int column = 0, row = 0;
  // The column comes out before the row: "C20" is column 3, row 20. The bounds test has to pass
  // before cellSide reads the cell.
  if (!ParseCellName(left.toStdString(), column, row) || !grid.contains(row, column))
    return {false, QStringLiteral("“=”左边不是单元格: %1").arg(left)};
  if (right.isEmpty()) return {false, QStringLiteral("“=”右边为空")};

  TGridFormula engine;
  engine.setFormula(right);
  engine.setCell(row, column);
  double number = 0;
  QString text;
  bool isText = false;
  bool ok = false;
  try {
    ok = engine.calculate(grid, number, text, isText);
  } catch (const std::exception& e) {
    return {false, QStringLiteral("“=”右边不能计算: %1").arg(QString::fromUtf8(e.what()))};
  }
  if (!ok)
    return {false, QStringLiteral("“=”右边不能计算: 错误%1, 位置%2").arg(engine.lastError().code).arg(engine.lastError().position)};
  const Side l = cellSide(grid, row, column);
  const Side r = isText ? fromText(text) : Side{true, number, {}};
  if (l.isNumber && r.isNumber) {
    if (std::fabs(l.number - r.number) < kTolerance) return {true, {}};
    return {false, QStringLiteral("%1 = %2, %3 = %4").arg(left).arg(l.number, 0, 'f', 2).arg(right).arg(r.number, 0, 'f', 2)};
  }
  // Reached when at least one side is not numeric; a number is then compared through its printed
  // form.
  const QString lt = l.isNumber ? QString::number(l.number) : l.text;
  const QString rt = r.isNumber ? QString::number(r.number) : r.text;
  if (lt.trimmed() == rt.trimmed()) return {true, {}};
  return {false, QStringLiteral("%1 = “%2”, %3 = “%4”").arg(left, lt, right, rt)};
}

bool VerifyReport(const std::string& report, const sheet::SheetModel& grid) {
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_TableVerify where fnumber=" + app::QuotedSql(report), -1));
  if (!ds.active()) return true;
  for (ds.first(); !ds.eof(); ds.next()) {
    const VerifyOutcome o = CheckVerifyRule(QString::fromStdString(ds.fieldByName("fname").asString()), grid);
    if (o.holds) continue;
    app::ShowInfoMsg(ds.fieldByName("Fexpression").asString() + "\n" + o.reason.toStdString());
    return false;
  }
  return true;
}

}  // namespace fis::reports
