// The period analyses of stored reports: same period (同比分析), contrast between companies
// (对比分析), trend (趋势分析), period on period (环比分析) and structure (结构分析). Each picks a
// data report, a column group, a data column, key items, companies and a period, fetches the
// stored values with one query per company and period and shows them in the analysis grid
// beside a chart of the ticked rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FS3Base.h"
#include "OpenArgs.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;

namespace fis::app {
class TFrameChart;
class TFrameChart2;
}  // namespace fis::app

namespace fis::analysis {

class AnalysisGrid;

class TFPeriodAnalysis : public reports::TFS3Base, public app::OpenArgsTarget {
 public:
  enum class Kind { Same, Contrast, Trend, Circle, Structure };
  TFPeriodAnalysis(Kind kind, QWidget* parent = nullptr);
  ~TFPeriodAnalysis() override;

  // 查询: the messages "没有选择项目" / "没有选择公司" when nothing is ticked.
  void Query();
  // 数据格式
  void FormatData();
  // 文件导出 (an empty name asks).
  void ExportFile(const std::string& fileName = {});
  // "相对比例" of the contrast.
  void RelativeChanged(bool checked);
  // A click on a grid cell.
  void GridClicked(int column);

  void applyOpenArgs(const app::OpenArgs& args) override;
  // Fills the pick lists and makes the chart (once; the first show does it).
  void ensureLoaded();

  Kind kind() const { return kind_; }
  std::vector<std::string> checkedItems() const;
  std::vector<std::string> checkedCompanies() const;  // "<code>|<name>"

  QComboBox* cbReport;
  QComboBox* cbGroup;
  QComboBox* cbColumn;
  QListWidget* lbItems;
  QComboBox* cbCompany = nullptr;     // same period, structure
  QListWidget* lbCompanies = nullptr;  // contrast, trend, period on period
  QSpinBox* seYear;
  QSpinBox* seMonth;
  QSpinBox* seYear2 = nullptr;
  QSpinBox* seMonth2 = nullptr;
  QCheckBox* cbRelative = nullptr;
  AnalysisGrid* grid;
  app::TFrameChart* chart = nullptr;
  app::TFrameChart2* pareto = nullptr;
  dataset::ClientDataSet data;
  std::unique_ptr<dataset::ClientDataSet> selection;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void loadLists();
  void reportChanged();
  void groupChanged();
  std::string report() const;
  int group() const;
  std::string column() const;
  std::string positions(const std::vector<std::string>& items) const;
  void querySame(const std::vector<std::string>& items);
  void queryContrast(const std::vector<std::string>& items, const std::vector<std::string>& companies);
  void queryPeriods(const std::vector<std::string>& items, const std::vector<std::string>& companies, bool ring);
  void queryStructure(const std::vector<std::string>& items);
  void tick(const std::vector<std::string>& names);

  Kind kind_;
  std::vector<std::string> contrastCompanies_;
  int contrastMode_ = 1;
  bool loaded_ = false;
};

class TFsameCompare : public TFPeriodAnalysis {
 public:
  explicit TFsameCompare(QWidget* parent = nullptr) : TFPeriodAnalysis(Kind::Same, parent) {}
};
class TFcontrastAns : public TFPeriodAnalysis {
 public:
  explicit TFcontrastAns(QWidget* parent = nullptr) : TFPeriodAnalysis(Kind::Contrast, parent) {}
};
class TFtide : public TFPeriodAnalysis {
 public:
  explicit TFtide(QWidget* parent = nullptr) : TFPeriodAnalysis(Kind::Trend, parent) {}
};
class TFcirCle : public TFPeriodAnalysis {
 public:
  explicit TFcirCle(QWidget* parent = nullptr) : TFPeriodAnalysis(Kind::Circle, parent) {}
};
class TFstructureAns : public TFPeriodAnalysis {
 public:
  explicit TFstructureAns(QWidget* parent = nullptr) : TFPeriodAnalysis(Kind::Structure, parent) {}
};

// The launcher's makers for TFsameCompare, TFcontrastAns, TFtide, TFcirCle and TFstructureAns.
void registerPeriodWindows();

}  // namespace fis::analysis
