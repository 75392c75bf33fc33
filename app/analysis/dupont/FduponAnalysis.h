// The DuPont window: the own company's return on equity of one month decomposed in a diagram,
// from the stored report DUPON of company "001", which the window computes and stores from its
// cell formulas when it is missing; printed on one page and saved as a picture.
#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "ClientDataSet.h"
#include "OpenArgs.h"

class QPrinter;
class QSpinBox;
class QToolButton;

namespace fis::analysis {

class TDupontDiagram;

// The first missing prerequisite of the month, as its box shows it ("2006年12月现金流量表数据不存在，
// 请计算或导入！"); empty when CASHFLOW, ANALYSIS, BALANCE and PROFIT of "001" exist.
std::string MissingDupontPrerequisite(int year, int month);
// The picture's file: the name cut at its first "." (in the file name, never in a folder), + ".bmp".
std::string DupontPictureFile(const std::string& chosen);
// The name the picture dialog proposes: "杜邦分析(2006年12月)".
std::string DupontPictureProposal(int year, int month);

class TFduponAnalysis : public QDialog, public app::OpenArgsTarget {
 public:
  explicit TFduponAnalysis(QWidget* parent = nullptr);
  ~TFduponAnalysis() override;

  QSpinBox* yearSpin() const { return year_; }
  QSpinBox* monthSpin() const { return month_; }
  TDupontDiagram* diagram() const { return diagram_; }
  bool shown() const { return shown_; }
  const std::map<std::string, double>& figures() const { return figures_; }

  // "分析": shows the stored report, or computes and stores it when missing. True when shown.
  bool Analyse();
  // "重新计算": false when a prerequisite is missing.
  bool Recompute();
  // "预览打印": the preview; PrintTo writes the preview's page to a PDF file.
  void PreviewPrint();
  bool PrintTo(const std::string& pdfFile);
  // "引出图片": asks for a name; SavePicture writes the diagram to the file.
  void ExportPicture();
  bool SavePicture(const std::string& chosenName);

  // The one page: "杜邦分析", the parameter "htitle", the date "rq" and the diagram.
  void paintPage(QPrinter* printer);
  std::string printDate() const;  // "rq": "2006年12月"
  std::string printTitle() const { return {}; }  // "htitle"

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  bool computeAndStore();
  void loadAndShow(int interId);

  QSpinBox* year_ = nullptr;
  QSpinBox* month_ = nullptr;
  TDupontDiagram* diagram_ = nullptr;
  dataset::ClientDataSet printRow_;
  std::map<std::string, double> figures_;
  bool shown_ = false;
};

void registerDupontWindow();

}  // namespace fis::analysis
