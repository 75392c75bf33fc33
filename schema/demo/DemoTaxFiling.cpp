/*
 * Produces a year of value-added-tax returns from simple formulas, stores them in a new Firebird
 * file and supplies the script that reads one month back as spreadsheet cells. The line number
 * links the three: it is the array index in the builder, a key column in the table and the row
 * offset in the script.
 */
#include "DemoTaxFiling.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "DbConnection.h"
#include "FirebirdConnection.h"

namespace fis::schema {

namespace {
double cents(double v) { return std::round(v * 100) / 100; }
}  // namespace

std::vector<VatReturnLine> buildDemoVatReturns(int year) {
  std::vector<VatReturnLine> out;
  double ytd[9] = {};
  for (int m = 1; m <= 12; ++m) {
    // The lines are computed in order because 6 to 8 build on earlier ones. January gives sales
    // 825000, output tax 140250, input tax 84150 less 1300 = 82850, payable 57400 and unpaid 5740.
    double a[9] = {};
    a[1] = 800000 + 25000.0 * m;           // sales
    a[2] = cents(a[1] * 0.9);              // of which taxable goods
    a[3] = cents(a[1] * 0.17);             // output tax
    a[4] = cents(a[1] * 0.6 * 0.17);       // input tax
    a[5] = cents(1200 + 100.0 * m);        // input tax transferred out
    a[6] = cents(a[4] - a[5]);             // total deductible
    a[7] = cents(a[3] - a[6]);             // tax payable
    a[8] = cents(a[7] * (m == 12 ? 1 : 0.1));  // unpaid at the month's end
    for (int l = 1; l <= 8; ++l) {
      ytd[l] = cents(ytd[l] + a[l]);
      out.push_back({year, m, l, a[l], l == 8 ? a[l] : ytd[l]});
    }
  }
  return out;
}

const char* demoVatScript() {
  return R"(var
  db: TDBCore;
  cnn, period, sql: string;
begin
  db := TDBCore.Create(Params);
  cnn := db.GetParamsToString(7);
  period := ' from VAT_RETURN where FYear = ' + IntToStr(db.GetParamsToInt(1)) +
    ' and FMonth = ' + IntToStr(db.GetParamsToInt(2));
  sql := 'select ascii_char(67) || (FLine + 4) as FPosition, FAmount as fvalue' + period +
    ' union all select ascii_char(68) || (FLine + 4), FYtdAmount' + period;
  Params := db._GetDataWithCnn2(cnn, sql);
end.)";
}

void writeDemoTaxFiling(const std::string& file, const std::vector<VatReturnLine>& lines) {
  // Thrown before the try block, so an existing file is not removed by the cleanup.
  if (std::filesystem::exists(file)) throw std::runtime_error("The tax-filing database exists already: " + file);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  dbx::ConnectionParams cp;
  cp.kind = dbx::kind::Firebird;
  cp.database = file;
  dbx::FirebirdConnection::createDatabase(cp, false);
  try {
    auto c = dbx::openConnection(cp);
    c->execute("create table VAT_RETURN (FYear integer not null, FMonth integer not null, FLine integer not null, "
               "FAmount numeric(18,2), FYtdAmount numeric(18,2))");
    c->execute("create unique index VAT_RETURN_KEY on VAT_RETURN (FYear, FMonth, FLine)");
    c->begin();
    for (const VatReturnLine& l : lines)
      c->execute("insert into VAT_RETURN values (?, ?, ?, ?, ?)",
                 {dbx::Variant(l.year), dbx::Variant(l.month), dbx::Variant(l.line), dbx::Variant(l.amount),
                  dbx::Variant(l.ytdAmount)});
    c->commit();
    c->close();
    dbx::FirebirdConnection::setForcedWrites(cp, true);
  } catch (...) {
    // Removes the half-written file and rethrows the original error, even if the removal fails.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    throw;
  }
}

}  // namespace fis::schema
