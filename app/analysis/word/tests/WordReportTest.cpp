// The parts of a Word report without a database: stems, elapsed time, the credit vector, the
// deletion batch and the assembly through the docx layer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Docx.h"
#include "Workbook.h"
#include "WordReport.h"

namespace fis::analysis {
namespace {

using K = ReportPeriodKind;

// The period lists quarter before month, and the kind decides which of them reaches the stem:
// {Quarter, 2006, 3, 1} shows the 3 and drops the month, {Month, 2006, 1, 12} shows the 12 and
// drops the quarter.
TEST(WordReportStem, PeriodTextsAndSafeNames) {
  struct Case {
    std::string prefix;
    ReportPeriod period;
    std::string stem;
  };
  const std::vector<Case> cases = {
      {"qr", {K::Quarter, 2006, 3, 1, false}, "qr(2006年3季度)"},
      {"qr", {K::Year, 2006, 1, 1, false}, "qr(2006年)"},
      {"qr", {K::Month, 2006, 1, 12, false}, "qr(2006年12月份)"},
      {"演示公司乙", {K::HalfYear, 2006, 1, 1, true}, "演示公司乙(2006年下半年)"},
      {"演示公司乙", {K::HalfYear, 2007, 1, 1, false}, "演示公司乙(2007年上半年)"},
      // A company name with a path separator stays inside the output folder.
      {"甲/乙公司", {K::Month, 2006, 1, 6, false}, "甲_乙公司(2006年6月份)"},
      {"../上级", {K::Year, 2006, 1, 1, false}, "_上级(2006年)"},
  };
  for (const auto& c : cases) {
    const std::string stem = ReportStem(c.prefix, c.period);
    EXPECT_EQ(stem, c.stem) << c.prefix;
    // The stem becomes a file name below the output folder, where a slash would start another
    // folder. "../上级" therefore ends as "_上级", without its dots.
    EXPECT_EQ(stem.find('/'), std::string::npos);
  }
}

// A part that is zero is dropped together with its unit, and the full stop belongs to the seconds:
// 3600 gives "1 小时 " with a trailing space, 7325 = 2*3600 + 2*60 + 5 gives all three parts, and 0
// gives an empty text.
TEST(WordReportElapsed, OnlyThePartsAboveZero) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {59, "59 秒。"}, {3661, "1 小时 1 分 1 秒。"}, {3600, "1 小时 "}, {60, "1 分 "}, {7325, "2 小时 2 分 5 秒。"}, {0, ""}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ElapsedText(seconds), text) << seconds;
}

// Slots 3 and 4 are easy to swap, because the vector puts the month first and ReportPeriod the
// quarter: {Month, 2006, 4, 12} must give 12 in slot 3 and 4 in slot 4. Both are filled whatever
// the mode is.
TEST(WordReportCreditVector, MonthInThreeQuarterInFourModes) {
  struct Case {
    ReportPeriod period;
    int mode;
  };
  const std::vector<Case> cases = {{{K::Month, 2006, 4, 12, false}, 0},
                                   {{K::Quarter, 2006, 3, 7, false}, 1},
                                   {{K::Year, 2006, 2, 5, false}, 2},
                                   {{K::HalfYear, 2006, 1, 2, true}, 3}};
  for (const auto& c : cases) {
    const com::Variant v = CreditParams("cnn", "002", c.period, "/out", "CW-001");
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.lowBound(), 0);
    EXPECT_EQ(v.highBound(), 8);
    EXPECT_EQ(v.at(0).toStringOr(""), "cnn");
    EXPECT_EQ(v.at(1).toStringOr(""), "002");
    EXPECT_EQ(v.at(2).toInt32(), c.period.year);
    EXPECT_EQ(v.at(3).toInt32(), c.period.month);
    EXPECT_EQ(v.at(4).toInt32(), c.period.quarter);
    EXPECT_EQ(v.at(5).toInt32(), c.mode);
    EXPECT_EQ(v.at(6).toStringOr(""), "/out");
    EXPECT_EQ(v.at(7).toStringOr(""), "CW-001");
    // The high bound of 8 counts this ninth slot, which has to exist even though it carries
    // nothing.
    EXPECT_TRUE(v.at(8).isEmpty());
  }
}

// The quote in CW'1 must come out doubled, so that the number stays one SQL literal in each
// DELETE.
TEST(WordReportQueries, FifteenTablesAndTheAliasForm) {
  const auto statements = TemplateDeleteStatements("CW'1");
  // An ASSERT, because the loop below indexes the statements by the length of the table list.
  ASSERT_EQ(statements.size(), 15u);
  const std::vector<std::string> tables = {"TEMPLATE",   "MAINSTRUCT",  "INDEXDATA",   "TABLEDATA", "CHARTDATA",
                                           "FACTBEWRITE", "COMPAREJUDGE", "COMPARESTANDARD", "JUDGERESULT",
                                           "KNOWLEDGE",  "WORDTEMPLATE", "TESTWORD",    "SCRIPTER",  "TESTSCRIPT",
                                           "THINKOVER"};
  for (size_t i = 0; i < tables.size(); ++i)
    EXPECT_EQ(statements[i], "DELETE FROM VX_" + tables[i] + " WHERE FTEMPNUMBER='CW''1';");
  const std::string credit = CreditTemplateSql(2, "01'01");
  EXPECT_NE(credit.find("end as FtypeName"), std::string::npos);
  EXPECT_EQ(credit.find("FtypeName ="), std::string::npos);
  EXPECT_NE(credit.find("where Ftype=2 and fvocationNumber='01''01'"), std::string::npos) << credit;
  // An empty industry number must leave its condition out altogether, instead of comparing with an
  // empty text.
  EXPECT_EQ(CreditTemplateSql(3, "").find(" and "), std::string::npos);
}

// Assembly through the docx layer: a cover and paragraph documents in a folder.
class WordAssembly : public ::testing::Test {
 protected:
  // Builds a small valid report: a cover with a page break and the bookmark 目录, and one document
  // with a single heading for each of two templates. The failure test calls it again to rebuild
  // these files.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    office::DocxDocument cover;
    auto c = cover.end();
    cover.setStyle(c, "Title");
    cover.typeText(c, "封面");
    cover.typeParagraph(c);
    cover.insertBreak(c, office::BreakKind::Page);
    cover.addBookmark(c, "目录");
    cover.typeParagraph(c);
    cover.save(QString::fromStdString(cover_));
    for (const char* n : {"CW-001", "CW-002"}) {
      office::DocxDocument d;
      auto p = d.end();
      d.setStyle(p, "Heading 1");
      d.typeText(p, QString("段落 ") + n);
      d.typeParagraph(p);
      d.save(QString::fromStdString(ParagraphDocumentPath(folder_, n)));
    }
  }
  // A cover that does not exist cannot be opened and reads as an empty array, so the missing cover
  // case compares empty with empty.
  QByteArray coverBytes() const {
    QFile f(QString::fromStdString(cover_));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  QTemporaryDir dir_;
  std::string folder_;
  // Initialised from dir_, which must stay declared above it, since members are built in the order
  // of their declaration.
  std::string cover_ = dir_.path().toStdString() + "/qr(2006年12月份).docx";
};

// Only the listed number is assembled, although CW-002.docx lies in the folder too: one heading,
// and two sections, the cover's and the paragraph's.
TEST_F(WordAssembly, OneTemplateGivesOneSectionBreakAfterTheCover) {
  AssembleWordReport(cover_, folder_, {"CW-001"});
  const auto d = office::DocxDocument::open(QString::fromStdString(cover_));
  EXPECT_EQ(d.sectionCount(), 2);
  ASSERT_EQ(d.headings().size(), 1u);
  EXPECT_EQ(d.headings()[0].text.toStdString(), "段落 CW-001");
  EXPECT_TRUE(d.hasTableOfContents());
}

TEST_F(WordAssembly, AMissingDocumentIsNamedAndTheCoverStaysAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> numbers;
    std::function<void()> damage;
    std::string message;
  };
  // CW-009 stands behind a number whose document exists, so a good first entry must not leave the
  // cover half assembled.
  const std::vector<Case> cases = {
      {"missing paragraph", {"CW-001", "CW-009"}, [] {}, "CW-009.docx"},
      {"missing cover", {"CW-001"}, [this] { QFile::remove(QString::fromStdString(cover_)); }, "找不到报告封面文档"},
      {"cover without the bookmark", {"CW-001"},
       [this] {
         office::DocxDocument plain;
         plain.save(QString::fromStdString(cover_));
       },
       "目录"},
  };
  for (const auto& c : cases) {
    // Rebuilds the files, since the case before may have removed or replaced the cover.
    SetUp();
    c.damage();
    // Read after the damage, so the comparison at the end shows only what AssembleWordReport did
    // to the cover.
    const QByteArray before = coverBytes();
    try {
      AssembleWordReport(cover_, folder_, c.numbers);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const office::OfficeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(coverBytes(), before) << c.name;
  }
}

}  // namespace
}  // namespace fis::analysis
