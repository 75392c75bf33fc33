/*
 * Builds a tree widget from a flat table whose codes carry the hierarchy. CreateDataControl reads
 * the settings, opens the table with the code and number fields as its keys and then calls
 * RefreshView. Parents and texts are worked out as plain data before the widget items are made.
 * Row order matters throughout: a row arriving before its parent would be hung elsewhere.
 */
#include "FrameTree.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "FrmBase.h"
#include "Strings.h"

namespace fis::app {

namespace {
constexpr int kLevels = 10;  // the root and nine levels under it

std::vector<std::string> splitComma(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    // Empty items are kept so that positions hold: "All,,FNo" gives three items, and an empty
    // string gives one.
    size_t p = s.find(',', start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

std::string fieldText(dataset::ClientDataSet& ds, const std::string& name) {
  dataset::Field* f = name.empty() ? nullptr : ds.findField(name);
  return f ? text::trim(f->asString()) : std::string();
}
}  // namespace

TTreeCtrl TreeSettingsOf(const TFormTable& t) {
  TTreeCtrl c;
  const std::vector<std::string> items = splitComma(t.FTreeKey);
  if (t.FTreeKey.empty() || items.size() <= 3) return c;
  c.FTreeType = t.FTreeType;
  c.FTreeDiv = t.FTreeDiv;
  for (size_t i = 0; i < items.size() && i < 8; ++i) c.Items[i] = items[i];
  return c;
}

std::vector<TreeNodeSpec> FillTree(const std::vector<TreeRow>& rows, const std::string& rootCaption) {
  std::vector<TreeNodeSpec> nodes;
  nodes.push_back({-1, 0, "", rootCaption});
  int stack[kLevels] = {0};  // node index per level
  int level = 0;
  for (const TreeRow& r : rows) {
    // The stack holds the open branch. After codes 01 and 0101 the level is 2; code 0102 drops to
    // level 1, since 0101 does not begin it, and hangs under 01. Code 02 then drops to the root.
    const std::string code = text::trim(r.code);
    while (level > 0 && code.rfind(nodes[stack[level]].code, 0) != 0) --level;
    const int parent = stack[level];
    const int depth = std::min(level + 1, kLevels - 1);
    nodes.push_back({parent, level + 1, code, text::trim(r.number) + " " + text::trim(r.name)});
    // At level 9 the stack stays as it is, so deeper rows share that level-9 node as parent and
    // the array is not indexed past its end.
    if (depth == level + 1) {
      level = depth;
      stack[level] = static_cast<int>(nodes.size()) - 1;
    }
  }
  return nodes;
}

void FillTree(dataset::ClientDataSet& ds, QTreeWidget* tree, const std::string& rootCaption,
              const std::string& codeField, const std::string& numberField, const std::string& nameField) {
  tree->clear();
  std::vector<TreeRow> rows;
  if (ds.active() && !ds.isEmpty()) {
    tree->setUpdatesEnabled(false);
    // The scan moves the dataset's cursor, so the record number is kept and put back afterwards.
    const int keep = ds.recNo();
    for (ds.first(); !ds.eof(); ds.next())
      rows.push_back({fieldText(ds, codeField), fieldText(ds, numberField), fieldText(ds, nameField)});
    if (keep > 0) ds.setRecNo(keep);
  }
  const std::vector<TreeNodeSpec> nodes = FillTree(rows, rootCaption);
  std::vector<QTreeWidgetItem*> items;
  items.reserve(nodes.size());
  for (const TreeNodeSpec& n : nodes) {
    // A parent stands before its children in nodes, so its item exists already.
    auto* it = n.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[n.parent]);
    it->setText(0, QString::fromStdString(n.text));
    it->setData(0, Qt::UserRole, QString::fromStdString(n.code));
    items.push_back(it);
  }
  tree->setUpdatesEnabled(true);
  tree->setDragEnabled(true);
  tree->setDragDropMode(QAbstractItemView::InternalMove);
  if (!items.empty()) items[0]->setExpanded(true);
}

void TFrameTreeBase::LoadTreeSettings() {
  TreeCtrl = CurTable ? TreeSettingsOf(*CurTable) : TTreeCtrl{};
}

QWidget* TFrameTree::CreateDataControl(int index) {
  if (!tree_) {
    tree_ = new QTreeWidget(RzPnlFrameD);
    tree_->setObjectName("dxTreeView");
    tree_->setHeaderHidden(true);
  }
  if (static_cast<int>(Controls.size()) <= index) Controls.resize(index + 1, nullptr);
  LoadTreeSettings();
  std::string keys = TreeCtrl.CodeField();
  if (!TreeCtrl.NumberField().empty()) keys += (keys.empty() ? "" : ",") + TreeCtrl.NumberField();
  Form->OpenTable(Region, index, keys);
  RefreshView();
  return tree_;
}

void TFrameTree::RefreshView() {
  // Each refresh rebuilds the tree from nothing, so selection and expanded branches are not kept.
  if (!tree_ || !CurTable || !CurTable->DataSet) return;
  FillTree(*CurTable->DataSet, tree_, TreeCtrl.RootCaption(), TreeCtrl.CodeField(), TreeCtrl.NumberField(),
           TreeCtrl.NameField());
}

}  // namespace fis::app
