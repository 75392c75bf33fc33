// The industry tree of the assessment and evaluation windows: the industries of vx_vocation
// nested by code prefix under the root "行业分类". Choosing a leaf picks that industry; any other
// node stands for all industries.
#pragma once

#include <QColor>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "ClientDataSet.h"

namespace fis::analysis {

inline constexpr const char* kIndustryRoot = "行业分类";
inline constexpr const char* kAllIndustries = "0000 全行业";
// Ordered by code, so that a parent always comes before the industries under it.
inline constexpr const char* kIndustrySql = "select * from vx_vocation order by FNumber";

// The node chosen: its code (the node text before the first blank), its text, and whether it
// is a leaf industry (Fdetail = 1).
struct IndustryChoice {
  std::string code;
  std::string text;
  bool leaf = false;
  // The node text for a leaf, "0000 全行业" otherwise.
  std::string industryText() const { return leaf ? text : kAllIndustries; }
};

// The status line of a choice: "行业类型选定为：" + text in blue for a leaf, "未选定具体行业" in red.
struct IndustryStatus {
  std::string text;
  QColor color;
};
IndustryStatus StatusOf(const IndustryChoice& c);

class IndustryTree : public QTreeWidget {
 public:
  explicit IndustryTree(QWidget* parent = nullptr);

  // Reads kIndustrySql through the session's data-access object.
  void load();
  // Fills the tree from rows with FNumber, FName and Fdetail.
  void loadRows(dataset::ClientDataSet& ds);

  IndustryChoice current() const;
  // Makes the node of a code current (the change handler runs); false when no node has it.
  bool selectCode(const std::string& code);

  // Called when the current node changes.
  std::function<void(const IndustryChoice&)> onChanged;

 private:
  IndustryChoice choiceOf(const QTreeWidgetItem* item) const;
};

}  // namespace fis::analysis
