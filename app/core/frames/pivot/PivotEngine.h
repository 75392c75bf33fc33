// The pivot cube: rows of a table cross-tabulated by dimensions in the row, column and page
// areas, with summaries of measure columns (eleven functions, nine sub-functions each) and
// calculated summaries, sort orders, totals, expand and collapse, and row-column swapping. No
// widgets: the result is a table of lines and values that the view, the chart data and the
// exports read (PivotTable.h).
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fis::app::pivot {

class PivotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- input: the table's columns, column-wise ----
struct PivotColumn {
  std::string name;
  bool numeric = false;
  std::vector<double> numbers;     // numeric columns
  std::vector<std::string> texts;  // every column: the value as text (the member caption)
  std::vector<char> nulls;         // 1 where the value is null
};

struct PivotRows {
  std::deque<PivotColumn> columns;  // grows only at the end: references stay valid
  size_t rowCount = 0;
  // Index of the column (names compare without case); -1 when there is none.
  int find(const std::string& name) const;
  // Appends a column and answers it (its vectors are filled by the caller to rowCount).
  PivotColumn& add(const std::string& name, bool numeric);
};

// ---- configuration ----
enum class PivotArea { Rows = 0, Columns = 1, Page = 2 };
enum class SortOrder { Database = 1, ByName = 2, ByNameDesc = 3 };
enum class TotalPlace { First = 1, Last = 2, None = 3 };

struct PivotDimension {
  std::string name;                // display name
  std::vector<std::string> fields; // columns; a composite dimension has more than one
  std::vector<std::string> partNames;
  PivotArea area = PivotArea::Rows;
  SortOrder sort = SortOrder::ByName;
  TotalPlace totals = TotalPlace::Last;
  // Page dimensions: the member keys let through (empty: all).
  std::set<std::string> pageFilter;
};

constexpr int kFunctionCount = 11;
constexpr int kSubFunctionCount = 9;
enum PivotFunction { fnSum, fnCount, fnAverage, fnMin, fnMax, fnVariance, fnStdDev, fnAvgDev, fnSkewness, fnKurtosis, fnMedian };
enum PivotSubFunction { sfValue, sfRowRank, sfColRank, sfRowPercent, sfColPercent, sfPrevRowDiff, sfPrevColDiff,
                        sfRowRunning, sfColRunning };

struct PivotSummary {
  std::string name;     // display name
  std::string field;    // the measure column; empty for a calculated summary
  std::string formula;  // calculated summary: the table's number columns stand for their function in the cell
  // visible[f][s]: sub-function s of function f is shown. A function is shown while one of its
  // sub-functions is, a summary while one of its functions is.
  std::array<std::array<bool, kSubFunctionCount>, kFunctionCount> visible{};
  std::array<std::string, kSubFunctionCount> subCaptions;  // empty: the default name
  bool calculated() const { return field.empty(); }
  bool functionVisible(int f) const;
  bool anyVisible() const;
  void hideAll();
  // Shows the function with its value sub-function.
  void showFunction(int f);
};

struct PivotConfig {
  std::vector<PivotDimension> dimensions;  // in area order as given
  std::vector<PivotSummary> summaries;
  std::array<std::string, kFunctionCount> functionNames;
  std::array<std::string, kSubFunctionCount> subFunctionNames;
  std::string totalCaption = "合计";
  PivotConfig();
};

// The caption of a summary's function and sub-function: summary name + "_" + function name +
// "_" + sub-function name (the summary's own caption of the sub-function when it has one).
std::string SummaryCaption(const PivotConfig& cfg, const PivotSummary& s, int function, int sub);

// The eleven functions over the values of a cell (empty when the function has no value for them).
std::optional<double> ApplyFunction(int function, std::vector<double>& values);

// ---- result ----
// A line of the row or the column axis: a member path (captions of the area's dimensions from
// the outermost), or the total of a path (the grand total has an empty path).
struct PivotLine {
  std::vector<std::string> path;
  std::vector<std::string> keys;  // member keys along the path
  bool total = false;
  bool expandable = false;  // a member with a further dimension beneath it
  bool expanded = false;
};

// One data column per (column line, data item).
struct PivotDataItem {
  int summary = 0, function = 0, sub = 0;
  std::string caption;  // summary name + "_" + function name + "_" + sub-function name
};

class PivotEngine {
 public:
  PivotEngine() = default;
  void setRows(std::shared_ptr<const PivotRows> rows) { rows_ = std::move(rows); }
  const PivotRows* rows() const { return rows_.get(); }
  PivotConfig& config() { return config_; }
  const PivotConfig& config() const { return config_; }

  // Builds the result from the rows and the configuration; raises PivotError for a dimension or
  // measure column the rows lack, or a calculated summary whose formula does not parse.
  void build();
  bool active() const { return active_; }
  void deactivate() { active_ = false; }

  // Rows and columns change places (page dimensions stay); rebuilds when active.
  void swap();
  // Every member of a dimension, or one member path of an area, expanded or collapsed; rebuilds
  // when active.
  void expandDimension(int dimension, bool expand);
  void expandAll(bool expand);
  void expandMember(PivotArea area, const std::vector<std::string>& keys, bool expand);
  // The members of a dimension (key and caption) in their sort order; after build().
  std::vector<std::pair<std::string, std::string>> members(int dimension) const;

  // The dimensions of an area in order (indexes into config().dimensions).
  std::vector<int> areaDimensions(PivotArea area) const;

  const std::vector<PivotLine>& rowLines() const { return rowLines_; }
  const std::vector<PivotLine>& columnLines() const { return colLines_; }
  const std::vector<PivotDataItem>& items() const { return items_; }
  int dataColumnCount() const { return static_cast<int>(colLines_.size() * items_.size()); }
  // The value of data column `column` (column line × items + item) in row line `row`.
  std::optional<double> value(int row, int column) const;
  int lineOfColumn(int column) const { return items_.empty() ? 0 : column / static_cast<int>(items_.size()); }
  const PivotDataItem& itemOfColumn(int column) const { return items_[column % items_.size()]; }

 private:
  struct Tree;
  std::shared_ptr<const PivotRows> rows_;
  PivotConfig config_;
  bool active_ = false;
  // Expansion: per dimension all members, and per member path (its keys from the outermost)
  // overrides; the path's length is the depth of the member.
  std::map<int, bool> dimensionExpanded_;
  std::map<std::vector<std::string>, bool> memberExpanded_[2];
  std::vector<std::vector<std::pair<std::string, std::string>>> members_;
  std::vector<PivotLine> rowLines_, colLines_;
  std::vector<PivotDataItem> items_;
  std::vector<std::optional<double>> cells_;  // rowLines × dataColumns
};

}  // namespace fis::app::pivot
