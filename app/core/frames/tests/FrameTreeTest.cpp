// The tree frame: prefix codes as a hierarchy, the settings from FTreeKey, and the frame on a
// list form's left region reading its table ordered by code and number.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "FrameTree.h"
#include "ListFormFixture.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// "code>parentCode" per node after the root, the parent given by code ("" = root).
std::vector<std::string> shape(const std::vector<TreeNodeSpec>& nodes) {
  std::vector<std::string> out;
  // Starts at 1 because the root's parent is -1 and cannot be used as an index. A node "0101"
  // under "01" gives "0101>01"; the root's code is empty, so "01" directly below it gives "01>".
  for (size_t i = 1; i < nodes.size(); ++i) out.push_back(nodes[i].code + ">" + nodes[nodes[i].parent].code);
  return out;
}

TEST(FillTreeTest, PrefixCodesNestUnderTheNearestMatchingRow) {
  struct Case {
    const char* name;
    std::vector<std::string> codes;
    std::vector<std::string> expected;
  };
  // The rows are read in order and the climb goes up from the row before. After "010101", the code
  // "0102" starts with neither "010101" nor "0101" but does start with "01", so it hangs there;
  // "9" matches none of them and ends at the root.
  const Case cases[] = {
      {"siblings and children", {"01", "0101", "0102", "02"}, {"01>", "0101>01", "0102>01", "02>"}},
      {"climbs to an ancestor", {"01", "0101", "010101", "0102", "02", "0201"},
       {"01>", "0101>01", "010101>0101", "0102>01", "02>", "0201>02"}},
      {"climbs to the root", {"01", "0101", "010101", "9"}, {"01>", "0101>01", "010101>0101", "9>"}},
      {"blanks around codes are trimmed", {" 01 ", "0101 "}, {"01>", "0101>01"}},
      {"no rows", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<TreeRow> rows;
    for (const std::string& code : c.codes) rows.push_back({code, code, "n"});
    const std::vector<TreeNodeSpec> nodes = FillTree(rows, "Root");
    // The root is made even when there are no rows, so nodes[0] can be read in all cases.
    ASSERT_FALSE(nodes.empty()) << c.name;
    EXPECT_EQ(nodes[0].text, "Root") << c.name;
    EXPECT_EQ(nodes[0].parent, -1) << c.name;
    EXPECT_EQ(shape(nodes), c.expected) << c.name;
  }
}

TEST(FillTreeTest, TwelveLevelsHangTheDeepestUnderLevelNine) {
  std::vector<TreeRow> rows;
  std::string code;
  // The codes are "1", "11", "111" and so on, each a prefix of the next, so nesting by prefix
  // alone would go twelve levels deep.
  for (int i = 0; i < 12; ++i) {
    code += "1";
    rows.push_back({code, code, "x"});
  }
  rows.push_back({"2", "2", "y"});
  const std::vector<TreeNodeSpec> nodes = FillTree(rows, "");
  // The root, twelve nested codes and the "2" added after them.
  ASSERT_EQ(nodes.size(), 14u);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(nodes[i].parent, i - 1) << i;
  // Nodes 10 to 12 become siblings under node 9 instead of going deeper, although "1111111111" is
  // a prefix of the code after it.
  for (int i = 10; i <= 12; ++i) EXPECT_EQ(nodes[i].parent, 9) << i;  // under "111111111"
  // A code with another start still finds its way back to the root after the level limit was
  // reached.
  EXPECT_EQ(nodes[13].parent, 0);
  // A node's text is the row's number, a blank and its name.
  EXPECT_EQ(nodes[3].text, "111 x");
}

TEST(FillTreeTest, SettingsNeedFourItems) {
  struct Case {
    const char* key;
    const char* root;
    const char* code;
    const char* name;
  };
  // With fewer than four items nothing is taken over, not even the caption "R" of the third case.
  // Items after the fourth are ignored, as the second case shows.
  const Case cases[] = {
      {"公司分组,FFullNumber,FNumber,FName", "公司分组", "FFullNumber", "FName"},
      {"R,C,N,M,a,b,c,d,e", "R", "C", "M"},
      {"R,C,N", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    TFormTable t;
    t.FTreeKey = c.key;
    const TTreeCtrl s = TreeSettingsOf(t);
    EXPECT_EQ(s.RootCaption(), c.root) << c.key;
    EXPECT_EQ(s.CodeField(), c.code) << c.key;
    EXPECT_EQ(s.NameField(), c.name) << c.key;
  }
}

class FrameTreeTest : public testing::ListFormTest {};

TEST_F(FrameTreeTest, TheLeftTreeReadsItsTableOrderedByCodeAndNumber) {
  addForm(71, 100, 500, 100, 0);
  // FTreeKey gives the root caption, then the code, number and name fields. The list beside the
  // tree reads the same table, so both regions ask for zq_Grp.
  addTable(71, 1, 300, "zq_Grp", "分组", {{"FTreeKey", Variant("分组,FCode,FNum,FName")}});
  addTable(71, 2, 100, "zq_Grp", "列表");
  addField(71, 1, 0, "FCode");
  addField(71, 1, 1, "FNum");
  addField(71, 1, 2, "FName");
  addField(71, 2, 0, "FCode");
  // These rows are already in tree order because the fake does not sort. The ordering itself is
  // checked on the statement below.
  tables["zq_Grp"] = makePacket({"FCode", "FNum", "FName"}, {{Variant("01"), Variant("01"), Variant("华东")},
                                                              {Variant("0101"), Variant("0101"), Variant("上海")},
                                                              {Variant("02"), Variant("02"), Variant("华北")}});
  TFrmStruts* f = open(7100101);
  auto* frame = dynamic_cast<TFrameTree*>(f->frame(rgLeft));
  ASSERT_NE(frame, nullptr);
  QTreeWidget* tree = frame->tree();
  ASSERT_NE(tree, nullptr);
  bool ordered = false;
  // Two regions read zq_Grp, so the loop looks for one statement holding both the table and the
  // order clause, wherever it stands in `sqls`.
  for (const std::string& s : sqls) {
    if (s.find("zq_Grp") != std::string::npos && s.find("Order by FCode,FNum") != std::string::npos) ordered = true;
  }
  EXPECT_TRUE(ordered);
  // The caption node is the single top item; the groups hang below it, "0101" inside "01" by its
  // prefix.
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "分组");
  EXPECT_TRUE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0).toStdString(), "01 华东");
  ASSERT_EQ(root->child(0)->childCount(), 1);
  EXPECT_EQ(root->child(0)->child(0)->text(0).toStdString(), "0101 上海");
}

TEST_F(FrameTreeTest, AShortTreeKeyLeavesAnUnnamedRoot) {
  addForm(72, 100, 500, 100, 0);
  // Two items are too few for the settings, so caption and field names all stay empty. The frame
  // must still build its tree, with a root that has no text.
  addTable(72, 1, 300, "zq_Grp", "分组", {{"FTreeKey", Variant("分组,FCode")}});
  addTable(72, 2, 100, "zq_Grp", "列表");
  addField(72, 1, 0, "FCode");
  addField(72, 2, 0, "FCode");
  tables["zq_Grp"] = makePacket({"FCode"}, {{Variant("01")}});
  TFrmStruts* f = open(7200101);
  auto* frame = dynamic_cast<TFrameTree*>(f->frame(rgLeft));
  ASSERT_NE(frame, nullptr);
  QTreeWidget* tree = frame->tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "");
}

}  // namespace
}  // namespace fis::app
