// fiscana-formula: the formula evaluation of the program from the command line.
//   fiscana-formula --config DIR [--set N] --company C --year Y --month M [--quarter Q] [--mode 0|1|2]
//                   [--base-year Y] [--base-month M] FORMULA
//       prints the value of a formula (ACCT, GETT and arithmetic) as number text
//   fiscana-formula fill --config DIR [--set N] --reports R1,R2 --companies C1,C2 --from YYYY-MM --to YYYY-MM
//       fills the statements from their preset formulas and stores them (an existing one is replaced)
// Exit 1 with the message on standard error.
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "DataClient.h"
#include "EvaluateFormula.h"
#include "FormulaContext.h"
#include "ReportStore.h"
#include "StatementFill.h"
#include "UserInfo.h"
#include "ToolMain.h"
#include "com/MessageService.h"
#include "text/Strings.h"

using namespace fis;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: fiscana-formula --config DIR [--set N] --company C --year Y --month M [--quarter Q]\n"
               "                       [--mode 0|1|2] [--base-year Y] [--base-month M] FORMULA\n"
               "       fiscana-formula fill --config DIR [--set N] --reports R1,R2 --companies C1,C2\n"
               "                       --from YYYY-MM --to YYYY-MM\n");
  return 2;
}

bool period(const std::string& s, int& y, int& m) {
  if (s.size() != 7 || s[4] != '-') return false;
  try {
    y = std::stoi(s.substr(0, 4));
    m = std::stoi(s.substr(5));
  } catch (const std::exception&) {
    return false;
  }
  return m >= 1 && m <= 12;
}

int run(const std::vector<std::string>& args) {
  std::string config, formula, company = "001", reports, companies, from, to;
  int set = 0, year = 2006, month = 1, quarter = 0, mode = 0, baseYear = -1, baseMonth = -1;
  bool fill = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    auto num = [&]() { return std::atoi(next().c_str()); };
    if (a == "fill" && i == 0) fill = true;
    else if (a == "--config") config = next();
    else if (a == "--set") set = num();
    else if (a == "--company") company = next();
    else if (a == "--year") year = num();
    else if (a == "--month") month = num();
    else if (a == "--quarter") quarter = num();
    else if (a == "--mode") mode = num();
    else if (a == "--base-year") baseYear = num();
    else if (a == "--base-month") baseMonth = num();
    else if (a == "--reports") reports = next();
    else if (a == "--companies") companies = next();
    else if (a == "--from") from = next();
    else if (a == "--to") to = next();
    else if (!a.empty() && a[0] == '-' && a.size() > 1 && !std::isdigit(static_cast<unsigned char>(a[1]))) return usage();
    else formula = a;
  }
  if (config.empty() || month < 1 || month > 12 || mode < 0 || mode > 2) return usage();
  app::OpenConfigSet(config, set);

  if (fill) {
    int y1, m1, y2, m2;
    if (reports.empty() || companies.empty() || !period(from, y1, m1) || !period(to, y2, m2)) return usage();
    reports::LedgerFormulaEntry entry;
    int stored = 0;
    for (const auto& c : text::split(companies, ","))
      for (const auto& r : text::split(reports, ","))
        for (int y = y1, m = m1; y * 100 + m <= y2 * 100 + m2; m == 12 ? (++y, m = 1) : ++m) {
          auto grid = reports::FillStatementFromPresets(text::trim(r), text::trim(c), y, m, entry);
          if (!reports::SaveReportData(y, m, text::trim(r), text::trim(c), *grid))
            throw std::runtime_error("报表" + r + "没有保存");
          ++stored;
        }
    std::printf("%d statements stored\n", stored);
    return 0;
  }
  if (formula.empty()) return usage();
  reports::FormulaCompany = company;
  reports::SetFormulaPeriod(year, month);
  reports::FormulaQuarter = quarter > 0 ? quarter : (month + 2) / 3;
  reports::FormulaPeriodMode = static_cast<reports::TPeriodMode>(mode);
  reports::FormulaBaseYear = baseYear >= 0 ? baseYear : year;
  reports::FormulaBaseMonth = baseMonth >= 0 ? baseMonth : month;
  reports::FormulaBaseQuarter = (reports::FormulaBaseMonth + 2) / 3;
  std::printf("%s\n", reports::EvaluateFormula(formula).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  com::installMessageService(std::make_shared<app::YesToAllMessages>());
  return app::RunSessionTool("fiscana-formula", argc, argv, run);
}
