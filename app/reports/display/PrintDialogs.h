// The print dialogs of the statement grids: the printer setup, the page settings "页面设置"
// (driving SheetPrinter; loaded and saved as GBK ini files) and the preview "预览".
#pragma once

#include <QDialog>
#include <QFont>
#include <memory>

#include "SheetPrinter.h"
#include "SheetView.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace fis::reports {

// The print settings of one grid and the settings that have no place in SheetPrinter.
struct GridPrintSettings {
  sheet::PrintSettings print;
  QFont tableFont;        // kept with the settings; cells print in their own fonts
  int borderStyle = 1;    // 0 none, 1 grid lines
  int lineWidth = 1;
  qreal rowSpacingMm = 0, columnSpacingMm = 0;
  bool printPictures = true, displayTexts = true;
  QString pagePrefix, pageSeparator = QStringLiteral("/"), pageSuffix;
  bool previewOn = false;  // set after the settings dialog
};

// The settings of a grid (made on first use, dropped with the grid).
GridPrintSettings& PrintSettingsOf(QTableView& grid);
// GBK ini files of the settings.
void SavePrintSettings(const GridPrintSettings& s, const QString& iniFile);
bool LoadPrintSettings(GridPrintSettings& s, const QString& iniFile);
// The program's printer, shared by every print.
QPrinter& ProgramPrinter();

void ShowPrinterSetup();
// The dialog on the grid's settings; true after "确认".
bool ShowSheetPrintSettings(sheet::SheetView& grid);
bool ShowGridPrintSettings(QTableView& grid);
void ShowSheetPreview(sheet::SheetView& grid);
void ShowGridPreview(QTableView& grid);

// Any table as a sheet for printing: texts, sizes, hidden rows and columns and spans.
std::unique_ptr<sheet::SheetModel> SheetOfTable(const QTableView& table);

class TFPrintSettings : public QDialog {
  Q_OBJECT
 public:
  TFPrintSettings(GridPrintSettings& settings, QWidget* parent = nullptr);
  QTabWidget* pages() const { return pages_; }
  void toControls(const GridPrintSettings& s);
  void fromControls(GridPrintSettings& s) const;

 private:
  QWidget* general();
  QWidget* headerFooter();
  QWidget* margins();
  QWidget* personal();

  GridPrintSettings& target_;
  GridPrintSettings work_;
  QTabWidget* pages_;
  QComboBox *border_, *scope_, *titlePlace_, *datePlace_, *timePlace_, *pagePlace_, *dateFormat_;
  QSpinBox *lineWidth_, *repeatRows_, *repeatColumns_;
  QCheckBox *fitRows_, *fitColumns_, *center_, *pictures_, *displayTexts_;
  QLineEdit *title_, *prefix_, *separator_, *suffix_;
  QDoubleSpinBox *top_, *bottom_, *left_, *right_, *rowSpacing_, *columnSpacing_, *titleSpacing_;
  QRadioButton *portrait_, *landscape_;
};

class TFPreview : public QDialog {
  Q_OBJECT
 public:
  TFPreview(const sheet::SheetModel& sheet, const GridPrintSettings& settings, QWidget* parent = nullptr);
  ~TFPreview() override;
  QPrintPreviewWidget* preview() const { return preview_; }
  int pageCount() const;

 private:
  const sheet::SheetModel& sheet_;
  GridPrintSettings settings_;
  std::unique_ptr<QPrinter> printer_;
  QPrintPreviewWidget* preview_;
};

}  // namespace fis::reports
