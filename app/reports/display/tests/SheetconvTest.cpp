// sheetconv between workbooks, CSV, PDF and pictures.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "SheetModel.h"
#include "Workbook.h"

namespace {

// An exit code of -1 stands for a program that did not start, ran out of time or crashed, so it
// matches none of the expected codes.
struct ProcessRun {
  int exitCode = -1;
  QString out;
};

ProcessRun run(const QString& program, const QStringList& args) {
  QProcess p;
  // Error output is merged in, because usage and error texts go to stderr and the tests search
  // them in out.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  // Also false when the program cannot be started, for instance when a tool is not installed.
  if (!p.waitForFinished(120000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

QString sheetconv() { return qEnvironmentVariable("FISCANA_BIN") + QStringLiteral("/sheetconv"); }

class Sheetconv : public ::testing::Test {
 protected:
  // Writes the two inputs: a CSV of three lines, and a workbook whose first sheet has a format, a
  // merge and a formula and whose second sheet has one cell.
  void SetUp() override {
    QFile csv(in("report.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The last line has a comma inside quotes, which must stay within one cell.
    csv.write("项目,期末数\n货币资金,1234.5\n\"存货, 原料\",-20\n");
    csv.close();
    fis::sheet::SheetModel m(3, 2);
    m.setText(1, 1, QStringLiteral("利润表"));
    fis::sheet::CellFormat bold;
    bold.bold = true;
    m.setFormat(1, 1, bold);
    m.mergeCells(1, 1, 1, 2);
    // The formula is stored as text and nothing here computes it, so a conversion can be checked
    // for keeping it.
    m.setText(2, 2, QStringLiteral("=Acct(\"6001\")"));
    fis::sheet::SheetModel second(1, 1);
    second.setText(1, 1, QStringLiteral("第二张"));
    fis::office::writeXlsxFile(in("book.xlsx"), {{QStringLiteral("利润表"), &m}, {QStringLiteral("two"), &second}});
  }
  QString in(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QTemporaryDir dir{qEnvironmentVariable("FISCANA_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/sheetconv-XXXXXX")};
};

TEST_F(Sheetconv, Conversions) {
  ASSERT_EQ(run(sheetconv(), {in("report.csv"), in("report.xlsx")}).exitCode, 0);
  auto book = fis::office::readWorkbookFile(in("report.xlsx"));
  // The CSV heading takes row 1, so the quoted item is in row 3.
  EXPECT_EQ(book[0].model->cellText(3, 1), QStringLiteral("存货, 原料"));
  EXPECT_EQ(book[0].model->cellText(2, 2), QStringLiteral("1234.5"));

  ASSERT_EQ(run(sheetconv(), {in("book.xlsx"), in("two.xlsx"), QStringLiteral("--sheet"), QStringLiteral("2")}).exitCode, 0);
  // The chosen sheet becomes the first one of the new file.
  EXPECT_EQ(fis::office::readWorkbookFile(in("two.xlsx"))[0].model->cellText(1, 1), QStringLiteral("第二张"));

  ASSERT_EQ(run(sheetconv(), {in("book.xlsx"), in("plain.xlsx"), QStringLiteral("--values")}).exitCode, 0);
  auto plain = fis::office::readWorkbookFile(in("plain.xlsx"));
  // With --values the bold type and the merge are gone, but the formula text stays a formula and
  // is not turned into a result.
  EXPECT_EQ(plain[0].model->cellText(2, 2), QStringLiteral("=Acct(\"6001\")"));
  EXPECT_FALSE(plain[0].model->cell(1, 1).format.bold);
  EXPECT_TRUE(plain[0].model->spans().empty());

  ASSERT_EQ(run(sheetconv(), {in("report.csv"), in("report.pdf")}).exitCode, 0);
  // The dash makes pdftotext write to standard output, where run() collects it.
  const ProcessRun text = run(QStringLiteral("pdftotext"), {in("report.pdf"), QStringLiteral("-")});
  EXPECT_TRUE(text.out.contains(QStringLiteral("货币资金"))) << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(QStringLiteral("1234.5"))) << text.out.toStdString();

  ASSERT_EQ(run(sheetconv(), {in("book.xlsx"), in("book.png")}).exitCode, 0);
  const QImage img(in("book.png"));
  // QImage is null when the file is absent or not a readable picture.
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.width(), 100);
}

// Wrong arguments end with 2 and the usage text; a failure while working on the files ends with 1
// and a message naming the cause. Sheet 0 is a wrong argument, since sheets count from 1, while
// sheet 3 of a two-sheet book is known to be wrong only after reading.
TEST_F(Sheetconv, ErrorsAndUsage) {
  struct Case {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;
  } cases[] = {
      {"no arguments", {}, 2, "usage"},
      {"unknown output", {in("report.csv"), in("out.doc")}, 2, "usage"},
      {"unknown option", {in("report.csv"), in("out.xlsx"), QStringLiteral("--bogus")}, 2, "usage"},
      {"bad sheet number", {in("report.csv"), in("out.xlsx"), QStringLiteral("--sheet"), QStringLiteral("0")}, 2, "usage"},
      {"missing input", {in("none.xlsx"), in("out.xlsx")}, 1, "none.xlsx"},
      {"sheet past the end", {in("book.xlsx"), in("out.xlsx"), QStringLiteral("--sheet"), QStringLiteral("3")}, 1, "2 sheets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRun r = run(sheetconv(), c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.message))) << r.out.toStdString();
  }
  // The cases share one output name, so this shows that no failed run left that file behind.
  EXPECT_FALSE(QFile::exists(in("out.xlsx")));
}

}  // namespace
