// The cube's exports read back by independent readers: the HTML page (escaped labels, the
// picture in the body after the table under its own file name), and the .xlsx workbook by
// python3-openpyxl (every cell as the engine has it) with its drawing part (the picture at
// column A, 12 rows below the table).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "OfficeTestUtil.h"
#include "PivotExport.h"

namespace fis::app::pivot {
namespace {

// Gives each test its own directory, emptied first so that files of an earlier run cannot satisfy
// a check. The environment variable moves the base; without it /tmp is used.
std::string tmpDir(const char* name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  const std::string dir = std::string(base ? base : "/tmp") + "/pivot_export/" + name;
  QDir(QString::fromStdString(dir)).removeRecursively();
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

// A built cube of two customers by two months with two items per column line, the value and the
// percent of the row. The customer "<&>" consists of the characters HTML must escape, and 10.5 and
// 40.25 give cells that are not whole numbers.
PivotEngine cube() {
  auto rows = std::make_shared<PivotRows>();
  const std::vector<std::vector<std::string>> data = {{"<&>", "01", "10.5"}, {"<&>", "02", "20"}, {"乙", "01", "30"},
                                                      {"乙", "02", "40.25"}, {"乙", "02", "1"}};
  rows->rowCount = data.size();
  PivotColumn& who = rows->add("FWho", false);
  PivotColumn& month = rows->add("FMonth", false);
  PivotColumn& amount = rows->add("FAmount", true);
  for (const auto& r : data) {
    who.texts.push_back(r[0]);
    month.texts.push_back(r[1]);
    amount.texts.push_back(r[2]);
    // The number is parsed from the same text, so both forms of the amount agree.
    amount.numbers.push_back(std::stod(r[2]));
  }
  for (PivotColumn& c : rows->columns) c.nulls.assign(data.size(), 0);
  PivotEngine e;
  e.setRows(rows);
  PivotDimension d1;
  // The area and the totals stay at their defaults, which put the customers in the rows with the
  // total last.
  d1.name = "客户";
  d1.fields = {"FWho"};
  PivotDimension d2;
  d2.name = "月份";
  d2.fields = {"FMonth"};
  d2.area = PivotArea::Columns;
  PivotSummary s;
  s.name = "金额";
  s.field = "FAmount";
  s.showFunction(fnSum);
  s.visible[fnSum][sfRowPercent] = true;
  e.config().dimensions = {d1, d2};
  e.config().summaries = {s};
  // The engine is returned already built, so callers can make a table from it directly.
  e.build();
  return e;
}

// Reads the bytes unchanged. A missing file gives an empty string, on which the searches for
// expected text fail.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(PivotExportTest, HtmlEscapesLabelsAndPutsThePictureInTheBody) {
  const PivotTable t = MakePivotTable(cube());
  const std::string dir = tmpDir("html");
  // The picture is passed as a bare file name, because the page refers to it relative to its own
  // directory.
  WritePivotHtml(t, dir + "/cube.html", "A & B", "cube.jpg");
  const std::string html = readFile(dir + "/cube.html");
  EXPECT_NE(html.find("<table border=\"0\" cellpadding=\"5\" cellspacing=\"1\" bgcolor=\"#0066CC\""), std::string::npos);
  EXPECT_NE(html.find("font-family: Arial; font-size: 13px"), std::string::npos);
  EXPECT_NE(html.find("&lt;&amp;&gt;"), std::string::npos);
  // The raw label must not occur anywhere in the page, not only be present in its escaped form.
  EXPECT_EQ(html.find("<&>"), std::string::npos);
  EXPECT_NE(html.find("<title>A &amp; B</title>"), std::string::npos);
  const size_t table = html.find("</table>"), img = html.find("<img border=\"0\" src=\"cube.jpg\">"),
               body = html.find("</body>");
  // Stops here if the image is missing: npos is the largest size_t and would pass the comparison
  // with the table's position.
  ASSERT_NE(img, std::string::npos);
  EXPECT_LT(table, img);
  EXPECT_LT(img, body);
  // Read by Python's own HTML parser: one table row per table row, the picture's source.
  const std::string script = dir + "/read.py";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before Python starts.
  std::ofstream(script) << "import sys, html.parser\n"
                           "class P(html.parser.HTMLParser):\n"
                           "  rows=0; src=None; texts=[]\n"
                           "  def handle_starttag(s, t, a):\n"
                           "    if t=='tr': s.rows+=1\n"
                           "    if t=='img': s.src=dict(a)['src']\n"
                           "  def handle_data(s, d): s.texts.append(d)\n"
                           "p=P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                           "print(p.rows, p.src, '<&>' in p.texts)\n";
  QProcess py;
  py.start(office::testing::python3(), {QString::fromStdString(script), QString::fromStdString(dir + "/cube.html")});
  ASSERT_TRUE(py.waitForFinished(30000));
  // The parser turns character references back into characters, so the escaped label must arrive
  // as "<&>" again. For this cube the line reads "5 cube.jpg True": two header rows, two customers
  // and the total.
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(),
            std::to_string(t.rows) + " cube.jpg True");
  // Without a picture, no image.
  EXPECT_EQ(PivotHtml(t, "x").find("<img"), std::string::npos);
}

TEST(PivotExportTest, XlsxCellsEqualTheEnginesAndThePictureSitsBelow) {
  int argc = 1;
  char name[] = "pivot_export";
  char* argv[] = {name, nullptr};
  // QCoreApplication keeps a reference to argc and uses argv, so both must outlive it; they are
  // locals declared before it.
  QCoreApplication app(argc, argv);
  const PivotEngine e = cube();
  const PivotTable t = MakePivotTable(e);
  const std::string dir = tmpDir("xlsx");
  QImage pic(120, 80, QImage::Format_RGB32);
  pic.fill(Qt::darkCyan);
  // A real JPEG is needed, as the workbook embeds the picture's data instead of linking to it.
  ASSERT_TRUE(pic.save(QString::fromStdString(dir + "/cube.jpg"), "JPG", 90));
  // An ending of .xls, in upper or lower case, gets an x appended and keeps its own letters, hence
  // .XLSx. A name already ending in .xlsx stays, and so does one with .xls in a directory or
  // before a further extension.
  EXPECT_EQ(XlsxFileName(dir + "/cube.xls"), dir + "/cube.xlsx");
  EXPECT_EQ(XlsxFileName(dir + "/cube.xlsx"), dir + "/cube.xlsx");
  EXPECT_EQ(XlsxFileName("/a.xls/cube"), "/a.xls/cube");
  EXPECT_EQ(XlsxFileName("/w/税负.XLS"), "/w/税负.XLSx");
  EXPECT_EQ(XlsxFileName("/w/cube.xls.bak"), "/w/cube.xls.bak");
  WritePivotXlsx(t, dir + "/cube.xlsx", "透视", dir + "/cube.jpg");
  const std::string script = dir + "/read.py";
  // Prints one line per filled cell with its 1-based row and column, its Python type and its
  // value, then the picture's anchor, which the drawing part counts from 0.
  std::ofstream(script) << "import sys, zipfile, re, openpyxl\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "ws = wb.active\n"
                           "print('sheet', ws.title)\n"
                           "for row in ws.iter_rows():\n"
                           "  for c in row:\n"
                           "    if c.value is not None: print('cell', c.row, c.column, type(c.value).__name__, repr(c.value))\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "d = z.read('xl/drawings/drawing1.xml').decode()\n"
                           "m = re.search(r'<xdr:from><xdr:col>(\\d+)</xdr:col>.*?<xdr:row>(\\d+)</xdr:row>', d)\n"
                           "print('picture', m.group(1), m.group(2))\n";
  QProcess py;
  py.start(office::testing::python3(), {QString::fromStdString(script), QString::fromStdString(dir + "/cube.xlsx")});
  ASSERT_TRUE(py.waitForFinished(60000));
  const std::string out = QString::fromUtf8(py.readAllStandardOutput()).toStdString();
  // A failing script puts its error output into the message, so a missing module shows up as such.
  ASSERT_EQ(py.exitCode(), 0) << QString::fromUtf8(py.readAllStandardError()).toStdString();
  EXPECT_NE(out.find("sheet 透视"), std::string::npos) << out;
  // Every cell of the table: labels as texts, values as numbers.
  int cells = 0;
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c) {
      const TableCell& cell = t.at(r, c);
      // A covered cell lies under the span of another and has no content of its own in the
      // workbook.
      if (cell.covered) continue;
      std::string want;
      if (cell.kind == CellKind::Data) {
        // A data cell without a value must not be expected in the script's output, which lists
        // filled cells only.
        if (!cell.value) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", *cell.value);
        want = "cell " + std::to_string(r + 1) + " " + std::to_string(c + 1) + " ";
        const double v = *cell.value;
        // openpyxl reads a whole number back as int, so 30 is searched for as "int 30". For a
        // fraction only the prefix up to "float " is searched for.
        want += v == static_cast<long long>(v) ? "int " + std::to_string(static_cast<long long>(v)) : "float ";
        if (v != static_cast<long long>(v)) {
          const size_t at = out.find(want);
          ASSERT_NE(at, std::string::npos) << want << "\n" << out;
          // The digits after the prefix are parsed and compared with a tolerance, since percents
          // such as 10.5 / 30.5 * 100 have no short decimal form.
          EXPECT_NEAR(std::stod(out.substr(at + want.size())), v, 1e-9) << want;
          ++cells;
          continue;
        }
      } else {
        if (cell.text.empty()) continue;
        // Python's repr puts the label in single quotes, which fixes both its ends in the search.
        want = "cell " + std::to_string(r + 1) + " " + std::to_string(c + 1) + " str '" + cell.text + "'";
      }
      EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
      ++cells;
    }
  // Guards against a loop that skips nearly everything and so passes without checking much.
  EXPECT_GT(cells, 12);
  // The data: <&> 01 10.5, 02 20; 乙 01 30, 02 41.25, all 101.75; the value and the percent of the row.
  EXPECT_NE(out.find("cell 3 2 float 10.5"), std::string::npos) << out;
  // Row 5 is the total line after two headers and two customers. Column 6 follows the label column
  // and two items for each month, so it is the value of the overall total.
  EXPECT_NE(out.find("cell 5 6 float 101.75"), std::string::npos) << out;
  // PictureRow counts from 1 and the anchor from 0: with 5 table rows the picture is at row 17 and
  // the anchor says 16. Column 0 is column A.
  EXPECT_NE(out.find("picture 0 " + std::to_string(PictureRow(t) - 1)), std::string::npos) << out;
  EXPECT_EQ(PictureRow(t), t.rows + 12);

  // Without the picture file: a workbook without a drawing.
  WritePivotXlsx(t, dir + "/plain.xlsx", "透视", dir + "/missing.jpg");
  QProcess py2;
  // With -c, sys.argv[0] is "-c" itself, so the path is still argument 1.
  py2.start(office::testing::python3(), {"-c", "import sys, zipfile; print([n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'drawing' in n])",
                        QString::fromStdString(dir + "/plain.xlsx")});
  ASSERT_TRUE(py2.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(py2.readAllStandardOutput()).trimmed().toStdString(), "[]");
}

}  // namespace
}  // namespace fis::app::pivot
