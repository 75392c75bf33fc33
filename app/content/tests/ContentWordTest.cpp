// The standard analysis report CW-001 through the Word report window on a demo account set
// carrying the content: its paragraph document and the assembled report of 2006-12 behind the
// company's cover, read back by python3-docx.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSpinBox>
#include <filesystem>

#include "ContentDemoFixture.h"
#include "DataSetHelpers.h"
#include "Docx.h"
#include "FZqWord.h"
#include "ScriptThread.h"

namespace fis::content {
namespace {

namespace fs = std::filesystem;

// Paragraph texts with their styles, pictures, bookmarks and whether a TOC field is there.
const char* const kDump = R"PY(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.element.body.iter(qn('w:p')):
    text = ''.join(t.text or '' for t in p.iter(qn('w:t'))).strip()
    pp = p.find(qn('w:pPr'))
    s = pp.find(qn('w:pStyle')).get(qn('w:val')) if pp is not None and pp.find(qn('w:pStyle')) is not None else ''
    if text: print('P|%s|%s' % (s, text))
for c in d.element.body.iter(qn('w:tc')):
    print('C|' + ''.join(t.text or '' for t in c.iter(qn('w:t'))))
for b in d.element.body.iter(qn('w:bookmarkStart')):
    print('B|' + b.get(qn('w:name')))
toc = any('TOC' in (i.text or '') for i in d.element.body.iter(qn('w:instrText'))) or \
      any('TOC' in (f.get(qn('w:instr')) or '') for f in d.element.body.iter(qn('w:fldSimple')))
print('PICTURES|%d' % len(d.inline_shapes))
print('TOC|%d' % toc)
)PY";

// The path reaches the script as sys.argv[1]. Standard error is added after the output, so a
// Python traceback appears in the message of the check that fails. The wait ends after 60 seconds
// at the latest.
std::string dump(const std::string& path) {
  QProcess p;
  p.start("/usr/bin/python3", {"-c", kDump, QString::fromStdString(path)});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

class ContentWordTest : public testing::ContentDemoTest {
 protected:
  // Looks for a piece of text anywhere in the dump, not for a whole line. The prefixes P, C and B
  // therefore matter: they tie a text to a paragraph with its style, a table cell or a bookmark.
  static bool has(const std::string& d, const std::string& line) { return d.find(line) != std::string::npos; }
};

TEST_F(ContentWordTest, TheWordTemplateHoldsABookmarkPerParagraph) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select FWordDoc from vx_WordTemplate where FTempNumber='CW-001'");
  ASSERT_EQ(ds.recordCount(), 1);
  const com::Bytes b = ds.fieldByName("FWordDoc").asBytes();
  const office::DocxDocument doc = office::DocxDocument::fromBytes(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())));
  QStringList names;
  // Ordered by Finterid because the comparison with the document's bookmarks is between lists: the
  // same names in another sequence would fail.
  for (const std::string& n : rows("select FparagraphName from vx_MainStruct where FTempNumber='CW-001' order by Finterid"))
    names << QString::fromStdString(n);
  EXPECT_EQ(names.size(), 5);
  EXPECT_EQ(doc.bookmarks(), names);
  // Five distinct types among the five paragraphs mean that no two paragraphs share one.
  EXPECT_EQ(rows("select distinct Fanatype from vx_MainStruct where FTempNumber='CW-001' order by Finterid").size(), 5u);
}

// Runs the report once and reads two files from it: the paragraph document named after the
// template, and the assembled report named after the period.
TEST_F(ContentWordTest, ParagraphDocumentAndAssembledReportOf2006_12) {
  analysis::TFZqWord w;
  ASSERT_TRUE(w.tickTemplate("CW-001"));
  w.periodBox()->monthEdit()->setValue(12);
  // The folder is set before the click, so the run writes where the test looks for its files.
  w.chain().setFolder(folder());
  w.ReportClick();
  // The click returns before the work is done. Both conditions are needed: the chain must have
  // stopped and no script thread may be left, or a file could be read half written.
  ASSERT_TRUE(waitFor([&] { return !w.chain().running() && analysis::TScriptThread::running().empty(); }));
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  // The .doc name is used only when that file is there and the .docx is not. If neither exists,
  // the .docx path is returned and the dump then holds Python's error.
  const auto file = [&](const std::string& stem) {
    return fs::exists(folder() + "/" + stem + ".doc") && !fs::exists(folder() + "/" + stem + ".docx")
               ? folder() + "/" + stem + ".doc"
               : folder() + "/" + stem + ".docx";
  };
  const std::string paragraph = dump(file("CW-001"));
  // The name is read from the set, so the checks follow the demo's data and not a fixed text.
  const std::string company = scalar("select FName from zq_Company where FNumber='001'");
  EXPECT_TRUE(has(paragraph, company)) << paragraph;
  EXPECT_TRUE(has(paragraph, "P|Heading1|财务状况分析")) << paragraph;
  // Each paragraph name has to appear twice, as a second-level heading and as a bookmark.
  for (const std::string& heading : rows("select FparagraphName from vx_MainStruct where FTempNumber='CW-001'")) {
    EXPECT_TRUE(has(paragraph, "P|Heading2|" + heading)) << heading << "\n" << paragraph;
    EXPECT_TRUE(has(paragraph, "B|" + heading)) << heading;
  }
  // 资产总计 of 001 at 2006-12 (the demo's figure), as the script formats it.
  EXPECT_TRUE(has(paragraph, "期末资产总计 1,000,000.00 元")) << paragraph;
  // The same figure must also stand in a table cell; the check before it matches the sentence in
  // the prose.
  EXPECT_TRUE(has(paragraph, "C|1,000,000.00")) << paragraph;
  EXPECT_TRUE(has(paragraph, "PICTURES|2")) << paragraph;  // the bar chart and the line chart
  EXPECT_TRUE(has(paragraph, "评价：")) << paragraph;

  // The name carries the year and month of the report. Here the company must be in the Title
  // style, which the check on the paragraph document does not ask for.
  const std::string report = dump(file("qr(2006年12月份)"));
  EXPECT_TRUE(has(report, "P|Title|" + company)) << report;
  EXPECT_TRUE(has(report, "P|Heading1|财务状况分析")) << report;
  EXPECT_TRUE(has(report, "TOC|1")) << report;
  // Both charts must survive the assembly of the report.
  EXPECT_TRUE(has(report, "PICTURES|2")) << report;
}

}  // namespace
}  // namespace fis::content
