// The tree frame: the rows of a table as a tree whose hierarchy comes from prefix codes. A row
// hangs under the nearest row above it whose code begins its own; the table is read ordered by
// code and number, so children follow their parents.
#pragma once

#include <string>
#include <vector>

#include "FrameBase.h"

class QTreeWidget;

namespace fis::app {

// The tree settings of a table: the root caption and the code, number and name fields of the
// comma list FTreeKey (items 4-7 kept).
struct TTreeCtrl {
  int FTreeType = 0;
  std::string FTreeDiv;
  std::string Items[8];
  const std::string& RootCaption() const { return Items[0]; }
  const std::string& CodeField() const { return Items[1]; }
  const std::string& NumberField() const { return Items[2]; }
  const std::string& NameField() const { return Items[3]; }
};

// FTreeKey with four or more items fills the settings; fewer leave them empty.
TTreeCtrl TreeSettingsOf(const TFormTable& t);

// One row read for the tree and the node it became: the node's parent (an index into the
// answer, -1 for the root), its depth under the root, code and text.
struct TreeRow {
  std::string code, number, name;
};
struct TreeNodeSpec {
  int parent = -1;
  int level = 0;
  std::string code;
  std::string text;
};
// Node 0 is the root; node k + 1 is row k. The level stack has ten entries (root and levels
// 1-9); a row that would nest deeper hangs under the level-9 node.
std::vector<TreeNodeSpec> FillTree(const std::vector<TreeRow>& rows, const std::string& rootCaption);
// Fills the tree from the dataset's rows (trimmed code, "number name"); the root is expanded.
void FillTree(dataset::ClientDataSet& ds, QTreeWidget* tree, const std::string& rootCaption,
              const std::string& codeField, const std::string& numberField, const std::string& nameField);

class TFrameTreeBase : public TFrameBase {
  Q_OBJECT
 public:
  using TFrameBase::TFrameBase;
  virtual void LoadTreeSettings();
  TTreeCtrl TreeCtrl;
};

class TFrameTree : public TFrameTreeBase {
  Q_OBJECT
 public:
  using TFrameTreeBase::TFrameTreeBase;
  QWidget* CreateDataControl(int index) override;
  void RefreshView() override;
  QTreeWidget* tree() const { return tree_; }

 private:
  QTreeWidget* tree_ = nullptr;
};

}  // namespace fis::app
