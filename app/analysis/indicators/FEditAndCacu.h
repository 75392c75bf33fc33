// The calculation window of the derived reports of the own company "001": the financial
// indicators ANALYSIS (mode 9000) and the simple cash-flow statement CASHFLOW (mode 9100),
// computed from their cell formulas over the stored balance sheet and income statement.
#pragma once

#include <memory>
#include <string>

#include "FTsBase.h"
#include "OpenArgs.h"
#include "ReportCalcGrid.h"
#include "SheetModel.h"

class QLineEdit;
class QSpinBox;
class QToolButton;

namespace fis::sheet {
class SheetView;
}

namespace fis::analysis {

struct CalculationMode {
  int kind;
  const char* caption;
  const char* report;
  const char* help;
};
// The mode of a calculation kind; ANALYSIS for any kind but 9100.
const CalculationMode& CalculationModeOf(int kind);

// The first missing prerequisite report of company "001" for the month, as the box shows it
// ("2006年12月资产负债表数据不存在，请计算或导入！"); empty when both BALANCE and PROFIT exist.
std::string MissingStatementMessage(int year, int month);

// How long a calculation waits before it recalculates, in milliseconds.
extern int CalculationWaitMs;

class TFEditAndCacu : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  explicit TFEditAndCacu(int kind, QWidget* parent = nullptr);
  ~TFEditAndCacu() override;

  const CalculationMode& mode() const { return mode_; }
  sheet::SheetModel& grid() { return *grid_; }
  QSpinBox* yearSpin() const { return year_; }
  QSpinBox* monthSpin() const { return month_; }

  // "计算": false when a prerequisite is missing.
  bool Compute();
  // "保存": true when the report was stored.
  bool Store();
  // "格式": the data areas' number format.
  void FormatAreas();

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  void loadTemplate();

  const CalculationMode& mode_;
  std::unique_ptr<sheet::SheetModel> grid_;
  ReportCalculator calc_;
  sheet::SheetView* view_ = nullptr;
  QLineEdit* cellText_ = nullptr;
  QSpinBox* year_ = nullptr;
  QSpinBox* month_ = nullptr;
};

void registerCalculationWindow();

}  // namespace fis::analysis
