// .xls through freexl and through LibreOffice, .csv, and bytes no reader takes.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include "OfficeTestUtil.h"
#include "Workbook.h"

using namespace fis::office;
using namespace fis::office::testing;
using fis::sheet::SheetModel;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers test the
// result with isEmpty() to learn whether a program produced its output.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Built on the first call and returned by reference afterwards, so the addresses handed to
// writeXlsxFile stay valid and both sheets of the test workbook share one model.
SheetModel& sample() {
  static SheetModel m(4, 3);
  static bool made = false;
  if (!made) {
    made = true;
    m.setText(1, 1, QStringLiteral("利润表"));
    fis::sheet::CellFormat bold;
    bold.bold = true;
    m.setFormat(1, 1, bold);
    // The arguments are row, column, rows spanned and columns spanned: this merges A1:C1 and must
    // come back as Span{1, 1, 1, 3}.
    m.mergeCells(1, 1, 1, 3);
    m.setText(2, 1, QStringLiteral("营业收入"));
    m.setText(2, 2, QStringLiteral("1234.5"));
    // The comma sits inside quotes and the text starts with "=", yet it has to survive the
    // conversion to .xls character for character.
    m.setText(3, 1, QStringLiteral("=Acct(\"6001,01\")"));
    m.setText(3, 3, QStringLiteral("-2"));
  }
  return m;
}

class Xls : public ::testing::Test {
 protected:
  // The conversion runs once and all tests of the suite share its bytes. Without soffice the
  // function returns early, dir_ stays null and xls_ empty; SetUp then skips each test and
  // deleting the null pointer does nothing.
  static void SetUpTestSuite() {
    if (!haveProgram(QStringLiteral("soffice"))) return;
    dir_ = new QTemporaryDir(scratchRoot() + QStringLiteral("/office-xls-XXXXXX"));
    const QString xlsx = dir_->filePath(QStringLiteral("made.xlsx"));
    writeXlsxFile(xlsx, {{QStringLiteral("利润表"), &sample()}, {QStringLiteral("second"), &sample()}});
    const RunResult r = soffice(*dir_, {QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"),
                                        dir_->path(), xlsx});
    // The bytes are held in memory, so the tests do not touch the converted file again. An empty
    // result is reported here with LibreOffice's output and then fails each test in SetUp.
    xls_ = readAll(dir_->filePath(QStringLiteral("made.xls")));
    if (xls_.isEmpty()) fprintf(stderr, "LibreOffice made no .xls: %s\n", qPrintable(r.out));
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    // This check comes before the assertion so that a missing program skips the test, while a
    // conversion that produced nothing fails it.
    if (!haveProgram(QStringLiteral("soffice"))) GTEST_SKIP() << "LibreOffice missing";
    ASSERT_FALSE(xls_.isEmpty());
  }
  static inline QTemporaryDir* dir_ = nullptr;
  static inline QByteArray xls_;
};

TEST_F(Xls, ValuesThroughFreexl) {
  ASSERT_EQ(detectKind(xls_), FileKind::Xls);
  Workbook book = readXlsValues(xls_);
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[0].name, QStringLiteral("利润表"));
  EXPECT_EQ(book[1].name, QStringLiteral("second"));
  const SheetModel& m = *book[0].model;
  EXPECT_EQ(m.cellText(1, 1), QStringLiteral("利润表"));
  EXPECT_EQ(m.cellText(2, 2), QStringLiteral("1234.5"));
  EXPECT_EQ(m.cellText(3, 1), QStringLiteral("=Acct(\"6001,01\")"));
  EXPECT_EQ(m.cellText(3, 3), QStringLiteral("-2"));
  // Without formats the workbook reader takes the same path.
  Workbook plain = readWorkbook(xls_, ReadOptions{false, false});
  EXPECT_EQ(plain[0].model->cellText(2, 2), QStringLiteral("1234.5"));
}

TEST_F(Xls, FormattedReadKeepsMergesAndBold) {
  // The target starts two columns wide although the merge covers three, so the span checked below
  // also depends on the sheet taking over the file's size.
  SheetModel target(2, 2);
  readSheet(xls_, target, 0);
  EXPECT_EQ(target.cellText(2, 1), QStringLiteral("营业收入"));
  EXPECT_TRUE(target.cell(1, 1).format.bold);
  ASSERT_EQ(target.spans().size(), 1u);
  EXPECT_EQ(target.spans()[0], (fis::sheet::Span{1, 1, 1, 3}));
}

TEST_F(Xls, WithoutLibreOfficeAClearError) {
  // PATH belongs to the whole process. The old value is saved here and put back after the read,
  // because later tests need to start programs again.
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", "/nonexistent");
  SheetModel target(2, 2);
  target.setText(1, 1, QStringLiteral("kept"));
  try {
    readSheet(xls_, target, 0);
    // Reached only when no exception was thrown. ADD_FAILURE records the failure without leaving
    // the test, so the checks that follow still run.
    ADD_FAILURE() << "no error";
  } catch (const OfficeError& e) {
    const QString msg = QString::fromUtf8(e.what());
    EXPECT_TRUE(msg.contains(QStringLiteral("LibreOffice"))) << e.what();
    EXPECT_TRUE(msg.contains(QStringLiteral(".xlsx"))) << e.what();
  }
  qputenv("PATH", oldPath);
  // The text and the row count set before the failed read are still there: an error must not leave
  // a half-filled sheet.
  EXPECT_EQ(target.cellText(1, 1), QStringLiteral("kept"));
  EXPECT_EQ(target.rowCount(), 2);
}

// The workbook stream's first record after BOF made a FILEPASS record: what Excel writes for a
// file protected by a password to open.
QByteArray withPasswordRecord(QByteArray xls) {
  // The 4 is the length of the pattern, not a start offset; without it the literal would end at
  // its first zero byte. The pattern is the record type 0x00E1 and the data length 2, both
  // little-endian.
  const int at = xls.indexOf(QByteArray("\xE1\x00\x02\x00", 4));  // INTERFACEHDR
  // An empty result tells the caller that the record was not found; the test asserts on it before
  // reading.
  if (at < 0) return {};
  // Only the low byte of the type changes, from 0x00E1 to 0x002F. The length stays 2, so the
  // records behind it keep their places. The array was passed by value, which leaves the suite's
  // shared xls_ as it was.
  xls[at] = '\x2F';
  return xls;
}

TEST_F(Xls, PasswordProtectedIsRefusedOnBothPaths) {
  const QByteArray locked = withPasswordRecord(xls_);
  ASSERT_FALSE(locked.isEmpty());
  struct Case {
    const char* name;
    // Both flags off takes the values path, both on the formatted one. Each must refuse the file
    // by itself and leave the target alone.
    ReadOptions options;
  } cases[] = {{"values", {false, false}}, {"formatted", {true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetModel target(2, 2);
    target.setText(1, 1, QStringLiteral("kept"));
    try {
      readSheet(locked, target, 0, c.options);
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_NE(std::string(e.what()).find("密码"), std::string::npos) << e.what();
    }
    EXPECT_EQ(target.cellText(1, 1), QStringLiteral("kept"));
  }
}

QByteArray minimalXlsx() {
  SheetModel m(2, 2);
  m.setText(1, 1, QStringLiteral("x"));
  return writeXlsx({{QStringLiteral("s"), &m}});
}

QByteArray foreignZip() {
  // A zip with one stored file and no workbook part, made by hand.
  QTemporaryDir dir(scratchRoot() + QStringLiteral("/office-zip-XXXXXX"));
  QFile f(dir.filePath(QStringLiteral("a.txt")));
  f.open(QIODevice::WriteOnly);
  f.write("hello");
  // Closing writes out the buffered text; the python process started next reads this file by name.
  f.close();
  run(python3(), {QStringLiteral("-c"), QStringLiteral("import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                                                                        "z.write(sys.argv[2],'a.txt'); z.close()"),
                                  dir.filePath(QStringLiteral("f.zip")), dir.filePath(QStringLiteral("a.txt"))});
  return readAll(dir.filePath(QStringLiteral("f.zip")));
}

// The same length and seed give the same bytes in each run, so a failure can be repeated. The
// length must be at least 1 because the first byte is overwritten.
QByteArray randomBytes(int n, quint32 seed) {
  QRandomGenerator g(seed);
  QByteArray b(n, '\0');
  for (char& c : b) c = static_cast<char>(g.bounded(256));
  b[0] = '\x01';  // never read as text
  return b;
}

// An OLE header followed by rubbish: a damaged .xls.
QByteArray damagedXls() {
  QByteArray b("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  return b + randomBytes(3000, 7);
}

TEST(BadBytes, ClearErrorAndTheSheetUnchanged) {
  const QByteArray good = minimalXlsx();
  QByteArray corrupt = good;
  // Overwrites up to 200 bytes starting at one third of the file: with 6000 bytes, offsets 2000 to
  // 2199. The start is left intact, so the data still begins like a zip. The second condition
  // stops at the end of a short file.
  for (int i = good.size() / 3; i < good.size() / 3 + 200 && i < corrupt.size(); ++i) corrupt[i] = '\x55';
  struct Case {
    const char* name;
    QByteArray bytes;
    // A piece of text the error must contain, which shows that the input failed for the expected
    // reason and not just somehow.
    const char* messagePart;
  } cases[] = {
      {"empty", QByteArray(), "空"},
      {"random", randomBytes(5000, 1), "不是Excel"},
      {"truncated xlsx", good.left(good.size() / 2), "(the"},
      {"corrupted xlsx", corrupt, "(the"},
      {"foreign zip", foreignZip(), "no workbook"},
      {"damaged xls", damagedXls(), ".xls"},
      {"zip magic only", QByteArray("PK\x03\x04xl/workbook.xml", 20), "(the"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The target carries a text, a merge and a size of its own. All three are checked after the
    // error, so a reader that clears or resizes before it has parsed everything is noticed.
    SheetModel target(3, 3);
    target.setText(2, 2, QStringLiteral("kept"));
    target.mergeCells(1, 1, 1, 2);
    try {
      readSheet(c.bytes, target, 0);
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
    EXPECT_EQ(target.cellText(2, 2), QStringLiteral("kept"));
    EXPECT_EQ(target.spans().size(), 1u);
    EXPECT_EQ(target.rowCount(), 3);
  }
}

// Cut anywhere or with bytes flipped anywhere, a workbook reads whole or fails cleanly.
TEST(BadBytes, CutsAndFlipsEverywhere) {
  SheetModel m(5, 5);
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) m.setText(r, c, QStringLiteral("t%1%2").arg(r).arg(c));
  m.setComment(2, 2, QStringLiteral("c"));
  m.mergeCells(4, 1, 1, 3);
  const QByteArray good = writeXlsx({{QStringLiteral("s"), &m}});
  QRandomGenerator g(42);
  // Runs from 1 to 39, so the cut is neither empty nor the full file: 8000 bytes would be cut at
  // 200, 400 and so on up to 7800.
  for (int i = 1; i < 40; ++i) {
    const QByteArray cut = good.left(good.size() * i / 40);
    QByteArray flipped = good;
    // The mask lies between 1 and 255. A mask of 0 would leave the byte unchanged, so it is
    // shifted out of the range.
    for (int k = 0; k < 8; ++k) flipped[g.bounded(flipped.size())] ^= static_cast<char>(1 + g.bounded(255));
    for (const QByteArray& bytes : {cut, flipped}) {
      SheetModel target(2, 2);
      try {
        // A successful read is accepted, since damage may fall where it does not matter. Only
        // OfficeError is caught; any other exception fails the test.
        readSheet(bytes, target, 0);
      } catch (const OfficeError&) {
        EXPECT_EQ(target.rowCount(), 2);
      }
    }
  }
}

TEST(BadBytes, AMissingSheetIndexIsAnError) {
  SheetModel target(1, 1);
  // Sheet indexes count from zero and this workbook has one sheet, so only 0 exists.
  EXPECT_THROW(readSheet(minimalXlsx(), target, 3), OfficeError);
}

// openpyxl names its parts from the zip's root and writes inline strings: both arrive.
TEST(ForeignXlsx, OpenpyxlWorkbookReadsWhole) {
  QTemporaryDir dir(scratchRoot() + QStringLiteral("/office-py-XXXXXX"));
  const QString file = dir.filePath(QStringLiteral("py.xlsx"));
  const RunResult r = run(python3(), {QStringLiteral("-c"), QStringLiteral(
      "import sys, openpyxl\n"
      "from openpyxl.styles import Font\n"
      "from openpyxl.comments import Comment\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '表一'\n"
      "ws['A1'] = '标题'; ws['A1'].font = Font(bold=True)\n"
      "ws['B2'] = 1234.5; ws['B2'].number_format = '#,##0.00'\n"
      "ws['C3'] = 'note'; ws['C3'].comment = Comment('批注', 'me')\n"
      "ws.merge_cells('A1:C1'); ws.column_dimensions['B'].width = 20\n"
      "wb.create_sheet('two')['A1'] = 'second'\n"
      "wb.save(sys.argv[1])\n"), file});
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
  Workbook book = readWorkbookFile(file);
  ASSERT_EQ(book.size(), 2u);
  const SheetModel& m = *book[0].model;
  EXPECT_EQ(book[0].name, QStringLiteral("表一"));
  EXPECT_EQ(m.cellText(1, 1), QStringLiteral("标题"));
  EXPECT_TRUE(m.cell(1, 1).format.bold);
  // The text is the stored number, not the "1,234.50" its format would show; the format arrives
  // separately.
  EXPECT_EQ(m.cellText(2, 2), QStringLiteral("1234.5"));
  EXPECT_EQ(m.cell(2, 2).format.numberFormat, QStringLiteral("#,##0.00"));
  EXPECT_EQ(m.cellText(3, 3), QStringLiteral("note"));
  EXPECT_EQ(m.cell(3, 3).comment, QStringLiteral("批注"));
  ASSERT_EQ(m.spans().size(), 1u);
  EXPECT_EQ(m.spans()[0], (fis::sheet::Span{1, 1, 1, 3}));
  // The file gives widths in characters, here 20, and the model in pixels: 20 times 7 is 140.
  EXPECT_EQ(m.columnWidth(2), 140);
  EXPECT_EQ(book[1].model->cellText(1, 1), QStringLiteral("second"));
}

TEST(Csv, QuotedFieldsLinesAndGbk) {
  struct Case {
    const char* name;
    QByteArray bytes;
    // A line end after the last line adds no row, so "a,b\nc,d\n" has two. The short second line
    // of "1,2\n3" still leaves two columns, with B2 empty.
    int rows, cols;
    QString a1, b2;
  } cases[] = {
      {"plain", "a,b\nc,d\n", 2, 2, QStringLiteral("a"), QStringLiteral("d")},
      {"quoted comma and quote", "\"x,y\",1\r\n2,\"say \"\"hi\"\"\"\r\n", 2, 2, QStringLiteral("x,y"),
       QStringLiteral("say \"hi\"")},
      {"no last line end", "1,2\n3", 2, 2, QStringLiteral("1"), QString()},
      {"gbk", QByteArray("\xd7\xca\xb2\xfa,1\n2,\xb8\xba\xd5\xae\n"), 2, 2, QStringLiteral("资产"), QStringLiteral("负债")},
      {"bom utf-8", QByteArray("\xEF\xBB\xBF资产,1\n"), 1, 2, QStringLiteral("资产"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No file name is passed, so both the kind of file and the text encoding have to be found from
    // the bytes alone.
    Workbook b = readWorkbook(c.bytes);
    EXPECT_EQ(b[0].model->rowCount(), c.rows);
    EXPECT_EQ(b[0].model->columnCount(), c.cols);
    EXPECT_EQ(b[0].model->cellText(1, 1), c.a1);
    // In the one-row case this cell lies outside the sheet, and cellText must answer with an empty
    // string.
    EXPECT_EQ(b[0].model->cellText(2, 2), c.b2);
  }
}

}  // namespace
