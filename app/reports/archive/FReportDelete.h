// 报表删除: the stored statements of one report for the checked companies and a period range,
// listed with a selection tick, and the selected ones deleted in one batch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FS3Base.h"
#include "OpenArgs.h"

class QComboBox;
class QSpinBox;
class QTableView;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class TFReportDelete : public TFS3Base, public app::OpenArgsTarget {
 public:
  explicit TFReportDelete(QWidget* parent = nullptr);
  ~TFReportDelete() override;

  bool Query();      // 查询
  void SelectAll(bool on);  // 全选 / 全清
  bool DeleteSelected();    // 删除
  // The listing query of the current choices; empty (and "未选择公司") without a company.
  std::string QuerySql(bool tell = true) const;

  QListWidget* companyList() const { return companies_; }
  QComboBox* reportCombo() const { return report_; }
  QSpinBox *year1, *month1, *year2, *month2;
  QTableView* grid() const { return grid_; }
  dataset::ClientDataSet& result() { return result_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QListWidget* companies_;
  QComboBox* report_;
  QTableView* grid_;
  dataset::ClientDataSet result_;
  app::CdsTableModel* model_;
  bool filling_ = false;
};

// The two statements that delete one stored statement.
std::vector<std::string> StatementDeleteSql(int year, int month, const std::string& report,
                                            const std::string& company, int interId);

void registerArchiveWindows();

}  // namespace fis::reports
