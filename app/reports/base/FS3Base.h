// The base of the report work windows: a left pane for check lists (a quarter of the width)
// beside an upper and a lower pane, a second tool bar, the "全选"/"全清" menus of the check
// lists and the print menu whose commands the windows connect.
#pragma once

#include <QListWidget>
#include <QPointer>

#include "FTsBase.h"

class QAction;
class QMenu;
class QSplitter;

namespace fis::app {
class TToolBarEx;
}

namespace fis::reports {

class TFS3Base : public app::TFTsBase {
 public:
  explicit TFS3Base(QWidget* parent = nullptr);

  QSplitter* SpliH;     // pnLeft | SpliV
  QWidget* pnLeft;
  QSplitter* SpliV;     // PnTop over PnBottom
  QWidget* PnTop;
  QWidget* PnBottom;
  app::TToolBarEx* ToolBar2;

  // Check-list menus: tags 1 "全选", 2 "全清" in the first, 3 "全选", 4 "全清" in the second.
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  // "打印", "文件导出", "打印机设置".
  QMenu* PopupMenuTool;
  QAction* actPrint;
  QAction* actExport;
  QAction* actPrinterSetup;

  // Tags 1 and 3 check every item of the active check list, 2 and 4 clear them.
  void CheckListSelAllExecute(QAction* sender);
  // The check list the menu commands work on: the focused one, else the one whose menu was
  // opened last.
  QListWidget* activeCheckList() const;
  // Gives a check list the first (1) or the second (2) menu as its context menu.
  void attachCheckListMenu(QListWidget* list, int menu);

 private:
  QMenu* makeCheckListMenu(int firstTag);
  QPointer<QListWidget> lastMenuList_;
};

}  // namespace fis::reports
