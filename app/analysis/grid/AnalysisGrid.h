// The grid of the period analyses: a table view over a client dataset whose columns show chosen
// fields with titles that stack "a|b" into levels, a tick column storing 1/0, number formats,
// colours and hidden repeated values. The tax assessment and the evaluation use it too.
#pragma once

#include <QColor>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTableView>
#include <string>
#include <vector>

#include "ClientDataSet.h"

class QListWidget;

namespace fis::app {
class CdsTableModel;
}

namespace fis::analysis {

struct GridColumn {
  std::string field;        // empty: the column shows nothing
  std::string title;        // "a|b" stacks
  int width = 64;
  bool checkBox = false;    // shows the field as a tick storing 1 / 0
  bool hideRepeats = false; // a value equal to the row above is not shown
  QColor color;             // cell background, invalid for none
  std::string displayFormat;
};

class AnalysisGrid;

// The header that paints the stacked titles.
class StackedHeader : public QHeaderView {
 public:
  explicit StackedHeader(AnalysisGrid* grid);
  QSize sizeHint() const override;
  void setTitleColors(QColor text, QColor back);
  QColor titleText() const { return text_; }
  QColor titleBack() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  AnalysisGrid* grid_;
  QColor text_, back_;
};

// Formats, ticks, colours and hidden repeats over the dataset model.
class AnalysisGridModel : public QIdentityProxyModel {
 public:
  explicit AnalysisGridModel(AnalysisGrid* grid) : grid_(grid) {}
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  AnalysisGrid* grid_;
};

class AnalysisGrid : public QTableView {
 public:
  explicit AnalysisGrid(QWidget* parent = nullptr);
  ~AnalysisGrid() override;

  // Attaches a dataset (nullptr detaches); the columns are laid out again.
  void setDataSet(dataset::ClientDataSet* ds);
  dataset::ClientDataSet* dataSet() const { return ds_; }

  // Columns: ClearGridColumns keeps a grid of fewer than two columns as it is.
  std::vector<GridColumn>& columns() { return columns_; }
  const std::vector<GridColumn>& columns() const { return columns_; }
  void clearColumns();
  void addColumns(int count);
  // Shows the columns as they now stand (after any change of columns()).
  void applyColumns();

  // Re-reads the dataset after it changed.
  void refresh();
  int columnOfField(int fieldIndex) const;  // the grid column showing a field, -1 when none
  // The text a cell shows (formatted, repeats hidden, ticks as "1"/"0").
  std::string cellText(int row, int column) const;
  int rowCount() const;
  std::vector<std::string> titles() const;

  // The dataset's record number of the current row (1-based, 0 when none).
  int currentRecNo() const;
  // Puts the current cell on (row, column) and runs the click behaviour of that column.
  void clickCell(int row, int column);
  // Called after a click (and after a tick has been stored) with the grid column.
  std::function<void(int column)> onCellClicked;
  // The background of a whole row (by view row); an invalid colour leaves the row as it is.
  std::function<QColor(int row)> rowColor;

  StackedHeader* stackedHeader() const { return header_; }

 private:
  friend class AnalysisGridModel;
  friend class StackedHeader;
  const GridColumn* columnOfLogical(int logical) const;
  void handleClick(const QModelIndex& index);

  dataset::ClientDataSet* ds_ = nullptr;
  app::CdsTableModel* base_ = nullptr;
  AnalysisGridModel* proxy_;
  StackedHeader* header_;
  std::vector<GridColumn> columns_;
  std::vector<int> logicalOf_;  // grid column -> dataset field (-1 when none)
};

// Grid layouts of the analyses.
inline const QColor kCheckColumnColor{253, 250, 181};
inline const QColor kNameColumnColor{255, 220, 255};
inline constexpr const char* kFloatFormat = "###,##0.00;-###,##0.00; ";

// The 1st .. companyCount-th ticked companies of the check list ("<code>|<name>") into
// `companies`, and the contrast layout of their codes.
void BuildContrastDataSet(int companyCount, std::vector<std::string>& companies, dataset::ClientDataSet& ds,
                          const QListWidget* companyCheckList);
void ClearGridColumns(AnalysisGrid& grid);
void AddGridColumns(int count, AnalysisGrid& grid);
// Column 0 the tick on Fcheck ("选择", 30), column 1 Fname ("项目名称", 200), then three per company.
void SetupContrastColumns(int companyCount, AnalysisGrid& grid);
// Companies are "<code>|<name>" items. Mode 1 differences, mode 2 percentages; others change nothing.
void SetContrastCaptions(int mode, int companyCount, AnalysisGrid& grid, const std::vector<std::string>& companies);
void SetContrastFields(int mode, int companyCount, AnalysisGrid& grid, const std::vector<std::string>& companies);
// Column 0 the tick on Fcheck; column i field and width from "<field>|<width>".
void ApplyColumnFields(AnalysisGrid& grid, const std::vector<std::string>& list);
// Column i title and width from "<title>|<width>"; column 2 hides repeated values.
void ApplyColumnCaptions(AnalysisGrid& grid, const std::vector<std::string>& list);
// Count period columns after fixedCols, titled by BuildPeriodLabels, on FV1 ..; labels out.
void SetupPeriodColumns(int year, int month, int fixedCols, std::vector<std::string>& labels, AnalysisGrid& grid,
                        int count);
void FormatFloatColumns(AnalysisGrid& grid);
void ColorGridTitles(AnalysisGrid& grid);
// Colours the given columns: column 0 as the tick column, the others as name columns.
void ColorNameColumns(AnalysisGrid& grid, int count);

}  // namespace fis::analysis
