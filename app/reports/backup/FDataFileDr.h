// 数据文件备份恢复: the log of report data backups, and backup, restore, clear and log deletion.
#pragma once

#include <QString>

#include "ClientDataSet.h"
#include "FTsBase.h"

class QTableView;
class QToolButton;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class TFDataFileDr : public app::TFTsBase {
 public:
  explicit TFDataFileDr(QWidget* parent = nullptr);

  // The commands, with the folder or file a dialog would give (empty: ask).
  void BackupTo(const std::string& folder = {});
  void RestoreFrom(const std::string& file = {});
  void ClearData();
  void DeleteLog();

  void LoadLog();
  int logRows() const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption, const QString& hint);
  void showCompany();

  dataset::ClientDataSet log_;
  app::CdsTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
};

// Registers the window with the launcher.
void registerBackupWindows();

}  // namespace fis::reports
