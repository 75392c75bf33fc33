/*
 * Builds the split work area and lets one handler serve the menus of several check lists.
 * attachCheckListMenu wires a list so that opening its menu focuses and remembers it; a chosen
 * action then passes its tag to CheckListSelAllExecute, which asks activeCheckList for the list to
 * change. Lists are attached after construction, since the constructor makes the menus.
 */
#include "FS3Base.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

#include "ToolBarEx.h"

namespace fis::reports {

namespace {
constexpr const char* kSelectAll = "全选";
constexpr const char* kClearAll = "全清";
}  // namespace

TFS3Base::TFS3Base(QWidget* parent) : app::TFTsBase(parent) {
  setWindowTitle("FS3Base");
  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  ToolBar2 = new app::TToolBarEx(workArea());
  ToolBar2->setObjectName("ToolBar2");
  ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  lay->addWidget(ToolBar2);

  SpliH = new QSplitter(Qt::Horizontal, workArea());
  SpliH->setObjectName("SpliH");
  pnLeft = new QWidget(SpliH);
  pnLeft->setObjectName("pnLeft");
  SpliV = new QSplitter(Qt::Vertical, SpliH);
  SpliV->setObjectName("SpliV");
  PnTop = new QWidget(SpliV);
  PnTop->setObjectName("PnTop");
  PnBottom = new QWidget(SpliV);
  PnBottom->setObjectName("PnBottom");
  SpliH->addWidget(pnLeft);
  SpliH->addWidget(SpliV);
  SpliH->setStretchFactor(0, 1);
  SpliH->setStretchFactor(1, 3);
  // The second size is found by subtraction so that both add up to the width: 801 gives 200 and
  // 601. The stretch factors 1 and 3 keep about that share when the window grows.
  SpliH->setSizes({width() / 4, width() - width() / 4});
  SpliV->setStretchFactor(0, 1);
  SpliV->setStretchFactor(1, 1);
  lay->addWidget(SpliH, 1);

  PopupMenu1 = makeCheckListMenu(1);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu2 = makeCheckListMenu(3);
  PopupMenu2->setObjectName("PopupMenu2");

  PopupMenuTool = new QMenu(this);
  PopupMenuTool->setObjectName("PopupMenuTool");
  actPrint = PopupMenuTool->addAction("打印");
  actExport = PopupMenuTool->addAction("文件导出");
  actPrinterSetup = PopupMenuTool->addAction("打印机设置");
}

QMenu* TFS3Base::makeCheckListMenu(int firstTag) {
  auto* menu = new QMenu(this);
  int tag = firstTag;
  for (const char* caption : {kSelectAll, kClearAll}) {
    QAction* a = menu->addAction(caption);
    a->setData(tag++);
    connect(a, &QAction::triggered, this, [this, a] { CheckListSelAllExecute(a); });
  }
  return menu;
}

QListWidget* TFS3Base::activeCheckList() const {
  // focusWidget() is the child of this window that last took focus, so it can still name a list
  // while an open menu holds the keyboard. lastMenuList_ is a QPointer and reads null once its
  // list is destroyed.
  if (auto* l = qobject_cast<QListWidget*>(focusWidget())) return l;
  return lastMenuList_;
}

void TFS3Base::CheckListSelAllExecute(QAction* sender) {
  QListWidget* list = activeCheckList();
  if (!sender || !list) return;
  const int tag = sender->data().toInt();
  // An action without data reads as tag 0 and ends here.
  if (tag < 1 || tag > 4) return;
  const Qt::CheckState state = tag == 1 || tag == 3 ? Qt::Checked : Qt::Unchecked;
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (item->flags() & Qt::ItemIsUserCheckable) item->setCheckState(state);
  }
}

void TFS3Base::attachCheckListMenu(QListWidget* list, int menu) {
  QMenu* m = menu == 2 ? PopupMenu2 : PopupMenu1;
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QPointer<QListWidget> guard(list);
  // Attach a list once, as a second call would add a second connection. The list is focused and
  // remembered before the menu opens, because popup() returns at once and the command runs later.
  connect(list, &QWidget::customContextMenuRequested, this, [this, guard, m](const QPoint& at) {
    if (!guard) return;
    guard->setFocus(Qt::PopupFocusReason);
    lastMenuList_ = guard;
    m->popup(guard->viewport()->mapToGlobal(at));
  });
}

}  // namespace fis::reports
