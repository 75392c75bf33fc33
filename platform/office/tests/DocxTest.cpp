// Word documents written by the document layer and read back by python3-docx: every element,
// documents merged behind a cover with contents, damaged inputs.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include "DocxFixtures.h"
#include "WordFinisher.h"

using namespace fis::office;
using namespace fis::office::testing;

namespace {

// The folder outlives a run, and the path is returned whether or not a file is there. Tests that
// must not read an earlier run's result therefore remove the file first.
QString scratch(const QString& name) {
  QDir dir(scratchRoot() + QStringLiteral("/office-docx"));
  dir.mkpath(QStringLiteral("."));
  return dir.filePath(name);
}

// Prints one line per paragraph or table and then the totals, each with a prefix and fields parted
// by bars. The formats of a paragraph's runs are strung together without a separator, and runs
// without text are left out. A paragraph with no alignment of its own ends in an empty field.
const char* const kDump = R"PY(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    runs = [r for r in p.runs if r.text]
    fmt = ''.join(('B' if r.bold else '') + ('I' if r.italic else '') + ('U' if r.underline else '') +
                  (str(r.font.size.pt) if r.font.size else '') + (r.font.name or '') +
                  (str(r.font.color.rgb) if r.font.color and r.font.color.type else '') for r in runs)
    al = str(p.alignment).split('.')[-1].split(' ')[0] if p.alignment is not None else ''
    print('P|%s|%s|%s|%s' % (p.style.name, p.text, fmt, al))
for t in d.tables:
    print('T|' + ';'.join(','.join(c.text for c in row.cells) for row in t.rows))
print('PICTURES|%d' % len(d.inline_shapes))
print('SECTIONS|%d' % len(d.sections))
body = d.element.body
print('BOOKMARKS|' + ','.join(b.get(qn('w:name')) for b in body.iter(qn('w:bookmarkStart'))))
print('PAGEBREAKS|%d' % sum(1 for b in body.iter(qn('w:br')) if b.get(qn('w:type')) == 'page'))
)PY";

// Builds one document with a single moving cursor, saves it, and checks it twice: through
// python3-docx, which shares no code with the document layer, and through the layer's own reading.
// An error made alike in writing and reading would pass the second check but not the first.
TEST(DocxElements, EachElementReadsBackThroughPythonDocx) {
  DocxDocument d;
  auto c = d.end();
  d.setStyle(c, QStringLiteral("Heading 1"));
  d.typeText(c, QStringLiteral("第一章 概况"));
  d.typeParagraph(c);
  // The Chinese name must lead to the same built-in style as the English one: the dump is expected
  // to show this paragraph as "Heading 2".
  d.setStyle(c, QStringLiteral("标题 2"));
  d.typeText(c, QStringLiteral("1.1 资产"));
  d.typeParagraph(c);
  RunFormat strong;
  strong.bold = true, strong.sizePt = 14, strong.fontName = QStringLiteral("SimHei"), strong.color = QStringLiteral("FF0000");
  d.typeText(c, QStringLiteral("资产总计"), strong);
  RunFormat slanted;
  slanted.italic = true, slanted.underline = true;
  d.typeText(c, QStringLiteral(" 1,000,000.00"), slanted);
  d.setAlignment(c, Alignment::Center);
  d.typeParagraph(c);
  // Alignment is set on the paragraph at the cursor, so it goes back to left once the centred
  // paragraph has been ended.
  d.setAlignment(c, Alignment::Left);
  // The returned number addresses the table in later calls, while rows and columns count from 1.
  // Filling only the first and last cell of the 2 by 3 table gives "项目,,;,,12.50" in the dump,
  // which shows both the size and the places.
  const int t = d.insertTable(c, 2, 3);
  d.setCellText(t, 1, 1, QStringLiteral("项目"));
  d.setCellText(t, 2, 3, QStringLiteral("12.50"));
  d.insertPicture(c, pictureBytes("PNG", Qt::red));
  d.typeParagraph(c);
  d.insertPicture(c, pictureBytes("JPEG", Qt::green));
  d.insertBreak(c, BreakKind::Page);
  d.addBookmark(c, QStringLiteral("书签一"));
  d.typeText(c, QStringLiteral("第二页"));
  d.insertBreak(c, BreakKind::SectionNextPage);
  d.typeText(c, QStringLiteral("第二节"));
  const QString path = scratch(QStringLiteral("elements.docx"));
  QFile::remove(path);
  d.save(path);

  const QString out = readWithPythonDocx(QString::fromUtf8(kDump), path);
  struct Expect {
    const char* what;
    QString line;
  };
  // The third entry joins two runs: bold, 14 pt, SimHei and red give "B14.0SimHeiFF0000", then
  // italic and underline add "IU". Each line needs only to occur somewhere in the dump, so the
  // order of the elements is not checked here.
  const std::vector<Expect> expected = {
      {"English heading name", QStringLiteral("P|Heading 1|第一章 概况||")},
      {"Chinese heading name", QStringLiteral("P|Heading 2|1.1 资产||")},
      {"run fonts and centred paragraph", QStringLiteral("P|Normal|资产总计 1,000,000.00|B14.0SimHeiFF0000IU|CENTER")},
      {"table cells", QStringLiteral("T|项目,,;,,12.50")},
      {"two pictures, PNG and JPEG", QStringLiteral("PICTURES|2")},
      {"section break", QStringLiteral("SECTIONS|2")},
      {"bookmark", QStringLiteral("BOOKMARKS|书签一")},
      {"page break", QStringLiteral("PAGEBREAKS|1")},
      {"text of the second section", QStringLiteral("P|Normal|第二节||")},
  };
  for (const auto& e : expected) EXPECT_TRUE(out.contains(e.line)) << e.what << "\n" << out.toStdString();

  // Our own reading agrees.
  const auto back = DocxDocument::open(path);
  // Asserted rather than expected, because the next line indexes the second heading.
  ASSERT_EQ(back.headings().size(), 2u);
  EXPECT_EQ(back.headings()[1].level, 2);
  EXPECT_EQ(back.cellText(0, 2, 3), QStringLiteral("12.50"));
  EXPECT_EQ(back.pictureCount(), 2);
  EXPECT_TRUE(back.hasBookmark(QStringLiteral("书签一")));
}

// The counts at the end matter as much as the exceptions: a refused picture or table must leave
// nothing behind in the document.
TEST(DocxElements, UnknownStyleAndForeignPictureAreRefused) {
  DocxDocument d;
  auto c = d.end();
  EXPECT_THROW(d.setStyle(c, QStringLiteral("没有的样式")), OfficeError);
  EXPECT_THROW(d.insertPicture(c, QByteArray("GIF89a.......")), OfficeError);
  EXPECT_THROW(d.insertTable(c, 0, 2), OfficeError);
  EXPECT_THROW(d.atBookmark(QStringLiteral("none")), OfficeError);
  EXPECT_EQ(d.pictureCount(), 0);
  EXPECT_EQ(d.tableCount(), 0);
}

// A paragraph document python3-docx writes: its own Heading 1 (a conflicting definition), a
// style of its own, a numbered list and a picture.
const char* const kForeign = R"PY(
import sys, docx
from docx.shared import Pt
d = docx.Document()
h = d.add_heading('偿债能力分析', level=1)
d.styles['Heading 1'].font.size = Pt(40)
s = d.styles.add_style('Special Body', docx.enum.style.WD_STYLE_TYPE.PARAGRAPH)
s.font.italic = True
d.add_paragraph('特别段落', style='Special Body')
d.add_paragraph('第一条', style='List Number')
d.add_picture(sys.argv[2])
d.add_paragraph('流动比率 1.50')
d.save(sys.argv[1])
)PY";

struct Merged {
  QString path;
  QString out;
};

// Merges two parts behind the cover: one made by the document layer, and one written by
// python3-docx with a Heading 1 of its own at 40 pt, an extra style and a numbered list. Both
// merge tests start from this file, each under its own name so that they do not overwrite each
// other.
Merged buildMerged(const QString& name) {
  const QString foreignPath = scratch(QStringLiteral("foreign.docx"));
  const QString picture = scratch(QStringLiteral("foreign.png"));
  {
    // The inner scope closes the file, which flushes the picture to disk before Python opens it by
    // path.
    QFile f(picture);
    f.open(QIODevice::WriteOnly);
    f.write(pictureBytes("PNG", Qt::yellow));
  }
  // With the old file gone, a failed Python run cannot go unnoticed behind an earlier run's
  // document.
  QFile::remove(foreignPath);
  run(python3(), {QStringLiteral("-c"), QString::fromUtf8(kForeign), foreignPath, picture});
  DocxDocument report = coverDocument();
  auto c = report.end();
  const std::vector<DocxDocument> parts = {paragraphDocument(QStringLiteral("财务状况分析"), QStringLiteral("资产总计 1,000,000.00")),
                                           DocxDocument::open(foreignPath)};
  for (const auto& part : parts) {
    // A break goes before each part, so the cover keeps a section of its own and two parts make
    // three sections.
    report.insertBreak(c, BreakKind::SectionNextPage);
    report.insertDocument(c, part);
  }
  report.addTableOfContents(QStringLiteral("目录"));
  const QString path = scratch(name);
  QFile::remove(path);
  report.save(path);
  return {path, {}};
}

// Gathers each paragraph's text from every w:t element beneath it, so words inside hyperlinks,
// such as the contents entries, are included. MEDIA prints the number of picture files and the
// number of distinct contents; ANCHORS is true only for exactly two links that both point to
// existing _Toc bookmarks.
const char* const kMergedDump = R"PY(
import sys, docx, zipfile
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    text = ''.join(t.text or '' for t in p._p.iter(qn('w:t'))).strip()
    if text:
        print('P|%s|%s' % (p.style.name, text))
print('PICTURES|%d' % len(d.inline_shapes))
print('SECTIONS|%d' % len(d.sections))
z = zipfile.ZipFile(sys.argv[1])
media = [n for n in z.namelist() if n.startswith('word/media/')]
print('MEDIA|%d|%d' % (len(media), len(set(z.read(n) for n in media))))
print('H1SIZE|%s' % d.styles['Heading 1'].font.size.pt)
print('SPECIAL|%s' % d.styles['Special Body'].font.italic)
print('NUMBERING|%d' % len(d.part.numbering_part.element.findall(qn('w:num'))))
s = z.read('word/settings.xml').decode()
print('UPDATE|%s' % ('updateFields' in s))
body = d.element.body
instr = ''.join(t.text for t in body.iter(qn('w:instrText')))
print('TOC|%s' % ('TOC \\o "1-4" \\h \\z' in instr))
names = [b.get(qn('w:name')) for b in body.iter(qn('w:bookmarkStart'))]
anchors = [h.get(qn('w:anchor')) for h in body.iter(qn('w:hyperlink'))]
print('ANCHORS|%s' % (len(anchors) == 2 and all(a in names and a.startswith('_Toc') for a in anchors)))
)PY";

TEST(DocxMerge, TwoDocumentsWithPicturesBehindACoverWithContents) {
  const Merged m = buildMerged(QStringLiteral("merged.docx"));
  const QString out = readWithPythonDocx(QString::fromUtf8(kMergedDump), m.path);
  const QStringList lines = out.split(u'\n');
  // The contents list the inserted headings in order, before the headings themselves.
  QStringList order;
  for (const auto& l : lines)
    if (l.startsWith(u"P|")) order << l;
  const int toc1 = order.indexOf(QRegularExpression(QStringLiteral("^P\\|toc 1\\|财务状况分析")));
  const int toc2 = order.indexOf(QRegularExpression(QStringLiteral("^P\\|toc 1\\|偿债能力分析")));
  const int h1 = order.indexOf(QStringLiteral("P|Heading 1|财务状况分析"));
  const int h2 = order.indexOf(QStringLiteral("P|Heading 1|偿债能力分析"));
  // indexOf gives -1 for a missing line. Since toc1 must be at least 0 and each index must exceed
  // the one before, the single chain also proves that all four lines were found.
  EXPECT_TRUE(toc1 >= 0 && toc1 < toc2 && toc2 < h1 && h1 < h2) << out.toStdString();
  struct Expect {
    const char* what;
    QString line;
  };
  // The sizes and counts tell the outcomes apart: 16.0 is the cover's Heading 1, where the
  // inserted document's would give 40.0, and "MEDIA|2|2" means two files with different contents,
  // the blue and the yellow picture. "NUMBERING|" accepts whatever count follows it.
  const std::vector<Expect> expected = {
      {"cover title kept", QStringLiteral("P|Title|财务分析报告")},
      {"both pictures", QStringLiteral("PICTURES|2")},
      {"two media parts, none overwritten", QStringLiteral("MEDIA|2|2")},
      {"cover and two sections", QStringLiteral("SECTIONS|3")},
      {"the target's Heading 1 wins", QStringLiteral("H1SIZE|16.0")},
      {"a style of the inserted document comes along", QStringLiteral("SPECIAL|True")},
      {"the inserted list keeps its numbering", QStringLiteral("P|List Number|第一条")},
      {"numbering part present", QStringLiteral("NUMBERING|")},
      {"fields updated on opening", QStringLiteral("UPDATE|True")},
      {"contents field", QStringLiteral("TOC|True")},
      {"entries link to _Toc bookmarks", QStringLiteral("ANCHORS|True")},
      {"text of the inserted paragraph", QStringLiteral("P|Normal|流动比率 1.50")},
  };
  for (const auto& e : expected) EXPECT_TRUE(out.contains(e.line)) << e.what << "\n" << out.toStdString();

  // A second contents call replaces the first instead of adding one.
  DocxDocument again = DocxDocument::open(m.path);
  again.updateTableOfContents();
  int tocParagraphs = 0;
  // Paragraphs are parted by carriage returns, and only a contents entry has a tab after the
  // heading's text. The heading in the body therefore does not count, and a second table of
  // contents would give 2.
  for (const auto& l : again.text().split(u'\r'))
    if (l.startsWith(QStringLiteral("财务状况分析\t"))) ++tocParagraphs;
  EXPECT_EQ(tocParagraphs, 1);
}

TEST(DocxMerge, LibreOfficeGivesTheContentsPageNumbersAndAWord97Copy) {
  // Both programs are needed: LibreOffice makes the PDF and the Word 97 copy, and pdftotext reads
  // the page numbers back.
  if (!haveLibreOfficeUno() || !haveProgram(QStringLiteral("pdftotext"))) GTEST_SKIP() << "no LibreOffice with python3-uno";
  const Merged m = buildMerged(QStringLiteral("finished.docx"));
  const QString doc = scratch(QStringLiteral("finished.doc"));
  const QString pdf = scratch(QStringLiteral("finished.pdf"));
  QFile::remove(doc);
  QFile::remove(pdf);
  finishWithLibreOffice(m.path, doc, pdf);
  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
  // Contents lines end in page numbers: the cover is page 1, the contents page 2.
  const QRegularExpression e1(QStringLiteral("财务状况分析[ .]+(\\d+)")), e2(QStringLiteral("偿债能力分析[ .]+(\\d+)"));
  const auto m1 = e1.match(text), m2 = e2.match(text);
  ASSERT_TRUE(m1.hasMatch() && m2.hasMatch()) << text.toStdString();
  // Each part begins on a new page through its section break, so the second page number must be
  // strictly greater.
  EXPECT_LT(m1.captured(1).toInt(), m2.captured(1).toInt());
  EXPECT_GE(m1.captured(1).toInt(), 3);
  EXPECT_LT(text.indexOf(QStringLiteral("财务分析报告")), m1.capturedStart());
  // The Word 97 copy reads back through LibreOffice with its headings in order.
  QFile f(doc);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The same call that reads .docx bytes is given the binary copy here. The cover's title does not
  // appear among the headings, so the list holds just the two parts.
  const auto back = DocxDocument::fromBytes(f.readAll());
  QStringList heads;
  for (const auto& h : back.headings()) heads << h.text;
  EXPECT_EQ(heads, (QStringList{QStringLiteral("财务状况分析"), QStringLiteral("偿债能力分析")}));
}

// Inserting one document twice makes its bookmark ids, bookmark names and picture files all
// collide. The ids must come out unique with matching ends, a repeated name survives once, and
// each copy keeps its own media file and relationship although the pictures are identical.
TEST(DocxMerge, TheSameDocumentTwiceKeepsBookmarksAndPicturesApart) {
  DocxDocument part = paragraphDocument(QStringLiteral("重复段落"), QStringLiteral("内容"));
  auto pc = part.end();
  part.addBookmark(pc, QStringLiteral("目录"));  // the cover's name: the cover keeps it
  part.addBookmark(pc, QStringLiteral("段落书签"));
  DocxDocument report = coverDocument();
  auto c = report.end();
  for (int i = 0; i < 2; ++i) {
    report.insertBreak(c, BreakKind::SectionNextPage);
    report.insertDocument(c, part);
  }
  report.addTableOfContents(QStringLiteral("目录"));
  const QString path = scratch(QStringLiteral("twice.docx"));
  report.save(path);
  const QString out = readWithPythonDocx(QStringLiteral(R"PY(
import sys, docx, zipfile
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
body = d.element.body
starts = [(b.get(qn('w:id')), b.get(qn('w:name'))) for b in body.iter(qn('w:bookmarkStart'))]
ends = [b.get(qn('w:id')) for b in body.iter(qn('w:bookmarkEnd'))]
print('IDS_UNIQUE|%s' % (len(set(i for i, n in starts)) == len(starts)))
print('ENDS_MATCH|%s' % (sorted(ends) == sorted(i for i, n in starts)))
print('COVER_MARK|%d' % sum(1 for i, n in starts if n == '目录'))
print('PART_MARK|%d' % sum(1 for i, n in starts if n == '段落书签'))
print('TOC_MARKS|%d' % sum(1 for i, n in starts if n.startswith('_Toc')))
z = zipfile.ZipFile(sys.argv[1])
print('MEDIA|%d' % len([n for n in z.namelist() if n.startswith('word/media/')]))
rels = [r for r in d.part.rels.values() if r.reltype.endswith('/image')]
print('IMAGE_RELS|%d|%d' % (len(rels), len(set(r.target_ref for r in rels))))
print('PICTURES|%d' % len(d.inline_shapes))
)PY"), path);
  // The bookmark of the first copy stays; the second copy's of the same name is dropped.
  for (const char* line : {"IDS_UNIQUE|True", "ENDS_MATCH|True", "COVER_MARK|1", "PART_MARK|1", "TOC_MARKS|2", "MEDIA|2",
                           "IMAGE_RELS|2|2", "PICTURES|2"})
    EXPECT_TRUE(out.contains(QString::fromLatin1(line).toUtf8())) << line << "\n" << out.toStdString();
}

// A file of a Chinese word processor calls its heading styles "1", "2" (named "heading 1"...).
TEST(DocxStyles, HeadingsByNameWhateverTheirIdsInTheFile) {
  const QString path = scratch(QStringLiteral("ids.docx"));
  QFile::remove(path);
  // Only the ids change to "1" and "2"; the names stay. Code that looked for a style by the id
  // "Heading1" would find nothing in this file.
  run(python3(), {QStringLiteral("-c"),
                  QStringLiteral("import sys, docx\nd = docx.Document()\nd.styles['Heading 1'].style_id = '1'\n"
                                 "d.styles['Heading 2'].style_id = '2'\nd.add_paragraph('甲', style='Heading 1')\n"
                                 "d.add_paragraph('乙', style='Heading 2')\nd.save(sys.argv[1])\n"),
                  path});
  DocxDocument d = DocxDocument::open(path);
  auto c = d.end();
  // The cursor stands at the end of the last paragraph, so a new one is begun first; otherwise the
  // text would join 乙 and restyle it.
  d.typeParagraph(c);
  d.setStyle(c, QStringLiteral("标题 2"));
  d.typeText(c, QStringLiteral("丙"));
  struct Expect {
    int level;
    QString text;
  };
  const std::vector<Expect> expected = {{1, QStringLiteral("甲")}, {2, QStringLiteral("乙")}, {2, QStringLiteral("丙")}};
  auto heads = d.headings();
  // The sizes must agree before the loop, which indexes both lists by the same number.
  ASSERT_EQ(heads.size(), expected.size());
  for (size_t i = 0; i < heads.size(); ++i) {
    EXPECT_EQ(heads[i].level, expected[i].level) << i;
    EXPECT_EQ(heads[i].text, expected[i].text) << i;
  }
  // Merged into a new document, they take its own heading styles and reach the contents.
  DocxDocument report = coverDocument();
  auto rc = report.end();
  report.insertDocument(rc, d);
  report.addTableOfContents(QStringLiteral("目录"));
  const QString out = scratch(QStringLiteral("ids-merged.docx"));
  report.save(out);
  const QString dump = readWithPythonDocx(QStringLiteral(
      "import sys, docx\nfrom docx.oxml.ns import qn\nd = docx.Document(sys.argv[1])\n"
      "for p in d.paragraphs:\n    t = ''.join(x.text or '' for x in p._p.iter(qn('w:t')))\n"
      "    print('%s|%s|%s' % (p.style.style_id, p.style.name, t))\n"), out);
  // The ids are now those of the cover's document, "Heading1" instead of "1", and the heading
  // level decides the entry's style: 丙 at level 2 is listed under "toc 2".
  for (const char* line : {"Heading1|Heading 1|甲", "Heading2|Heading 2|乙", "Heading2|Heading 2|丙", "TOC1|toc 1|甲", "TOC2|toc 2|丙"})
    EXPECT_TRUE(dump.contains(QString::fromUtf8(line))) << line << "\n" << dump.toStdString();
}

QByteArray cut(const QByteArray& b, int n) { return b.left(n); }

// The package relationship names word/document.xml whatever part is asked for. With
// "xl/workbook.xml" it therefore points to a part that is not in the zip, which is how a workbook
// looks to the Word reader. The content travels as a command-line argument, so it must be text.
QByteArray zipWith(const QString& name, const QByteArray& content) {
  // A package whose one part is the given file, written by python's zipfile.
  const QString path = scratch(QStringLiteral("odd.zip"));
  QFile::remove(path);
  run(python3(), {QStringLiteral("-c"),
                  QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr(sys.argv[2],sys.argv[3])\n"
                                 "z.writestr('[Content_Types].xml','<Types/>')\n"
                                 "z.writestr('_rels/.rels','<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"),
                  path, name, QString::fromUtf8(content)});
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Runs each bad input through the whole sequence of opening the cover, inserting and saving over
// it. The error has to come before the save, and the cover is compared byte for byte after every
// case.
TEST(DocxDamaged, DamagedOrForeignInputGivesItsErrorAndWritesNothing) {
  const QByteArray good = paragraphDocument(QStringLiteral("标题"), QStringLiteral("正文")).toBytes();
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  // Half of a good document still begins like a zip but has lost the directory at its end, so it
  // is reported as damaged, unlike plain text, which is no Word document at all. The last two
  // cases differ in the same way: broken XML against well-formed XML without a body.
  const std::vector<Case> cases = {
      {"empty", QByteArray(), "no Word document"},
      {"text", QByteArray("hello, world"), "no Word document"},
      {"cut short", cut(good, good.size() / 2), "damaged or cut short"},
      {"a workbook", zipWith(QStringLiteral("xl/workbook.xml"), "<workbook/>"), "holds no Word document"},
      {"damaged document part", zipWith(QStringLiteral("word/document.xml"), "<w:document><w:body><w:p>"), "is damaged"},
      {"document without body", zipWith(QStringLiteral("word/document.xml"), "<w:document/>"), "no Word document body"},
  };
  const QString coverPath = scratch(QStringLiteral("cover-kept.docx"));
  coverDocument().save(coverPath);
  QFile cf(coverPath);
  ASSERT_TRUE(cf.open(QIODevice::ReadOnly));
  const QByteArray coverBytes = cf.readAll();
  cf.close();
  for (const auto& k : cases) {
    try {
      // The cover is opened afresh for each case, so nothing left in memory by one failure reaches
      // the next.
      DocxDocument report = DocxDocument::open(coverPath);
      auto c = report.end();
      report.insertDocument(c, DocxDocument::fromBytes(k.bytes));
      report.save(coverPath);
      ADD_FAILURE() << k.what << ": no error";
    } catch (const OfficeError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(k.message))) << k.what << ": " << e.what();
    }
    QFile again(coverPath);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), coverBytes) << k.what << ": the cover was changed";
  }
}

TEST(DocxDamaged, BinaryWordWithoutLibreOfficeSaysSo) {
  const QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0');
  // The environment belongs to the whole process, so the search path is kept here and put back
  // after the catch; later tests look up their programs through it.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "/nonexistent");
  try {
    DocxDocument::fromBytes(ole);
    ADD_FAILURE() << "no error";
  } catch (const OfficeError& e) {
    // Compares the whole message, where the damaged inputs above are matched only by a part of
    // theirs.
    EXPECT_STREQ(e.what(), "binary Word document: reading it needs LibreOffice");
  }
  qputenv("PATH", path);
}

}  // namespace
