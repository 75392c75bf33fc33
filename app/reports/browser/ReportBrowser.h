// 报表浏览: the report templates listed, a template deleted with all its stored statements, a
// template's display workbook replaced from a file; 报表项目: the report-item dictionary.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FTsBase.h"

class QComboBox;
class QSortFilterProxyModel;
class QTableView;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

// The statements that delete a template, its verification rules and its stored statements, in
// the order they run: the cells first (by the headers' ids), then the headers, then the template.
std::vector<std::string> TemplateDeleteStatements(const std::string& reportNumber);
// True when the bytes are an .xlsx or .xls workbook that reads.
bool IsWorkbookBytes(const QByteArray& bytes);
// The workbook as the report's display template: the row with the lowest FtypeId replaced, or a
// type-1 row inserted. False (with the message shown) for bytes that are no workbook.
bool ImportDisplayTemplate(const std::string& reportNumber, const QByteArray& bytes);

class TFRptBrows : public app::TFTsBase {
 public:
  explicit TFRptBrows(QWidget* parent = nullptr);
  ~TFRptBrows() override;
  void Reload();
  std::string currentReport() const;
  bool selectReport(const std::string& number);
  bool DeleteCurrent();                      // 删除
  bool ImportCurrent(const QString& file = {});  // 导入模版; empty: the open dialog asks
  QTableView* grid() const { return grid_; }

 private:
  dataset::ClientDataSet list_;
  std::unique_ptr<app::CdsTableModel> model_;
  QTableView* grid_;
};

class TFReportItem : public app::TFTsBase {
 public:
  explicit TFReportItem(QWidget* parent = nullptr);
  ~TFReportItem() override;
  QComboBox* filterCombo() const { return filter_; }
  QTableView* grid() const { return grid_; }
  void ApplyFilter(const QString& note);  // "全部" removes it

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  std::unique_ptr<app::CdsTableModel> model_;
  std::unique_ptr<QSortFilterProxyModel> notes_;  // rows whose note equals the chosen one
  QComboBox* filter_;
  QTableView* grid_;
};

}  // namespace fis::reports
