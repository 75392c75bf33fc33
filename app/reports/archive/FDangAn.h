// 报表档案: for the checked reports and one company, a year-by-month table per report with
// "ok" in every month whose statement is stored.
#pragma once

#include <QTableWidget>
#include <string>
#include <vector>

#include "FS3Base.h"
#include "OpenArgs.h"

class QComboBox;
class QSpinBox;
class QTabWidget;

namespace fis::reports {

class TDangAn : public TFS3Base, public app::OpenArgsTarget {
 public:
  explicit TDangAn(QWidget* parent = nullptr);

  bool Query();  // 查询
  // The months query of one report for the current company and range.
  std::string MonthsSql(const std::string& report) const;

  QListWidget* reportList() const { return reports_; }
  QComboBox* companyCombo() const { return company_; }
  QTabWidget* pages() const { return pages_; }
  // The grid of the n-th page (from 1); null when there is none.
  QTableWidget* pageGrid(int n) const;
  QSpinBox *year1, *month1, *year2, *month2;

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QListWidget* reports_;
  QComboBox* company_;
  QTabWidget* pages_;
};

}  // namespace fis::reports
