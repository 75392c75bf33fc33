// The cell, row and column format dialogs of the report designer. Each edits the program's
// cell-format record (CellFormats.h) and closes with its confirm result (1, 2, 3) or -1.
#pragma once

#include "FTsBase.h"
#include "CellFormats.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QPushButton;

namespace fis::reports {

class TFrmGridFormat : public app::TFTsBase {
  Q_OBJECT
 public:
  TFrmGridFormat(const QString& caption, int confirmResult, QWidget* parent = nullptr);
  int confirmResult() const { return result_; }
  QTabWidget* pages() const { return pages_; }
  // The number formats offered by category ("常规", "数值", "货币", "百分比").
  static const std::vector<std::pair<QString, QStringList>>& numberFormatTable();

  void reject() override { done(-1); }
  void confirm();  // the controls into the record, then the confirm result

 protected:
  virtual void store(TCellFormat& record) const;
  QWidget* addPage(const QString& title);

 private:
  void buildColours();
  void buildAlignment();
  void buildNumbers();
  void updateSamples();
  QPushButton* colourButton(QWidget* page, const QString& text, QColor& colour, QLabel*& swatch, int row);

  int result_;
  QTabWidget* pages_;
  QColor font_, start_, end_;
  QLabel *fontSwatch_ = nullptr, *startSwatch_ = nullptr, *endSwatch_ = nullptr;
  QComboBox *hAlign_ = nullptr, *vAlign_ = nullptr;
  QCheckBox* merge_ = nullptr;
  std::vector<QLabel*> samples_;
  QListWidget *categories_ = nullptr, *formats_ = nullptr;
  QLabel* numberSample_ = nullptr;
  QString numberFormat_;
};

class TFormatUnit : public TFrmGridFormat {
  Q_OBJECT
 public:
  explicit TFormatUnit(QWidget* parent = nullptr);
};

class TFormatRow : public TFrmGridFormat {
  Q_OBJECT
 public:
  explicit TFormatRow(QWidget* parent = nullptr);
  QSpinBox *firstRow, *lastRow, *height;
  QCheckBox *defaultHeight, *hidden;

 protected:
  void store(TCellFormat& record) const override;
};

class TFormatCol : public TFrmGridFormat {
  Q_OBJECT
 public:
  explicit TFormatCol(QWidget* parent = nullptr);
  QSpinBox *column, *width;
  QCheckBox *defaultWidth, *hidden;

 protected:
  void store(TCellFormat& record) const override;
};

}  // namespace fis::reports
