/*
 * Adapts SQL text to the database in use and builds period conditions as plain strings, without
 * running anything.
 */
#include "PeriodSql.h"

#include <QRegularExpression>
#include <QString>

#include "UserInfo.h"

namespace fis::reports {

std::string AdjustDateSql(const std::string& sql, bool isFireBird) {
  if (isFireBird) return sql;
  QString s = QString::fromStdString(sql);
  // The word boundary keeps "as datetime" from matching, so adjusted text can pass through again
  // unchanged.
  static const QRegularExpression asDate(QStringLiteral("as(\\s+)date\\b"), QRegularExpression::CaseInsensitiveOption);
  s.replace(asDate, QStringLiteral("as\\1datetime"));
  s.replace(QStringLiteral("||"), QStringLiteral("+"));
  return s.toStdString();
}

std::string AdjustDateSql(const std::string& sql) { return AdjustDateSql(sql, app::UserInfo.IsFireBird != 0); }

std::string PeriodRangeCondition(const std::string& yearField, const std::string& periodField, int year1, int month1,
                                 int year2, int month2) {
  // November 2005 to February 2006 becomes 200511 to 200602, which needs no case for the year
  // change.
  const std::string ym = "(" + yearField + "*100+" + periodField + ")";
  return ym + ">=" + std::to_string(year1 * 100 + month1) + " and " + ym + "<=" + std::to_string(year2 * 100 + month2);
}

}  // namespace fis::reports
