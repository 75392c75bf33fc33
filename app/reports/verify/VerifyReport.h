// The verification rules of a report (zq_TableVerify) checked on a filled grid.
#pragma once

#include <string>

#include "SheetModel.h"

namespace fis::reports {

// One rule: "C20=C31+C45" (a cell name, "=", an expression of the cell formula language).
struct VerifyOutcome {
  bool holds = false;
  QString reason;  // why it does not hold
};
VerifyOutcome CheckVerifyRule(const QString& rule, const sheet::SheetModel& grid);

// Every rule of the report in query order; the first that does not hold shows its Fexpression
// and the reason in an information box and answers false. No rules: true.
bool VerifyReport(const std::string& reportNumber, const sheet::SheetModel& grid);

}  // namespace fis::reports
