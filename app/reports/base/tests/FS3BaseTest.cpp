// The report work-form base: panes, menus and the select-all commands on the active check list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "FS3Base.h"
#include "ToolBarEx.h"
#include "../../../core/tests/FakeData.h"

namespace fis::reports {
namespace {

// The items belong to the list they are built with and read "000|公司", "001|公司" and so on. The
// start state is set explicitly because an item without one shows no box.
QListWidget* checkList(QWidget* parent, int n, Qt::CheckState start) {
  auto* l = new QListWidget(parent);
  for (int i = 0; i < n; ++i) {
    auto* item = new QListWidgetItem(QString("00%1|公司").arg(i), l);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(start);
  }
  return l;
}

int checkedCount(QListWidget* l) {
  int n = 0;
  // The comparison adds 1 for a checked item and 0 otherwise.
  for (int i = 0; i < l->count(); ++i) n += l->item(i)->checkState() == Qt::Checked;
  return n;
}

class FS3BaseTest : public ::testing::Test {
 protected:
  void SetUp() override { app::testing::ensureQtApp(); }
};

TEST_F(FS3BaseTest, PanesAndMenus) {
  TFS3Base f;
  f.resize(800, 600);
  f.show();
  // The splitter takes its real sizes only once the window is shown and its events have run.
  QApplication::processEvents();
  EXPECT_EQ(f.SpliH->orientation(), Qt::Horizontal);
  EXPECT_EQ(f.SpliV->orientation(), Qt::Vertical);
  EXPECT_EQ(f.SpliH->widget(0), f.pnLeft);
  EXPECT_EQ(f.SpliH->widget(1), f.SpliV);
  EXPECT_EQ(f.SpliV->widget(0), f.PnTop);
  EXPECT_EQ(f.SpliV->widget(1), f.PnBottom);
  const auto sizes = f.SpliH->sizes();
  ASSERT_EQ(sizes.size(), 2);
  // At 800 wide the left pane gets about 200; the tolerance leaves room for the handle and minimum
  // sizes.
  EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 0.25, 0.05);
  // QRect::bottom() is the last row inside: a bar 30 high at 0 ends at 29 and the splitter can
  // start at 30.
  EXPECT_LT(f.ToolBar2->geometry().bottom(), f.SpliH->geometry().top() + 1);
  struct Menu {
    QMenu* menu;
    std::vector<std::pair<QString, int>> items;
  };
  for (const Menu& m : {Menu{f.PopupMenu1, {{"全选", 1}, {"全清", 2}}}, Menu{f.PopupMenu2, {{"全选", 3}, {"全清", 4}}}}) {
    const auto actions = m.menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(m.items.size()));
    for (size_t i = 0; i < m.items.size(); ++i) {
      EXPECT_EQ(actions[qsizetype(i)]->text(), m.items[i].first);
      EXPECT_EQ(actions[qsizetype(i)]->data().toInt(), m.items[i].second);
    }
  }
  QStringList tool;
  for (QAction* a : f.PopupMenuTool->actions()) tool << a->text();
  EXPECT_EQ(tool, (QStringList{"打印", "文件导出", "打印机设置"}));
}

TEST_F(FS3BaseTest, TagsOneAndThreeCheckTwoAndFourClearTheActiveList) {
  TFS3Base f;
  auto* lay = new QVBoxLayout(f.pnLeft);
  QListWidget* a = checkList(f.pnLeft, 3, Qt::Unchecked);
  QListWidget* b = checkList(f.pnLeft, 4, Qt::Checked);
  lay->addWidget(a);
  lay->addWidget(b);
  f.attachCheckListMenu(a, 1);
  f.attachCheckListMenu(b, 2);
  f.show();
  f.activateWindow();
  QApplication::processEvents();
  struct Case {
    QListWidget* focus;
    QMenu* menu;
    int action;
    int checkedA, checkedB;
  };
  // State carries over from case to case, starting at 0 of 3 and 4 of 4: check a (3, 4), clear b
  // (3, 0), clear a (0, 0), check b (0, 4). The last case uses the second menu on a, which shows
  // that the focus and not the menu picks the list.
  for (const Case& c : {Case{a, f.PopupMenu1, 0, 3, 4}, Case{b, f.PopupMenu2, 1, 3, 0}, Case{a, f.PopupMenu1, 1, 0, 0},
                        Case{b, f.PopupMenu2, 0, 0, 4}, Case{a, f.PopupMenu2, 0, 3, 4}}) {
    c.focus->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(f.activeCheckList(), c.focus);
    c.menu->actions()[c.action]->trigger();
    EXPECT_EQ(checkedCount(a), c.checkedA);
    EXPECT_EQ(checkedCount(b), c.checkedB);
  }
  // A context menu makes its list the active one even without focus.
  a->clearFocus();
  QApplication::processEvents();
  emit b->customContextMenuRequested(QPoint(2, 2));
  // popup() returned at once, so the menu is closed here before its action is triggered directly.
  f.PopupMenu2->hide();
  EXPECT_EQ(f.activeCheckList(), b);
  f.PopupMenu2->actions()[1]->trigger();
  EXPECT_EQ(checkedCount(b), 0);
  EXPECT_EQ(checkedCount(a), 3);
}

}  // namespace
}  // namespace fis::reports
