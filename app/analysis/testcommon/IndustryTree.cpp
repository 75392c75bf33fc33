/*
 * Turns the rows of an industry query into a tree and tells a listener which node is chosen. load
 * runs the query and hands the data set to loadRows, which stores each node's leaf flag under
 * kLeafRole. From then on choiceOf reads text, code and flag back from the node, for onChanged as
 * well as for current and selectCode.
 */
#include "IndustryTree.h"

#include <map>

#include "DataSetHelpers.h"
#include "FrameTree.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
// One above Qt::UserRole, where loadRows finds the node's code.
constexpr int kLeafRole = Qt::UserRole + 1;
constexpr const char* kLeafStatus = "行业类型选定为：";
constexpr const char* kNoLeafStatus = "未选定具体行业";
}  // namespace

IndustryStatus StatusOf(const IndustryChoice& c) {
  if (c.leaf) return {kLeafStatus + c.text, QColor(0, 0, 255)};
  return {kNoLeafStatus, QColor(255, 0, 0)};
}

IndustryTree::IndustryTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    if (item && onChanged) onChanged(choiceOf(item));
  });
}

void IndustryTree::load() {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, kIndustrySql);
  loadRows(ds);
}

void IndustryTree::loadRows(dataset::ClientDataSet& ds) {
  std::map<std::string, bool> leaf;
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next())
      leaf[text::trim(ds.fieldByName("FNumber").asString())] = ds.fieldByName("Fdetail").asInteger() == 1;
  // Keeps currentItemChanged, and so onChanged, quiet while nodes are built and their leaf flags
  // are still missing.
  blockSignals(true);
  app::FillTree(ds, this, kIndustryRoot, "FNumber", "FNumber", "FName");
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setDragEnabled(false);
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    // A node without a parent is never a leaf, nor is a code absent from the rows.
    const auto found = leaf.find((*it)->data(0, Qt::UserRole).toString().toStdString());
    (*it)->setData(0, kLeafRole, (*it)->parent() != nullptr && found != leaf.end() && found->second);
  }
  expandAll();
  blockSignals(false);
}

IndustryChoice IndustryTree::choiceOf(const QTreeWidgetItem* item) const {
  IndustryChoice c;
  if (!item) return c;
  c.text = item->text(0).toStdString();
  // "0000 全行业" gives "0000"; without a blank, find returns npos and the whole text is the code.
  c.code = c.text.substr(0, c.text.find(' '));
  c.leaf = item->data(0, kLeafRole).toBool();
  return c;
}

IndustryChoice IndustryTree::current() const { return choiceOf(currentItem()); }

bool IndustryTree::selectCode(const std::string& code) {
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    if ((*it)->parent() && choiceOf(*it).code == code) {
      setCurrentItem(*it);
      return true;
    }
  }
  return false;
}

}  // namespace fis::analysis
