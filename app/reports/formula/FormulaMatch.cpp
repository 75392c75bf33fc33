// The criterion comparison of COUNTIF, MATCH and LOOKUP.
#include <QRegularExpression>

#include "FormulaCall.h"
#include "NumberFormat.h"

namespace fis::reports::formula_detail {

namespace {

bool asNumber(const QString& t, double& v) { return text::readNumber(t.toStdString(), v); }

// "*" any run of characters, "?" one character; the rest literally, without regard to case.
bool wildcardMatch(const QString& item, const QString& pattern) {
  QString rx;
  for (QChar c : pattern) {
    if (c == u'*')
      rx += QStringLiteral(".*");
    else if (c == u'?')
      rx += u'.';
    else
      rx += QRegularExpression::escape(QString(c));
  }
  QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return re.match(item).hasMatch();
}

}  // namespace

bool matchesCriterion(const QString& item, const QString& criterion) {
  static const char* const kOperators[] = {"<=", ">=", "<>", "<", ">", "="};
  QString op, operand = criterion;
  for (const char* o : kOperators) {
    if (criterion.startsWith(QLatin1String(o))) {
      op = QLatin1String(o);
      operand = criterion.mid(op.size());
      break;
    }
  }
  double a = 0, b = 0;
  bool itemNumber = asNumber(item, a), operandNumber = asNumber(operand, b);
  bool numbers = itemNumber && operandNumber;
  // Against a number, an item that is none (an empty cell, a text) is never less or greater.
  if (operandNumber && !itemNumber && !op.isEmpty() && op != u"=" && op != u"<>") return false;
  int order = numbers ? (a < b ? -1 : a > b ? 1 : 0) : item.compare(operand, Qt::CaseInsensitive);
  if (op.isEmpty() || op == u"=") return numbers ? order == 0 : wildcardMatch(item, operand);
  if (op == u"<>") return numbers ? order != 0 : !wildcardMatch(item, operand);
  if (op == u"<") return order < 0;
  if (op == u"<=") return order <= 0;
  if (op == u">") return order > 0;
  return order >= 0;
}

}  // namespace fis::reports::formula_detail
