// The seed display templates as an independent reader (openpyxl) sees them.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "DisplaySeed.h"
#include "Workbook.h"

namespace {

// Writes each seed template to disk and has a Python script read it back, so the check does not
// rest on the program's own reader.
TEST(SeedTemplates, OpenpyxlSeesTitleMergeHeadingsAndFormats) {
  struct Case {
    const char* report;
    int type;
    const char* title;
    const char* lastItem;
    // The row of the last item in column A, passed to the script so that it prints that cell and
    // the amount format in column C of the same row.
    int lastRow;
  } cases[] = {{"BALANCE", 1, "资产负债表", "负债和所有者权益总计", 20},
               {"BALANCE", 3, "Balance Sheet", "Total liabilities and owners' equity", 20},
               {"PROFIT", 1, "利润表", "净利润", 13},
               {"PROFIT", 3, "Income Statement", "Net profit", 13}};
  QTemporaryDir dir(qEnvironmentVariable("FISCANA_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/seed-XXXXXX"));
  const QString script = dir.filePath(QStringLiteral("check.py"));
  QFile py(script);
  ASSERT_TRUE(py.open(QIODevice::WriteOnly));
  // Prints exactly two lines: the title with its bold flag, alignment and merged ranges, then the
  // last item with the number format and alignment of its amount. The comparisons below depend on
  // this spacing.
  py.write("import sys, openpyxl\n"
           "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
           "r = int(sys.argv[2])\n"
           "print(ws['A1'].value, ws['A1'].font.b, ws['A1'].alignment.horizontal, ','.join(str(m) for m in ws.merged_cells.ranges))\n"
           "print(ws.cell(r, 1).value, '|', ws.cell(r, 3).number_format, '|', ws.cell(r, 3).alignment.horizontal)\n");
  py.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + std::to_string(c.type));
    const std::string bytes = fis::schema::seedDisplayTemplate(c.report, c.type);
    const QString file = dir.filePath(QStringLiteral("%1-%2.xlsx").arg(QString::fromUtf8(c.report)).arg(c.type));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script, file, QString::number(c.lastRow)});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Trimming drops the final newline, so a good run gives two entries. If the script fails
    // before printing, the count differs and its error output is shown.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << p.readAllStandardError().toStdString();
    // True is how Python prints the bold flag, and A1:D1 is the one merge, across four columns.
    EXPECT_EQ(lines[0], QString::fromUtf8(c.title) + QStringLiteral(" True center A1:D1"));
    // The format has three sections, for positive, negative and zero; the last is a quoted blank,
    // so a zero shows as empty.
    EXPECT_EQ(lines[1], QString::fromUtf8(c.lastItem) + QStringLiteral(" | ###,##0.00;-###,##0.00;\" \" | right"));
  }
  // A known report with an unknown type and an unknown report with a known type are both refused
  // by an exception, not by empty bytes.
  EXPECT_THROW(fis::schema::seedDisplayTemplate("BALANCE", 2), std::invalid_argument);
  EXPECT_THROW(fis::schema::seedDisplayTemplate("CASH", 1), std::invalid_argument);
}

}  // namespace
