// The warning-standards window: the standard values of an evaluation template for one industry,
// enterprise size and area, one page per report of the template; shown, or edited and saved.
// The opening window sets the Std* globals first.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "SheetModel.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QStatusBar;

namespace fis::analysis {

extern int StdCaller;  // 1: show only; 2: show with editing and saving
extern std::string StdIndustry, StdSize, StdArea, StdTemplate;

// The warning-indicator table offered when no standard values exist yet.
constexpr const char* kWarningTable = "Tax-2005-cwzb";

// The reports of a template with stored standard values for the four parameters.
std::string StandardPagesSql(const std::string& industry, const std::string& templateNumber, const std::string& size,
                             const std::string& area);

class TFdispStandard : public QDialog {
 public:
  explicit TFdispStandard(QWidget* parent = nullptr);
  ~TFdispStandard() override;

  QTabWidget* pages() const { return pages_; }
  sheet::SheetModel* grid(int page) const;  // from 1
  const std::string& modeText() const { return mode_; }
  QPushButton* saveButton() const { return save_; }
  std::vector<std::string> headerTexts() const;
  QStatusBar* status() const { return status_; }

  // Builds the pages from the page list (as on show).
  void BuildPages();
  // "保存修改": false when the user answered No or a save was refused.
  bool SaveChanges();

 private:
  sheet::SheetModel* addPage(int index, const QString& caption);

  dataset::ClientDataSet list_;
  std::vector<std::unique_ptr<sheet::SheetModel>> grids_;
  std::string mode_;
  QLabel* labels_[4] = {};
  QTabWidget* pages_ = nullptr;
  QPushButton* save_ = nullptr;
  QStatusBar* status_ = nullptr;
};

}  // namespace fis::analysis
