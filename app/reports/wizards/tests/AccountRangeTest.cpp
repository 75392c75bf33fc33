// The account-range check and the account tree builder over rows of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <map>

#include "FormulaWizards.h"

namespace fis::reports {
namespace {

// A ledger of a few accounts with their parent ids.
AccountLookup ledger(std::map<std::string, std::string> accounts) {
  // The map is captured by value because the returned lookup outlives the parameter. An unknown
  // code answers with found = false and an empty parent.
  return [accounts](const std::string& code) {
    AccountRow r;
    auto it = accounts.find(code);
    if (it != accounts.end()) r = {true, it->second};
    return r;
  };
}

// Each row is one call on the same small ledger. Reversed codes come back in ascending order, and
// equal codes shrink to one: "1001", "1001" gives "1001". With system type 1 the parents decide:
// 100201 and 100202 share 1002 and pass, 1001 and 2001 share "0" and pass, while 1001 and 100201
// do not.
TEST(AccountRange, ChecksInOrder) {
  const auto book = ledger({{"1001", "0"}, {"1002", "0"}, {"100201", "1002"}, {"100202", "1002"}, {"2001", "0"}});
  struct Case {
    const char *from, *to;
    int type;
    bool ok;
    const char* answerOrMessage;
  };
  for (const Case& c : std::vector<Case>{
           {"", "1001", 2, false, "科目代码不允许为空。"},
           {"   ", "", 2, false, "科目代码不允许为空。"},
           {"9999", "1001", 2, false, "起始科目代码不存在。"},
           {"1001", "9999", 2, false, "终止科目代码不存在。"},
           {"9999", "9998", 2, false, "起始科目代码不存在。"},  // the from-code is asked first
           {"1001", "100201", 2, false, "科目不为同级"},
           {"1002", "1001", 2, true, "1001:1002"},
           {"1001", "1001", 2, true, "1001"},
           {" 1001 ", "", 2, true, "1001"},  // an empty to-code takes the from-code
           {"100202", "100201", 1, true, "100201:100202"},
           {"1001", "100201", 1, false, "科目不是同一级"},  // other parents, system type 1
           {"1001", "2001", 1, true, "1001:2001"},
       }) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to + " type " + std::to_string(c.type));
    // The marker shows that a refused range leaves the caller's answer untouched, which the last
    // check of the loop relies on.
    std::string answer = "<unset>", message;
    EXPECT_EQ(CheckAccountRange(c.from, c.to, c.type, book, answer, message), c.ok);
    EXPECT_EQ(c.ok ? answer : message, c.answerOrMessage);
    if (!c.ok) EXPECT_EQ(answer, "<unset>");
  }
}

// A plain copy of a tree item, so the checks can index children without going through Qt calls.
struct Node {
  std::string caption;
  int image;
  std::vector<Node> children;
};
Node shape(const QTreeWidgetItem* i) {
  Node n{i->text(0).toStdString(), i->data(0, kImageRole).toInt(), {}};
  for (int k = 0; k < i->childCount(); ++k) n.children.push_back(shape(i->child(k)));
  return n;
}

// The rows come in code order and each hangs under the code it extends: 10010101 under 100101,
// that under 1001. Image 1 marks the two that have children, 3 the leaves, 0 the root.
TEST(CodeTree, NestsByPrefixAndMarksLeaves) {
  std::unique_ptr<QTreeWidgetItem> root(BuildCodeTree(
      {{"1001", "库存现金"}, {"100101", "人民币"}, {"10010101", "总部"}, {"1002", "银行存款"}, {" 2001 ", "短期借款 "}},
      "资产"));
  const Node t = shape(root.get());
  EXPECT_EQ(t.caption, "资产");
  EXPECT_EQ(t.image, 0);
  // Asserted rather than expected, since the lines below index into the children and would run
  // past the end of a shorter list.
  ASSERT_EQ(t.children.size(), 3u);
  EXPECT_EQ(t.children[0].caption, "1001 库存现金");
  EXPECT_EQ(t.children[0].image, 1);
  ASSERT_EQ(t.children[0].children.size(), 1u);
  EXPECT_EQ(t.children[0].children[0].image, 1);
  ASSERT_EQ(t.children[0].children[0].children.size(), 1u);
  EXPECT_EQ(t.children[0].children[0].children[0].caption, "10010101 总部");
  EXPECT_EQ(t.children[0].children[0].children[0].image, 3);
  EXPECT_EQ(t.children[1].caption, "1002 银行存款");
  EXPECT_EQ(t.children[1].image, 3);
  EXPECT_EQ(t.children[2].caption, "2001 短期借款");  // trimmed
  EXPECT_EQ(t.children[2].image, 3);
}

TEST(CodeTree, ChainsDeeperThanNineLevelsAttachLikeTheOthers) {
  std::vector<CodeRow> rows;
  // The code grows by one digit per level, added after the level is raised: "1", "12", "123" and
  // so on to "1234567890" at level 10.
  std::string code = "1";
  for (int level = 1; level <= 10; ++level, code += std::to_string(level % 10))
    rows.push_back({code, "L" + std::to_string(level)});
  rows.push_back({"2", "next"});
  std::unique_ptr<QTreeWidgetItem> root(BuildCodeTree(rows, "root"));
  const QTreeWidgetItem* i = root.get();
  for (int level = 1; level <= 10; ++level) {
    // Only the root has two children, the chain and the row "2" that follows it. That last row
    // checks that the builder climbs back from the tenth level to the top.
    ASSERT_EQ(i->childCount(), level == 1 ? 2 : 1) << "level " << level;
    i = i->child(0);
    EXPECT_EQ(i->text(0).section(' ', 1).toStdString(), "L" + std::to_string(level));
    EXPECT_EQ(i->data(0, kImageRole).toInt(), level == 10 ? 3 : 1);
  }
  EXPECT_EQ(root->child(1)->text(0).toStdString(), "2 next");
  EXPECT_EQ(root->child(1)->data(0, kImageRole).toInt(), 3);
}

// An empty list is no error: the root still comes back, with image 0 rather than the leaf image.
TEST(CodeTree, NoRowsGivesTheRootAlone) {
  std::unique_ptr<QTreeWidgetItem> root(BuildCodeTree({}, "表外"));
  EXPECT_EQ(root->childCount(), 0);
  EXPECT_EQ(root->data(0, kImageRole).toInt(), 0);
}

}  // namespace
}  // namespace fis::reports
