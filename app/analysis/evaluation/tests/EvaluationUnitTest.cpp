// The evaluation's steps with the script host replaced by a recording fake: the three calls and
// their vector items, the answer split, the qualitative packet, the row colours, the judge
// vector.
#include <gtest/gtest.h>

#include "../../../core/tests/FakeData.h"
#include "ClientDataSet.h"
#include "EvaluationSteps.h"
#include "RecordingHost.h"
#include "SilentAbort.h"
#include "TestJudge.h"
#include "TestTemplates.h"

namespace fis::analysis {
namespace {

using com::Variant;
using testing::IndicatorPacket;
using testing::RecordingHost;

// Only the first bar separates, so "a|b|c" gives score "a" and conclusion "b|c". Without a bar the
// whole text is the conclusion and the score stays empty, while "90|" is a score with an empty
// conclusion.
TEST(EvaluationAnswer, SplitsAtTheFirstBar) {
  const struct {
    const char* answer;
    const char* score;
    const char* conclusion;
  } cases[] = {{"82.5|良好", "82.5", "良好"}, {"无分隔", "", "无分隔"}, {"|x", "", "x"}, {"a|b|c", "a", "b|c"},
               {"", "", ""}, {"90|", "90", ""}};
  for (const auto& c : cases) {
    const EvaluationAnswer a = SplitAnswer(c.answer);
    EXPECT_EQ(a.score, c.score) << c.answer;
    EXPECT_EQ(a.conclusion, c.conclusion) << c.answer;
  }
}

// Rows of a packet as "a,b" texts, and its field names.
std::vector<std::string> packetRows(const Variant& packet, std::vector<std::string>* fields = nullptr) {
  dataset::ClientDataSet ds;
  ds.setData(packet);
  if (fields)
    for (int i = 0; i < ds.fieldCount(); ++i) fields->push_back(ds.field(i).fieldName());
  std::vector<std::string> out;
  for (ds.first(); !ds.eof(); ds.next()) {
    std::string r;
    // The comma goes before every field but the first, so an empty last field still shows as a
    // trailing comma, which the grid cases below count on.
    for (int i = 0; i < ds.fieldCount(); ++i) r += (i ? "," : "") + ds.field(i).asString();
    out.push_back(r);
  }
  return out;
}

// Rows and columns count from 1 and the end row is included, so 3 to 5 gives three rows. A -1
// stands for an empty setting and yields flag 0 with an empty text. Cells past the grid come out
// empty instead of failing, and a start after the end still gives a packet with its fields, but
// without rows.
TEST(QualitativeData, PacketFromTheGridArea) {
  sheet::SheetModel grid(6, 3);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 3; ++c) grid.setText(r, c, QString("r%1c%2").arg(r).arg(c));
  const struct {
    const char* name;
    int start, end, cols;
    int flag;
    std::vector<std::string> fields, rows;  // no fields: an empty text
  } cases[] = {
      {"rows 3-5, two columns", 3, 5, 2, 1, {"Fv1", "Fv2"}, {"r3c1,r3c2", "r4c1,r4c2", "r5c1,r5c2"}},
      {"empty column count", 3, 5, -1, 0, {}, {}},
      {"empty start row", -1, 5, 2, 0, {}, {}},
      {"empty end row", 3, -1, 2, 0, {}, {}},
      {"a column past the grid", 6, 6, 4, 1, {"Fv1", "Fv2", "Fv3", "Fv4"}, {"r6c1,r6c2,r6c3,"}},
      {"a row past the grid", 6, 7, 1, 1, {"Fv1"}, {"r6c1", ""}},
      {"start after end", 5, 3, 2, 1, {"Fv1", "Fv2"}, {}},
  };
  for (const auto& c : cases) {
    const QualitativeData q = BuildQualitativeData(grid, c.start, c.end, c.cols);
    EXPECT_EQ(q.flag, c.flag) << c.name;
    // An empty field list marks the cases without a packet. They must leave the loop here, because
    // their text cannot be loaded into a dataset as a packet.
    if (c.fields.empty()) {
      ASSERT_TRUE(q.packet.isString()) << c.name;
      EXPECT_EQ(q.packet.str(), "") << c.name;
      continue;
    }
    std::vector<std::string> fields;
    EXPECT_EQ(packetRows(q.packet, &fields), c.rows) << c.name;
    EXPECT_EQ(fields, c.fields) << c.name;
  }
}

TEST(QualitativeData, FormulaCellsGiveTheirShownValue) {
  sheet::SheetModel grid(3, 2);
  grid.setText(1, 1, "合计");
  grid.setText(1, 2, "=1+2");
  // The cell holds the formula text and its value 3 separately. The packet has to carry "3", not
  // "=1+2".
  grid.setValue(1, 2, sheet::CellValue::ofNumber(3));
  const QualitativeData q = BuildQualitativeData(grid, 1, 1, 2);
  EXPECT_EQ(packetRows(q.packet), std::vector<std::string>{"合计,3"});
}

// The type may arrive as text or as an integer, and both are accepted. An unknown number, an empty
// or null value and a text that is no number all give an invalid QColor, which means the row has
// no colour of its own.
TEST(IndicatorRows, ColourByTypeName) {
  const struct {
    Variant type;
    QColor color;
  } cases[] = {{Variant("1"), QColor(255, 255, 255)}, {Variant(int32_t{2}), QColor(0xEF, 0xED, 0xF1)},
               {Variant("3"), QColor(0xFA, 0xF7, 0xAF)}, {Variant("4"), QColor()},
               {Variant(), QColor()}, {Variant::null(), QColor()}, {Variant("x"), QColor()}};
  for (const auto& c : cases) EXPECT_EQ(IndicatorRowColor(c.type), c.color) << c.type.debugString();
}

class EvaluationStepsTest : public app::testing::SessionTest {
 protected:
  // The base set-up comes first, since it prepares the session whose data and script objects are
  // replaced here. The test keeps its own pointer to the host, so it can queue answers and read
  // the recorded runs afterwards.
  void SetUp() override {
    SessionTest::SetUp();
    app::session().DataObj = app::testing::makeDemoDataObj();
    host = std::make_shared<RecordingHost>();
    app::session().ScriptObj = host;
    choice.year = 2006, choice.quarter = 4, choice.month = 12, choice.periodMode = 0;
    choice.industry = "0101 制造业";
    choice.size = "大型企业";
    choice.item = "GX-001|功效系数评价";
  }
  // Runs the steps inside guarded, so a step that fails leaves ok at false instead of ending the
  // test with an exception. The callback returns a fixed marker with flag 1 and counts its calls
  // when a counter is given.
  bool run(dataset::ClientDataSet& ds, EvaluationAnswer& a, int* qualitativeCalls = nullptr) {
    bool ok = false;
    app::guarded([&] {
      ok = RunEvaluationSteps(
          "script", choice,
          [qualitativeCalls] {
            if (qualitativeCalls) ++*qualitativeCalls;
            return QualitativeData{Variant("QUAL"), 1};
          },
          ds, a);
    });
    return ok;
  }
  std::shared_ptr<RecordingHost> host;
  EvaluationChoice choice;
};

TEST_F(EvaluationStepsTest, ThreeRunsWithTheirItems) {
  const Variant rows = IndicatorPacket({"1", "2", "3"});
  // Answers are used up in the order they are queued, one for each step. The second is a number on
  // purpose: step 3 must receive it as the text "85.4".
  host->answer(rows);
  host->answer(Variant(85.4));
  host->answer(Variant("85.32|良好"));
  dataset::ClientDataSet ds;
  EvaluationAnswer a;
  ASSERT_TRUE(run(ds, a));
  EXPECT_EQ(a.score, "85.32");
  EXPECT_EQ(a.conclusion, "良好");
  ASSERT_EQ(host->runs().size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(host->runs()[n].script, "script");
    // Items 0-9 with the base period equal to the current one, 13-15 from the window.
    const std::vector<std::string> head{"scnn", "001", "2006", "4", "12", "0", "2006", "4", "12", "0"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(host->item(n, i).toStringOr(), head[i]) << "run " << n << " item " << i;
    EXPECT_EQ(host->item(n, 13).toStringOr(), "0101 制造业");
    EXPECT_EQ(host->item(n, 14).toStringOr(), "大型企业");
    EXPECT_EQ(host->item(n, 15).toStringOr(), "GX-001|功效系数评价");
    // The step number counts from 1, so run 0 carries 1 and run 2 carries 3. It is how one script
    // text tells the three runs apart.
    EXPECT_EQ(host->item(n, 24).toInt32(), static_cast<int>(n) + 1);
    EXPECT_TRUE(host->item(n, 11).isEmpty());
    EXPECT_TRUE(host->item(n, 12).isEmpty());
  }
  // Step 1: no step data; step 2: step 1's rows; step 3: the step-2 answer as text and the
  // qualitative data with its flag.
  EXPECT_TRUE(host->item(0, 20).isEmpty());
  EXPECT_TRUE(host->item(0, 10).isEmpty());
  EXPECT_TRUE(host->item(0, 25).isEmpty());
  // The packets are compared by their decoded rows, so the check does not depend on how the
  // Variant stores them.
  EXPECT_EQ(packetRows(host->item(1, 20)), packetRows(rows));
  EXPECT_TRUE(host->item(1, 10).isEmpty());
  EXPECT_TRUE(host->item(1, 25).isEmpty());
  EXPECT_EQ(host->item(2, 10), Variant("85.4"));
  EXPECT_EQ(host->item(2, 20), Variant("QUAL"));
  EXPECT_EQ(host->item(2, 25).toInt32(), 1);
  EXPECT_EQ(ds.recordCount(), 3);
}

// The host fails on the second run, so there is no third. The qualitative callback must not have
// been called either, because its data is needed only for step 3, and the answer keeps its empty
// score.
TEST_F(EvaluationStepsTest, AFailingStepEndsTheRun) {
  host->answer(IndicatorPacket({"1"}));
  host->fail("脚本错误: 第 3 行");
  dataset::ClientDataSet ds;
  EvaluationAnswer a;
  int qualitative = 0;
  EXPECT_FALSE(run(ds, a, &qualitative));
  EXPECT_EQ(host->runs().size(), 2u);
  EXPECT_EQ(qualitative, 0);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"脚本错误: 第 3 行"});
  EXPECT_EQ(a.score, "");
}

TEST_F(EvaluationStepsTest, AStepOneAnswerThatIsNoPacketShowsTheDatasetMessage) {
  std::string expected;
  // The expected message is taken from the dataset itself by giving it the same bad value, so the
  // test does not depend on the wording.
  try {
    dataset::ClientDataSet probe;
    probe.setData(Variant("没有数据包"));
  } catch (const std::exception& e) {
    expected = e.what();
  }
  // Without this check, a probe that did not throw would leave an empty text to compare with.
  ASSERT_FALSE(expected.empty());
  host->answer(Variant("没有数据包"));
  dataset::ClientDataSet ds;
  EvaluationAnswer a;
  EXPECT_FALSE(run(ds, a));
  EXPECT_EQ(host->runs().size(), 1u);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{expected});
}

// The choice names no industry and no size, so items 13 and 14 show the defaults for all
// industries. The folder "/tmp/out/" loses its closing slash, and item 10 stays empty because no
// earlier step has an answer to pass on.
TEST(WordRun, VectorItems) {
  EvaluationChoice c;
  c.year = 2006, c.quarter = 4, c.month = 12, c.periodMode = 0;
  c.item = "GX-001|功效系数评价";
  const Variant v = WordRunVector(c, "演示公司甲", "/tmp/out/", {Variant("QUAL"), 1});
  EXPECT_EQ(v.at(1), Variant("001"));
  EXPECT_EQ(v.at(11), Variant("演示公司甲"));
  EXPECT_EQ(v.at(12), Variant("/tmp/out"));
  EXPECT_EQ(v.at(13), Variant("0000 全行业"));
  EXPECT_EQ(v.at(14), Variant("全行业"));
  EXPECT_EQ(v.at(15), Variant("GX-001|功效系数评价"));
  EXPECT_EQ(v.at(20), Variant("QUAL"));
  EXPECT_EQ(v.at(24).toInt32(), 1);
  EXPECT_EQ(v.at(25).toInt32(), 1);
  EXPECT_TRUE(v.at(10).isEmpty());
}

// The first case carries its own company and period through, and the second has an empty company
// and so takes the placeholders. In both, the folder and the template number are filled in the
// same way.
TEST(JudgeVector, FromACreditWindowAndOnItsOwn) {
  const struct {
    const char* name;
    JudgeContext ctx;
    std::vector<std::string> items;  // 0..8
  } cases[] = {
      {"credit window", {"002", 2007, 2, 1, 3}, {"", "002", "2007", "2", "1", "3", "/out", "A-Test-001", ""}},
      {"on its own", {}, {"", "sCompNumber", "2006", "1", "1", "0", "/out", "A-Test-001", ""}},
  };
  for (const auto& c : cases) {
    const Variant v = JudgeVector(c.ctx, "/out");
    ASSERT_EQ(v.lowBound(), 0);
    ASSERT_EQ(v.highBound(), 8) << c.name;
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(v.at(i).toStringOr(), c.items[i]) << c.name << " item " << i;
    // The text comparison above cannot tell an empty Variant from an empty string, so item 8 is
    // checked once more by its kind.
    EXPECT_TRUE(v.at(8).isEmpty());
  }
}

// The statements are compared character by character, including the double space after "and". In
// the deletion the quote in O'K is doubled in all four statements, which are joined by line breaks
// with none after the last.
TEST(EvaluationSql, TemplateRowByNumberAndListIndustry) {
  EXPECT_EQ(TestTemplateRowSql("GZ-9", "0101"),
            "select * from vx_testTemp where FvocationType='0101' and FtempNumber='GZ-9'");
  EXPECT_EQ(TemplateListSql("0000", kEvaluationType),
            "select FtempNumber as Fnumber,FTempName as Fname from vx_testTemp Where FVocationType='0000' and  "
            "FtypeName ='功效系数评价法'");
  EXPECT_EQ(DeleteTestTemplateSql("O'K"),
            "DELETE FROM VX_TESTTEMP WHERE FTEMPNUMBER='O''K';\r\nDELETE FROM VX_TESTITEM WHERE FTEMPNUMBER='O''K';\r\n"
            "DELETE FROM VX_TESTRULES WHERE FTEMPNUMBER='O''K';\r\nDELETE FROM VX_TESTRESULT WHERE FTEMPNUMBER='O''K';");
}

}  // namespace
}  // namespace fis::analysis
