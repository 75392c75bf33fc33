/*
 * Holds the company and periods for formula evaluation as process-wide variables; FormulaParams
 * copies their current values into one array, so a later change of a variable does not reach an
 * array already built.
 */
#include "FormulaContext.h"

namespace fis::reports {

std::string FormulaCompany = "001";
int FormulaYear = 2006;
int FormulaMonth = 1;
int FormulaQuarter = 1;
TPeriodMode FormulaPeriodMode = pmMonth;
int FormulaBaseYear = 2006;
int FormulaBaseQuarter = 1;
int FormulaBaseMonth = 1;

// The quarter is not derived: after (2006, 12) FormulaQuarter keeps its earlier value.
void SetFormulaPeriod(int year, int month) {
  FormulaYear = year;
  FormulaMonth = month;
}

com::Variant FormulaParams() {
  com::Variant p = com::Variant::array(0, 26);
  auto& items = p.arrMut().items;
  auto i32 = [](int v) { return com::Variant(static_cast<int32_t>(v)); };
  items[0] = com::Variant(std::string());
  items[1] = com::Variant(FormulaCompany);
  items[2] = i32(FormulaYear);
  items[3] = i32(FormulaQuarter);
  items[4] = i32(FormulaMonth);
  items[5] = i32(FormulaPeriodMode);
  items[6] = i32(FormulaBaseYear);
  items[7] = i32(FormulaBaseQuarter);
  items[8] = i32(FormulaBaseMonth);
  items[12] = com::Variant(std::string(" "));
  return p;
}

}  // namespace fis::reports
