// The chart widgets: TFrameChart, one chart page per page of the table that feeds it, with 3D,
// marks, legend, rows/columns and series-kind controls; TFrameChart2, the value and
// cumulative-percent (Pareto) chart. Both stand without a form, so a frame can wrap them.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "ClientDataSet.h"

QT_BEGIN_NAMESPACE
class QAction;
class QChart;
class QChartView;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
QT_END_NAMESPACE

namespace fis::app {

class TFrameChart : public QWidget {
 public:
  explicit TFrameChart(QWidget* parent = nullptr);

  // A frame code 400-499 fixes the series kind (units digit, 0 = the user chooses) and shows the
  // rows/columns button (tens flag 1), pressed at the start (flag 2). Other codes: all free.
  void BuildFrame(int code);
  // PageIndex < 0: nothing. Index < 0: selects the page PageIndex when it exists. Otherwise the
  // page is made or captioned "图表<PageIndex+1>", keeps the dataset and captions, takes its kind
  // the first time (Index, 1 for 0; the frame's kind digit when set) and is drawn.
  bool SyncWithDataSet(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex);
  // The current page's chart as "<name without extension>.jpg"; false without a chart.
  bool ExportToFile(const std::string& fileName);
  void ReleaseControls();

  // Menu items (their data is the series kind) and the buttons.
  void N1Click(QAction* item);
  void BtnC3DClick();
  void BtnMarkClick();
  void BtnLabClick();
  void PopupMenuTypePopup();

  int pageCount() const;
  int currentPage() const;
  QChart* chartOf(int page) const;
  QChartView* viewOf(int page) const;
  int pageKind(int page) const;
  int fixedKind() const { return fixedKind_; }

  QToolBar* TbChart;
  QWidget* RzSpacer1;
  QAction* BtnC3D;
  QAction* BtnMark;
  QAction* BtnLab;
  QAction* BtnSwap;
  QAction* BtnType;
  QMenu* PopupMenuType;
  std::vector<QAction*> typeItems;  // N1 .. N6
  QTabWidget* pages;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Page {
    dataset::ClientDataSet* ds = nullptr;
    std::string key;
    int kind = -1;
    QChartView* view = nullptr;
  };
  void redraw(int page);
  void CreateDataControl(Page& p, int n);
  std::vector<Page> pages_;
  int fixedKind_ = 0;
};

class TFrameChart2 : public QWidget {
 public:
  explicit TFrameChart2(QWidget* parent = nullptr);

  void BuildFrame(int code = 0);
  bool ExportToFile(const std::string& fileName);
  // Takes a clone of the dataset's rows (fname, v1 value, v3 cumulative percent) and draws it.
  void LoadData(dataset::ClientDataSet& ds);
  // Style 1 a pie of the values, style 2 the values as bars with the cumulative percent as a line
  // on a right axis of 0 .. 100.
  void DrawChart(dataset::ClientDataSet& ds);
  void ClearSeries();
  void N1Click();
  void N2Click();
  void BtnMarkClick();
  void BtnC3DClick();

  int style() const { return style_; }
  QChart* chart() const;
  QChartView* view() const { return view_; }

  dataset::ClientDataSet vvCds;
  QToolBar* TbChart;
  QWidget* RzSpacer1;
  QAction* BtnC3D;
  QAction* BtnMark;
  QAction* BtnLab;
  QAction* BtnType;
  QMenu* PopupMenuType;
  QAction* N1;
  QAction* N2;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QChartView* view_ = nullptr;
  int style_ = 1;
};

// The two-row dataset the Pareto chart draws: "Fname" ("数值", "累计百分比") and one float field
// per source row named by its trimmed fname.
void BuildParetoRows(dataset::ClientDataSet& source, dataset::ClientDataSet& out);

}  // namespace fis::app
