/*
 * Turns cell texts into numbers, adds them across companies and writes the sums back as text,
 * leaving the template's own subtotals alone.
 */
#include "ReportSum.h"

#include <QRegularExpression>

#include "com/Variant.h"

namespace fis::reports {

double SummandOf(const QString& text) {
  QString t = text.trimmed();
  t.remove(u',');
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : 0.0;
}

bool KeepsOwnFormula(const QString& text) {
  const QString t = text.trimmed();
  if (!t.startsWith(u'=')) return false;
  // The word boundary and the bracket keep other names out: "=ACCTX(1)" does not match, while
  // "=Acct (" does.
  static const QRegularExpression ledger(QStringLiteral("\\b(ACCT|GETT)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
  return !ledger.match(t).hasMatch();
}

void SumCompanyGrids(const std::vector<QRect>& areas, const std::vector<const sheet::SheetModel*>& companies,
                     sheet::SheetModel& totals) {
  for (const QRect& area : areas)
    for (int column = area.left(); column <= area.right(); ++column)
      for (int row = area.top(); row <= area.bottom(); ++row) {
        // Areas may reach past the grid; such cells are skipped.
        if (!totals.contains(row, column) || KeepsOwnFormula(totals.cellText(row, column))) continue;
        double sum = 0;
        for (const sheet::SheetModel* g : companies) sum += SummandOf(g->cellText(row, column));
        // General format hides binary rounding: 0.1 + 0.2 gives "0.3".
        totals.setText(row, column, QString::fromStdString(com::formatFloatGeneral(sum)));
      }
}

}  // namespace fis::reports
