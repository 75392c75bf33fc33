// 公司信息维护: the companies whose statements are kept, or the own company alone; provinces
// and their areas as pick lists, and the company's Word cover.
#pragma once

#include <QStringList>

#include "ClientDataSet.h"
#include "FTsBase.h"

class QTableView;
class QToolButton;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class CompanyGridModel;

class TFwhCompany : public app::TFTsBase {
 public:
  // ownCompanyOnly: the own company "001" alone, its number read-only, no adding or deleting.
  explicit TFwhCompany(bool ownCompanyOnly, QWidget* parent = nullptr);

  void Load();
  void AddCompany();     // "增加"
  void DeleteCompany();  // "删除"
  bool Save();           // "保存"; false when the server refused the changes
  void ImportCover();    // "导入Word模板"
  void ExportCover();    // "导出Word模板"
  void OpenCover();      // "打开Word模板"

  // The province column's list, and the area column's list for the province last chosen.
  const QStringList& provinceNames() const { return provinces_; }
  const QStringList& areaNames() const { return areas_; }
  // Sets the province of a row (0-based) and gives the area list the province's areas.
  void ChooseProvince(int row, const QString& province);
  // The area list replaced by the areas of the province.
  void LoadAreas(const QString& province);

  bool ownCompanyOnly() const { return own_; }
  bool selectRow(int row);
  int currentRow() const;
  dataset::ClientDataSet& companies() { return comp_; }
  QTableView* grid() const { return grid_; }

 private:
  bool requireRow();
  void refreshKeepingRow();
  QToolButton* addTool(const char* name, const QString& caption);
  bool own_;
  dataset::ClientDataSet comp_;
  app::CdsTableModel* model_ = nullptr;
  CompanyGridModel* view_ = nullptr;
  QTableView* grid_ = nullptr;
  QStringList provinces_;
  QStringList areas_;
  QString areasOf_;
};

// Registers the company window with the launcher.
void registerLinkWindows();

}  // namespace fis::reports
