// Scripts that drive "Word.Application" through pasrun, the way the report templates do; the
// documents they write are read by python3-docx.
#include <gtest/gtest.h>

#include <QFile>

#include "DocxFixtures.h"

using namespace fis::office;
using namespace fis::office::testing;

namespace {

// Programs and libraries are both looked up in the folder named by FISCANA_BIN, which must be set
// for these tests.
QString bin(const char* name) { return qEnvironmentVariable("FISCANA_BIN") + u'/' + QString::fromLatin1(name); }

class WordScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratchRoot() + QStringLiteral("/office-word-scripts");
    // The folder has a fixed name, so it is emptied first; otherwise a document from an earlier
    // test could pass for the output of this one.
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
    env_ = QProcessEnvironment::systemEnvironment();
    // The registry path goes only into the environment given to child processes. regsvr and pasrun
    // must receive the same one, or the scripts would not find the classes registered here.
    env_.insert(QStringLiteral("FISCANA_REGISTRY"), dir_ + QStringLiteral("/classes.reg"));
    for (const char* lib : {"Word.so", "Pellow.so"})
      ASSERT_EQ(run(bin("regsvr"), {QStringLiteral("-s"), bin(lib)}, 60000, env_).exitCode, 0) << lib;
    // The scripts ask for "cover.doc" and "CW-002.doc", but only these .docx files exist, so
    // opening them also tests how names are mapped.
    coverDocument().save(dir_ + QStringLiteral("/cover.docx"));
    paragraphDocument(QStringLiteral("偿债能力分析"), QStringLiteral("流动比率 1.50")).save(dir_ + QStringLiteral("/CW-002.docx"));
    QFile png(dir_ + QStringLiteral("/logo.png"));
    png.open(QIODevice::WriteOnly);
    png.write(pictureBytes("PNG", Qt::darkGreen));
  }
  // Runs the script with the folder, in the scripts' own form "C:\...", as ParamStr(1).
  SplitResult script(const QString& name, const QString& text) {
    const QString path = dir_ + u'/' + name + QStringLiteral(".pas");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    // The script has to be completely on disk before pasrun, a separate process, opens it.
    f.close();
    return runSplit(bin("pasrun"), {path, QString(dir_).replace(u'/', u'\\')}, env_);
  }
  QString dir_;
  QProcessEnvironment env_;
};

// Prints one line for each paragraph with text, as style, text, "B" for bold and alignment. Text
// is gathered from all w:t elements below the paragraph, so text nested in links counts too. In a
// table line, commas part the cells and semicolons the rows. The last lines count pictures and
// sections and tell whether the contents field is there.
const char* const kDump = R"PY(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    text = ''.join(t.text or '' for t in p._p.iter(qn('w:t'))).strip()
    if text:
        bold = any(r.bold for r in p.runs)
        al = str(p.alignment).split('.')[-1].split(' ')[0] if p.alignment is not None else ''
        print('P|%s|%s|%s|%s' % (p.style.name, text, 'B' if bold else '', al))
for t in d.tables:
    print('T|' + ';'.join(','.join(c.text for c in row.cells) for row in t.rows))
print('PICTURES|%d' % len(d.inline_shapes))
print('SECTIONS|%d' % len(d.sections))
instr = ''.join(t.text for t in d.element.body.iter(qn('w:instrText')))
print('TOC|%s' % ('TOC \\o "1-4" \\h \\z' in instr))
)PY";

// A paragraph script: heading, bold centred text, a table, a chart drawn by Pellow and pasted,
// a picture from a file, then saved under a "\" path ending ".doc".
const char* const kParagraph = R"PAS(program Paragraph;
var
  W, D, T, Chart, Cds: Variant;
  Folder: string;
  Drawn: Integer;
begin
  Folder := ParamStr(1);
  W := CreateOleObject('Word.Application');
  W.Visible := True;
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText('财务状况分析');
  W.Selection.TypeParagraph;
  WriteLn(W.Selection.Style);
  W.Selection.Font.Bold := True;
  W.Selection.ParagraphFormat.Alignment := 1;
  W.Selection.TypeText('资产总计 1,000,000.00');
  W.Selection.TypeParagraph;
  W.Selection.Font.Bold := False;
  W.Selection.ParagraphFormat.Alignment := 0;
  T := D.Tables.Add(W.Selection.Range, 2, 2);
  T.Cell(1, 1).Range.Text := '项目';
  T.Cell(2, 2).Range.Text := '净利润';
  WriteLn(T.Cell(2, 2).Range.Text);
  Cds := TClientDataSet.Create(nil);
  Cds.FieldDefs.Add('FChartType', ftString, 20);
  Cds.FieldDefs.Add('FlabelVisible', ftInteger, 0);
  Cds.FieldDefs.Add('FseriesNo', ftInteger, 0);
  Cds.FieldDefs.Add('Flabel', ftString, 80);
  Cds.FieldDefs.Add('FxSeriesContent', ftString, 30);
  Cds.FieldDefs.Add('fResult', ftFloat, 0);
  Cds.FieldDefs.Add('Fmark', ftInteger, 0);
  Cds.FieldDefs.Add('FmarkType', ftString, 30);
  Cds.FieldDefs.Add('FxSeriesType', ftString, 10);
  Cds.FieldDefs.Add('Fxh', ftInteger, 0);
  Cds.FieldDefs.Add('Fcxh', ftInteger, 0);
  Cds.CreateDataSet;
  Cds.Append;
  Cds.FieldByName('FChartType').AsString := '柱图';
  Cds.FieldByName('FseriesNo').AsInteger := 1;
  Cds.FieldByName('Flabel').AsString := '资产';
  Cds.FieldByName('fResult').AsFloat := 100;
  Cds.Post;
  Chart := CreateOleObject('Pellow.CoChart');
  Drawn := 0;
  Chart.ReDraw(Cds.Data, Drawn);
  W.Selection.EndKey(6);
  W.Selection.Paste;
  W.Selection.TypeParagraph;
  D.InlineShapes.AddPicture(Folder + '\logo.png', False, True);
  D.Content.InsertAfter('完');
  WriteLn(W.Documents.Count);
  D.SaveAs(Folder + '\CW-001.doc');
  D.Close;
  WriteLn(W.Documents.Count);
  W.Quit;
end.
)PAS";

// The assembly: a new document on the cover (named ".doc", kept as .docx), a section break and
// a paragraph document behind it, contents at the bookmark, saved over the cover's name.
const char* const kAssembly = R"PAS(program Assembly;
var
  W, D, R: Variant;
  Folder: string;
begin
  Folder := ParamStr(1);
  W := CreateOleObject('Word.Application');
  W.Visible := True;
  W.Documents.Add(Folder + '\cover.doc', False);
  D := W.Documents.Item(1);
  W.Options.CheckSpellingAsYouType := False;
  W.Options.CheckGrammarAsYouType := False;
  W.Selection.EndKey(6);
  W.Selection.InsertBreak(2);
  W.Selection.InsertFile(Folder + '\CW-002.doc', '', False, False, False);
  R := D.Bookmarks.Item('目录').Range;
  D.TablesOfContents.Add(R, True, 1, 4, False, '', True, True, '', True, True, False);
  D.TablesOfContents.Item(1).Update;
  D.TablesOfContents.Format := 0;
  W.Selection.GoTo(wdGoToBookmark, EmptyParam, EmptyParam, '目录');
  W.Selection.TypeText('见下');
  D.SaveAs(Folder + '\cover.doc');
  WriteLn(W.ActiveDocument.Content.Text <> '');
end.
)PAS";

TEST_F(WordScripts, ScriptsWriteTheirDocumentsThroughTheMembers) {
  struct Case {
    const char* name;
    QString script;
    // The underscore keeps the name apart from stdout, which the C library may define as a macro.
    QString stdout_;
    QString document;
    QStringList lines;
  };
  // The paragraph script prints the style after the heading, which has gone back to Normal, then a
  // cell's text, then the number of documents before and after Close. Its two pictures are the
  // pasted chart and the logo. Cells 1,1 and 2,2 of the table are filled, hence "项目,;,净利润". The
  // assembly script draws no picture, so its one comes from the documents it joins, and its
  // section break makes two sections.
  const std::vector<Case> cases = {
      {"paragraph",
       QString::fromUtf8(kParagraph),
       QStringLiteral("Normal\n净利润\n1\n0\n"),
       QStringLiteral("CW-001.docx"),
       {QStringLiteral("P|Heading 1|财务状况分析||"), QStringLiteral("P|Normal|资产总计 1,000,000.00|B|CENTER"),
        QStringLiteral("T|项目,;,净利润"), QStringLiteral("PICTURES|2"), QStringLiteral("P|Normal|完||")}},
      {"assembly",
       QString::fromUtf8(kAssembly).replace(QStringLiteral("wdGoToBookmark"), QStringLiteral("-1")),
       QStringLiteral("TRUE\n"),
       QStringLiteral("cover.docx"),
       {QStringLiteral("P|Title|财务分析报告||"), QStringLiteral("P|toc 1|偿债能力分析||"),
        QStringLiteral("P|Heading 1|偿债能力分析||"), QStringLiteral("SECTIONS|2"), QStringLiteral("TOC|True"),
        QStringLiteral("PICTURES|1"), QStringLiteral("见下")}},
  };
  for (const auto& k : cases) {
    const SplitResult r = script(QString::fromLatin1(k.name), k.script);
    // Not an assertion that ends the test, so a failing script still has its output compared and
    // its error text shown.
    EXPECT_EQ(r.exitCode, 0) << k.name << ": " << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), k.stdout_.toStdString()) << k.name;
    const QString doc = dir_ + u'/' + k.document;
    // Ends the test when the document is missing, as there would be nothing for the dump to read.
    ASSERT_TRUE(QFile::exists(doc)) << k.name;
    const QString out = readWithPythonDocx(QString::fromUtf8(kDump), doc);
    // Only the presence of each line is checked, not the order or the absence of others. The entry
    // "见下" has no prefix and may match within any line.
    for (const auto& line : k.lines) EXPECT_TRUE(out.contains(line)) << k.name << ": " << line.toStdString() << "\n" << out.toStdString();
  }
  // A ".doc" name is written as the .docx of the same name only.
  EXPECT_FALSE(QFile::exists(dir_ + QStringLiteral("/CW-001.doc")));
  EXPECT_FALSE(QFile::exists(dir_ + QStringLiteral("/cover.doc")));
}

TEST_F(WordScripts, AFailingMemberNamesItselfAndTheLine) {
  struct Case {
    const char* what;
    QString body;  // the third line of the script
    QString message;
  };
  // Each statement fails for its own reason. Unknown members are named by the type that lacks
  // them, so W.ActiveDocument.Saved is reported as Document.Saved, with the same text for reading
  // and for setting. The missing file is reported with forward slashes although the script used
  // backslashes.
  const std::vector<Case> cases = {
      {"unknown method", QStringLiteral("W.Selection.MoveDown(5, 1);"),
       QStringLiteral("Word.Application: Selection.MoveDown is not supported")},
      {"unknown property", QStringLiteral("WriteLn(W.ActiveDocument.Saved);"),
       QStringLiteral("Word.Application: Document.Saved is not supported")},
      {"unknown property set", QStringLiteral("W.ActiveDocument.Saved := True;"),
       QStringLiteral("Word.Application: Document.Saved is not supported")},
      {"break kind we do not write", QStringLiteral("W.Selection.InsertBreak(6);"), QStringLiteral("InsertBreak takes 2")},
      {"missing bookmark", QStringLiteral("W.Selection.GoTo(-1, EmptyParam, EmptyParam, '无');"), QStringLiteral("无")},
      {"missing paragraph document", QStringLiteral("W.Selection.InsertFile('C:\\nowhere\\x.doc');"),
       QStringLiteral("nowhere/x.doc")},
  };
  for (const auto& k : cases) {
    const QString text = QStringLiteral("program Bad;\nvar W: Variant;\nbegin W := CreateOleObject('Word.Application'); W.Documents.Add;\n  ") +
                         k.body + QStringLiteral("\nend.\n");
    const SplitResult r = script(QStringLiteral("bad"), text);
    // A script error must end pasrun with code 1, and its message must be on the error stream
    // together with the line.
    EXPECT_EQ(r.exitCode, 1) << k.what;
    EXPECT_TRUE(r.err.contains(k.message)) << k.what << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Line 4"))) << k.what << ": " << r.err.toStdString();
  }
}

}  // namespace
