#include "PeriodFigures.h"

#include <map>
#include <stdexcept>
#include <tuple>

#include "GridFormula.h"
#include "ReportStore.h"
#include "SheetModel.h"

namespace fis::analysis::testing {

namespace {
// The lines figured here, numbered 5, 6, 7, 12, 16 and 19 as in the short statement: 货币资金,
// 应收账款, 存货, 资产总计, 负债合计 and 所有者权益合计.
using Key = std::tuple<int, std::string, int>;  // line, company, yyyymm
const std::map<Key, double>& fixed() {
  static const std::map<Key, double> m = {
      {{5, "001", 200601}, 80000},   {{5, "001", 200611}, 100000}, {{5, "001", 200612}, 120000},
      {{5, "001", 200701}, 90000},   {{5, "002", 200601}, 40000},  {{5, "002", 200612}, 50000},
      {{5, "002", 200701}, 60000},   {{6, "001", 200612}, 72000},  {{7, "001", 200612}, 48000},
      {{12, "001", 200612}, 1000000}, {{16, "001", 200612}, 400000}, {{19, "001", 200612}, 600000},
  };
  return m;
}
constexpr int kRows[] = {5, 6, 7, 12, 16, 19};
// Where a line stands in the full statement: its row and its 期末数 column (年初数 is the column
// before it); 资产 in columns A-D, 负债和所有者权益 in E-H.
struct Place {
  int line, row, closing;
};
constexpr Place kPlaces[] = {{5, 5, 4}, {6, 7, 4}, {7, 9, 4}, {12, 19, 4}, {16, 15, 8}, {19, 19, 8}};
const Place& placeOf(int line) {
  for (const Place& p : kPlaces)
    if (p.line == line) return p;
  throw std::out_of_range("no line " + std::to_string(line));
}
}  // namespace

double BalanceFigure(int row, const std::string& company, int year, int month) {
  auto it = fixed().find({row, company, year * 100 + month});
  if (it != fixed().end()) return it->second;
  const int i = (year - 2006) * 12 + month - 1;
  const double base = (company == "001" ? 1.0 : 0.5) * (row == 5 ? 80000 : row == 6 ? 60000 : row == 7 ? 40000 : row == 12 ? 900000 : row == 16 ? 360000 : 540000);
  return base + 1000.0 * i;
}

bool SaveDemoFigures() {
  reports::TGridFormula engine;
  for (const char* company : {"001", "002"})
    for (int i = 0; i < 14; ++i) {
      const int year = 2006 + i / 12, month = i % 12 + 1;
      sheet::SheetModel g(30, 8);
      g.setFormulaEngine(&engine);
      for (int line : kRows) {
        const Place& at = placeOf(line);
        g.setText(at.row, at.closing, QString::number(BalanceFigure(line, company, year, month), 'f', 2));
        g.setText(at.row, at.closing - 1,
                  QString::number(BalanceFigure(line, company, year == 2006 ? 2006 : 2006, year == 2006 ? 1 : 12), 'f', 2));
      }
      if (!reports::SaveReportData(year, month, "BALANCE", company, g)) return false;
    }
  sheet::SheetModel p(30, 8);
  p.setFormulaEngine(&engine);
  // 主营业务收入 (row 4) and 净利润 (row 19): 本年累计数 in D, 本期数 in C.
  p.setText(4, 4, "800000");
  p.setText(19, 4, "60000");
  p.setText(4, 3, "80000");
  p.setText(19, 3, "6000");
  return reports::SaveReportData(2006, 12, "PROFIT", "001", p);
}

}  // namespace fis::analysis::testing
