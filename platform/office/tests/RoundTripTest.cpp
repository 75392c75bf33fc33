// A sheet holding every attribute written to .xlsx and read back by our reader, by openpyxl
// and by LibreOffice.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "OfficeTestUtil.h"
#include "Workbook.h"

using namespace fis::office;
using namespace fis::office::testing;
using fis::sheet::CellFormat;
using fis::sheet::HAlign;
using fis::sheet::SheetModel;
using fis::sheet::VAlign;

namespace {

// Its commas stand inside the quoted argument. Writer and readers must pass the whole text on
// without splitting or evaluating it.
const QString kAcct = QStringLiteral("=Acct(\"1001,01,0,0,1,12,001\")");
// The three sections are for positive, negative and zero values; the last is a single blank, so a
// zero shows as a space. In the file that blank is quoted.
const QString kBlankZero = QStringLiteral("###,##0.00;-###,##0.00; ");

struct CellCase {
  // The word before the first space is the cell's address and is parsed by fill() and by the read
  // test, so each name must start with a valid one.
  const char* name;
  QString text;
  CellFormat format;
  QString comment;
};

// fill() writes from this list and the read test compares with it, so a case added here is both
// written and checked. The Python and LibreOffice tests hold their own expected texts for some of
// these cells and must be changed along with them.
std::vector<CellCase> cellCases() {
  CellFormat title;
  title.bold = true, title.fontSize = 16, title.hAlign = HAlign::Center;
  CellFormat money;
  money.numberFormat = kBlankZero, money.hAlign = HAlign::Right;
  CellFormat styled;
  styled.fontName = QStringLiteral("Arial"), styled.italic = true, styled.underline = true;
  // In the file these colours are hexadecimal: 200, 0, 0 is C80000 and 255, 255, 0 is FFFF00, as
  // the openpyxl test expects.
  styled.fontColor = QColor(200, 0, 0), styled.background = QColor(255, 255, 0), styled.wrap = true;
  styled.vAlign = VAlign::Top;
  CellFormat yuan;
  yuan.numberFormat = QStringLiteral("￥#,##0.00;-￥0.00");
  CellFormat boxed;
  boxed.borders = {true, true, true, true}, boxed.vAlign = VAlign::Bottom, boxed.hAlign = HAlign::Left;
  CellFormat percent;
  percent.numberFormat = QStringLiteral("0.00%");
  // Several rows guard against helpful conversions: "007" read as a number would return as 7, and
  // "1,000.00" would lose its comma. C5 has a format but no text, so a writer that skips empty
  // cells would lose it.
  return {
      {"B2 merged bold title", QStringLiteral("资产负债表"), title, {}},
      {"A3 text with comment", QStringLiteral("货币资金"), {}, QStringLiteral("注释内容")},
      {"B3 number in blank-zero format", QStringLiteral("1234.5"), money, {}},
      {"C3 zero in blank-zero format", QStringLiteral("0"), money, {}},
      {"D3 formula text kept as text", kAcct, {}, {}},
      {"A4 fonts, colours, wrap", QStringLiteral("a long text that wraps"), styled, {}},
      {"B4 yuan literal", QStringLiteral("12.5"), yuan, {}},
      {"C4 borders", QStringLiteral("-7"), boxed, {}},
      {"D4 percent", QStringLiteral("0.25"), percent, {}},
      {"A5 leading zero stays text", QStringLiteral("007"), {}, {}},
      {"B5 grouped number stays text", QStringLiteral("1,000.00"), {}, {}},
      {"C5 format without text", QString(), money, {}},
  };
}

// ASSERT macros need a function returning void, and a failed one leaves only this function, not
// the test that called it.
void fill(SheetModel& m) {
  for (const auto& c : cellCases()) {
    int r = 0, col = 0;
    // "B2 merged bold title" is cut to "B2", which gives row 2 and column 2.
    ASSERT_TRUE(SheetModel::parseCellName(QString::fromLatin1(c.name).section(u' ', 0, 0), r, col));
    m.setText(r, col, c.text);
    CellFormat f = c.format;
    if (f.background.isValid()) f.backgroundEnd = QColor(0, 0, 255);  // stays in the sheet only
    m.setFormat(r, col, f);
    if (!c.comment.isEmpty()) m.setComment(r, col, c.comment);
  }
  // The cells covered by the two merges, apart from B2 itself, hold no case, so merging hides none
  // of the texts checked later.
  m.mergeCells(2, 2, 1, 3);  // B2:D2
  m.mergeCells(6, 1, 2, 2);  // A6:B7
  m.setColumnWidth(1, 120);
  m.setColumnWidth(4, 90);
  // Column 5 and row 8 contain no cell with text or format; their hidden state has to be written
  // all the same.
  m.setColumnHidden(5, true);
  // Sizes are in pixels. At 96 pixels and 72 points to the inch, 40 becomes 30 points in the file.
  m.setRowHeight(3, 40);
  m.setRowHidden(8, true);
}

// Each test gets a newly filled sheet, its bytes in memory for our reader and the same bytes as a
// file for the outside programs.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting FISCANA_KEEP_TMP to a non-empty value keeps the folder after the run, so the written
    // workbook can be opened by hand.
    dir_.setAutoRemove(qEnvironmentVariableIsEmpty("FISCANA_KEEP_TMP"));
    fill(sheet_);
    bytes_ = writeXlsx({{QStringLiteral("资产负债表"), &sheet_}});
    ASSERT_EQ(detectKind(bytes_), FileKind::Xlsx);
    file_ = dir_.filePath(QStringLiteral("book.xlsx"));
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The local QFile closes when SetUp ends, which puts the complete data on disk before a test
    // hands the path to another process.
    f.write(bytes_);
  }
  // Ten rows and six columns leave room for the hidden row 8, the hidden column 5 and the merge
  // that reaches row 7.
  SheetModel sheet_{10, 6};
  QByteArray bytes_;
  QTemporaryDir dir_{scratchRoot() + QStringLiteral("/office-XXXXXX")};
  QString file_;
};

TEST_F(RoundTrip, EveryAttributeReadsBackEqual) {
  Workbook book = readWorkbook(bytes_);
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].name, QStringLiteral("资产负债表"));
  const SheetModel& m = *book[0].model;
  for (const auto& c : cellCases()) {
    SCOPED_TRACE(c.name);
    int r = 0, col = 0;
    // The result is not checked again because fill() has already asserted that the same names
    // parse.
    SheetModel::parseCellName(QString::fromLatin1(c.name).section(u' ', 0, 0), r, col);
    EXPECT_EQ(m.cellText(r, col), c.text);
    // The fields are compared one by one with the case. The gradient's end colour that fill() adds
    // is not among them, as the file does not carry it.
    const CellFormat& f = m.cell(r, col).format;
    EXPECT_EQ(f.fontName, c.format.fontName);
    EXPECT_EQ(f.fontSize, c.format.fontSize);
    EXPECT_EQ(f.fontColor, c.format.fontColor);
    EXPECT_EQ(f.bold, c.format.bold);
    EXPECT_EQ(f.italic, c.format.italic);
    EXPECT_EQ(f.underline, c.format.underline);
    EXPECT_EQ(f.background, c.format.background);
    EXPECT_EQ(f.hAlign, c.format.hAlign);
    EXPECT_EQ(f.vAlign, c.format.vAlign);
    EXPECT_EQ(f.wrap, c.format.wrap);
    EXPECT_EQ(f.numberFormat, c.format.numberFormat);
    EXPECT_EQ(f.borders, c.format.borders);
    EXPECT_EQ(m.cell(r, col).comment, c.comment);
  }
  ASSERT_EQ(m.spans().size(), 2u);
  // The spans are compared by position, so they must come back in the order B2:D2, then A6:B7.
  EXPECT_EQ(m.spans()[0], (fis::sheet::Span{2, 2, 1, 3}));
  EXPECT_EQ(m.spans()[1], (fis::sheet::Span{6, 1, 2, 2}));
  EXPECT_EQ(m.columnWidth(1), 120);
  // Column 2 and row 2 were never set and must keep the defaults of 64 and 21, even with changed
  // sizes beside them.
  EXPECT_EQ(m.columnWidth(2), 64);
  EXPECT_EQ(m.columnWidth(4), 90);
  EXPECT_TRUE(m.isColumnHidden(5));
  EXPECT_FALSE(m.isColumnHidden(4));
  EXPECT_EQ(m.rowHeight(2), 21);
  EXPECT_EQ(m.rowHeight(3), 40);
  EXPECT_TRUE(m.isRowHidden(8));
  EXPECT_FALSE(m.isRowHidden(7));
}

TEST_F(RoundTrip, WithoutFormatsOrPropertiesOnlyTextsArrive) {
  Workbook book = readWorkbook(bytes_, ReadOptions{false, false});
  const SheetModel& m = *book[0].model;
  // The same bytes as in the full read: the text at D3 arrives, while the title format, the
  // merges, the comment on A3 and the hidden row are left out.
  EXPECT_EQ(m.cellText(3, 4), kAcct);
  EXPECT_EQ(m.cell(2, 2).format, CellFormat{});
  EXPECT_TRUE(m.spans().empty());
  EXPECT_EQ(m.cell(3, 1).comment, QString());
  EXPECT_FALSE(m.isRowHidden(8));
}

TEST_F(RoundTrip, ValuesInsteadOfFormulasAndNumbersForNumberTexts) {
  SheetModel m(3, 3);
  m.setText(1, 1, QStringLiteral("=A2*2"));
  // The value is set by hand and does not match the formula, which would give 2000 from A2.
  // Reading back 84 shows that the stored value is written and nothing is calculated.
  m.setValue(1, 1, fis::sheet::CellValue::ofNumber(84));
  m.setText(1, 2, QStringLiteral("=X()"));
  m.setValue(1, 2, fis::sheet::CellValue::ofError(13, 1));
  // With values on, a text that looks like a number is written as one, so it returns as "1000". In
  // the normal mode the same text keeps its comma.
  m.setText(2, 1, QStringLiteral("1,000.00"));
  m.setText(3, 1, QStringLiteral("row 3"));
  WriteOptions o;
  o.values = true;
  o.formats = false;
  // Rows before startRow are dropped and the rest move up: row 2 becomes row 1 and row 3 becomes
  // row 2.
  o.startRow = 2;
  Workbook back = readWorkbook(writeXlsx({{QStringLiteral("v"), &m}}, o));
  const SheetModel& b = *back[0].model;
  EXPECT_EQ(b.cellText(1, 1), QStringLiteral("1000"));  // row 2 is written as row 1
  EXPECT_EQ(b.cellText(2, 1), QStringLiteral("row 3"));
  // The same options from the first row on, so that the two cells with formulas are written as
  // well.
  o.startRow = 1;
  Workbook all = readWorkbook(writeXlsx({{QStringLiteral("v"), &m}}, o));
  EXPECT_EQ(all[0].model->cellText(1, 1), QStringLiteral("84"));
  EXPECT_EQ(all[0].model->cellText(1, 2), QStringLiteral("Error"));
}

TEST_F(RoundTrip, OpenpyxlReadsTheSameAttributes) {
  if (python3().isEmpty()) GTEST_SKIP() << "python3 missing";
  const QString script = QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = []
out.append("title=" + ws.title)
out.append("merges=" + ",".join(sorted(str(r) for r in ws.merged_cells.ranges)))
b2 = ws["B2"]
out.append("B2=%s bold=%s size=%s align=%s" % (b2.value, b2.font.b, int(b2.font.sz), b2.alignment.horizontal))
a4 = ws["A4"]
out.append("A4 font=%s italic=%s u=%s color=%s fill=%s wrap=%s" % (a4.font.name, a4.font.i, a4.font.u,
    a4.font.color.rgb[-6:], a4.fill.fgColor.rgb[-6:], a4.alignment.wrap_text))
out.append("B3=%r fmt=%s" % (ws["B3"].value, ws["B3"].number_format))
out.append("B4 fmt=%s" % ws["B4"].number_format)
out.append("D3=%s" % ws["D3"].value)
out.append("A3 comment=%s" % (ws["A3"].comment.text if ws["A3"].comment else None))
out.append("widthA=%.2f hiddenE=%s" % (ws.column_dimensions["A"].width, ws.column_dimensions["E"].hidden))
out.append("height3=%.2f hidden8=%s" % (ws.row_dimensions[3].height, ws.row_dimensions[8].hidden))
print("\n".join(out))
)PY");
  const QString py = dir_.filePath(QStringLiteral("check.py"));
  QFile f(py);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(script.toUtf8());
  f.close();
  const RunResult r = run(python3(), {py, file_});
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
  // The lines are compared by position, so their order must follow the script's. B3 is printed
  // with %r: without quotes it is a real number, while a text would show as '1234.5'. The colours
  // are the last six digits, without the alpha part.
  const QStringList expected{
      QStringLiteral("title=资产负债表"),
      QStringLiteral("merges=A6:B7,B2:D2"),
      QStringLiteral("B2=资产负债表 bold=True size=16 align=center"),
      QStringLiteral("A4 font=Arial italic=True u=single color=C80000 fill=FFFF00 wrap=True"),
      QStringLiteral("B3=1234.5 fmt=###,##0.00;-###,##0.00;\" \""),
      QStringLiteral("B4 fmt=\"￥\"#,##0.00;-\"￥\"0.00"),
      QStringLiteral("D3=") + kAcct,
      QStringLiteral("A3 comment=注释内容"),
      // 120 pixels and 40 pixels as the file's character widths and points
      QStringLiteral("widthA=17.14 hiddenE=True"),
      QStringLiteral("height3=30.00 hidden8=True"),
  };
  const QStringList got = r.out.trimmed().split(u'\n');
  // Stops the test on a different number of lines, since the loop below indexes both lists with
  // one counter.
  ASSERT_EQ(got.size(), expected.size()) << r.out.toStdString();
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i].trimmed(), expected[i].trimmed());
}

TEST_F(RoundTrip, LibreOfficeShowsTheFormattedTexts) {
  if (!haveProgram(QStringLiteral("soffice"))) GTEST_SKIP() << "LibreOffice missing";
  // This is a folder; LibreOffice names the result after the input, so book.xlsx becomes book.csv
  // inside it.
  const QString out = dir_.filePath(QStringLiteral("csv"));
  // Filter options: comma, double quote, UTF-8, first line 1, and the cells as shown.
  const RunResult r = soffice(dir_, {QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                                     QStringLiteral("--outdir"), out, file_});
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
  QFile f(out + QStringLiteral("/book.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.out.toStdString();
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  // Guards the indexes below, which count from zero: lines[2] is row 3 and lines[3] is row 4.
  ASSERT_GE(lines.size(), 4);
  // Row 3: 货币资金, 1234.5 shown as "1,234.50", zero shown as one blank, the formula text.
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("货币资金,\"1,234.50\", ,"))) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].contains(QStringLiteral("￥12.50"))) << lines[3].toStdString();
  EXPECT_TRUE(lines[3].contains(QStringLiteral("25.00%"))) << lines[3].toStdString();
}

TEST(SheetNames, MadeValidAndUnique) {
  // Characters not allowed in sheet names become "_", as do apostrophes at the ends, and an empty
  // name becomes "Sheet1". A repeated name gets "(2)", also when it differs only in case. The
  // limit is 31 characters including the suffix, so the second name of 40 is cut to 28 before the
  // three characters of "(2)" are added.
  struct Case {
    QStringList in, out;
  } cases[] = {
      {{QStringLiteral("a/b"), QStringLiteral("c[1]:*?\\")}, {QStringLiteral("a_b"), QStringLiteral("c_1_____")}},
      {{QStringLiteral("汇总表2006-1"), QStringLiteral("汇总表2006-1")}, {QStringLiteral("汇总表2006-1"), QStringLiteral("汇总表2006-1(2)")}},
      {{QString(), QStringLiteral("'x'")}, {QStringLiteral("Sheet1"), QStringLiteral("_x_")}},
      {{QString(40, u'x'), QString(40, u'x')}, {QString(31, u'x'), QString(28, u'x') + QStringLiteral("(2)")}},
      {{QStringLiteral("Sheet"), QStringLiteral("SHEET")}, {QStringLiteral("Sheet"), QStringLiteral("SHEET(2)")}},
  };
  for (const auto& c : cases) EXPECT_EQ(validSheetNames(c.in), c.out) << c.in.join(u'|').toStdString();
}

TEST(NumberFormatCodes, QuotedInTheFileAndBack) {
  struct Case {
    QString sheet, file;
  } cases[] = {
      {QStringLiteral("0.00"), QStringLiteral("0.00")},
      {kBlankZero, QStringLiteral("###,##0.00;-###,##0.00;\" \"")},
      {QStringLiteral("￥0.00"), QStringLiteral("\"￥\"0.00")},
      {QStringLiteral("￥#,##0.00;-￥0.00"), QStringLiteral("\"￥\"#,##0.00;-\"￥\"0.00")},
      {QStringLiteral("0.00元"), QStringLiteral("0.00\"元\"")},
  };
  // Each pair is checked in both directions, so what the writer quotes is what the reader takes
  // out again.
  for (const auto& c : cases) {
    EXPECT_EQ(toFileNumberFormat(c.sheet), c.file);
    EXPECT_EQ(fromFileNumberFormat(c.file), c.sheet);
  }
  // These two go one way only: a currency symbol with a locale code is reduced to the symbol, and
  // "General" becomes the empty string that stands for no format.
  EXPECT_EQ(fromFileNumberFormat(QStringLiteral("[$￥-804]#,##0.00")), QStringLiteral("￥#,##0.00"));
  EXPECT_EQ(fromFileNumberFormat(QStringLiteral("General")), QString());
}

TEST(WriteFile, ReplacesTheOldFileOnlyWhenComplete) {
  QTemporaryDir dir(scratchRoot() + QStringLiteral("/office-XXXXXX"));
  const QString path = dir.filePath(QStringLiteral("out.xlsx"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old content");
  old.close();
  SheetModel m(2, 2);
  m.setText(1, 1, QStringLiteral("new"));
  EXPECT_THROW(writeXlsxFile(path, {}), OfficeError);  // nothing to write: the old file stays
  QFile check(path);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("old content"));
  check.close();
  // The path already holds the old file, so this write has to replace it and not merely create
  // one.
  writeXlsxFile(path, {{QStringLiteral("s"), &m}});
  EXPECT_EQ(readWorkbookFile(path)[0].model->cellText(1, 1), QStringLiteral("new"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left behind
}

TEST(WriteFile, PicturesSitAtTheirCells) {
  QTemporaryDir dir(scratchRoot() + QStringLiteral("/office-XXXXXX"));
  const QString picture = dir.filePath(QStringLiteral("chart.jpg"));
  QImage image(64, 32, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(picture, "JPG", 90));
  SheetModel m(3, 2);
  m.setText(1, 1, QStringLiteral("above"));
  const QString path = dir.filePath(QStringLiteral("pictures.xlsx"));
  // A picture is given as row, column and file, counted from 1. Row 15 and column 3 lie beyond the
  // 3 by 2 model, which is accepted.
  writeXlsxFile(path, {{QStringLiteral("s"), &m, {{15, 1, picture}, {2, 3, picture}}}});
  const RunResult r = run(python3(), {QStringLiteral("-c"),
                                      QStringLiteral("import sys, zipfile, re\n"
                                                     "d = zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml').decode()\n"
                                                     "print(re.findall(r'<xdr:from><xdr:col>(\\d+)</xdr:col>.*?<xdr:row>(\\d+)</xdr:row>', d))"),
                                      path});
  // The drawing part counts from zero and the pairs are column, then row: {15, 1} is ('0', '14')
  // and {2, 3} is ('2', '1').
  EXPECT_EQ(r.out.trimmed(), QStringLiteral("[('0', '14'), ('2', '1')]"));
  EXPECT_EQ(readWorkbookFile(path)[0].model->cellText(1, 1), QStringLiteral("above"));
  // A picture that is not there, or outside the sheet, fails the whole file.
  EXPECT_THROW(writeXlsxFile(path, {{QStringLiteral("s"), &m, {{1, 1, dir.filePath(QStringLiteral("none.jpg"))}}}}),
               OfficeError);
  // Rows start at 1, so row 0 is outside the sheet.
  EXPECT_THROW(writeXlsxFile(path, {{QStringLiteral("s"), &m, {{0, 1, picture}}}}), OfficeError);
}

}  // namespace
