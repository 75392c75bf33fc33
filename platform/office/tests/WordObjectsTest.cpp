// "Word.Application" in-process: two scripts on two threads, each with its own object, write
// their own documents; Paste takes the clipboard's text when it holds no picture; the path rules.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <thread>

#include "ClipboardService.h"
#include "DocxFixtures.h"
#include "Scripter.h"
#include "ServerObjects.h"
#include "WordObjects.h"
#include "WordPaths.h"

using namespace fis::office;
using namespace fis::office::testing;
using fis::com::Variant;

namespace {

// The folder is the same in each run and is not emptied, so tests delete the files whose presence
// they depend on.
QString folder() {
  const QString d = scratchRoot() + QStringLiteral("/office-word-objects");
  QDir().mkpath(d);
  return d;
}

TEST(WordObjects, TwoScriptsOnTwoThreadsWriteTheirOwnDocuments) {
  const QString reg = folder() + QStringLiteral("/classes.reg");
  // An entry left by an earlier run must not stand in for this registration, which has to be done
  // before a script calls CreateOleObject.
  QFile::remove(reg);
  qputenv("FISCANA_REGISTRY", reg.toUtf8());
  ASSERT_EQ(fis::com::registerServerLibrary(qEnvironmentVariable("FISCANA_BIN").toStdString() + "/Word.so"), 0);
  // The two-argument arg() fills both places in one pass, so a percent sign in the folder is not
  // replaced again. The 600 paragraphs make each script long enough for the threads to overlap.
  auto body = [](const QString& name) {
    return QStringLiteral(
               "program P; var W, D: Variant; I: Integer;\nbegin\n  W := CreateOleObject('Word.Application');\n"
               "  D := W.Documents.Add;\n  for I := 1 to 600 do begin W.Selection.TypeText('%1 ' + IntToStr(I)); "
               "W.Selection.TypeParagraph; end;\n  D.SaveAs('%2\\%1.doc');\n  W.Quit;\nend.\n")
        .arg(name, QString(folder()).replace(u'/', u'\\'));
  };
  // One slot for each thread, read only after both joins, so no lock is needed.
  std::string errors[2];
  auto runOne = [&](int i, const QString& name) {
    // An exception leaving a thread's function would end the whole process; its message is kept
    // and compared on the main thread.
    try {
      fis::pascal::Scripter s;
      s.loadSource(body(name).toStdString());
      s.run();
    } catch (const std::exception& e) {
      errors[i] = e.what();
    }
  };
  // The scripts save as ".doc" but the result is a ".docx"; an old one left here could make a
  // failed save look successful.
  for (const char* n : {"first", "second"}) QFile::remove(folder() + u'/' + QString::fromLatin1(n) + QStringLiteral(".docx"));
  std::thread a(runOne, 0, QStringLiteral("first")), b(runOne, 1, QStringLiteral("second"));
  a.join();
  b.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  for (const char* n : {"first", "second"}) {
    const auto d = DocxDocument::open(folder() + u'/' + QString::fromLatin1(n) + QStringLiteral(".docx"));
    const QString text = d.text();
    // Each paragraph is the name, a blank and a number, so the name with its blank occurs exactly
    // once in each of the 600.
    EXPECT_EQ(text.count(QString::fromLatin1(n) + u' '), 600) << n;
    EXPECT_FALSE(text.contains(QString::fromLatin1(std::string(n) == "first" ? "second" : "first"))) << n;
  }
}

TEST(WordObjects, PasteTakesTheClipboardTextWhenItHoldsNoPicture) {
  fis::pellow::ClipboardService::clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板文字"));
  auto w = fis::office::word::createWordApplication();
  auto docs = w->getProperty("Documents").toDispatch();
  auto doc = docs->call("Add").toDispatch();
  auto sel = w->getProperty("Selection").toDispatch();
  sel->call("Paste");
  fis::pellow::ClipboardService::clear();
  EXPECT_THROW(sel->call("Paste"), fis::com::OleError);
  auto content = doc->getProperty("Content").toDispatch();
  // The text stands there once, followed by the paragraph mark "\r": the Paste that failed on the
  // empty clipboard added nothing.
  EXPECT_EQ(content->getProperty("Text").toString(), "剪贴板文字\r");
  // Another application object has no documents of the first.
  auto other = fis::office::word::createWordApplication();
  EXPECT_EQ(other->getProperty("Documents").toDispatch()->getProperty("Count").toInt32(), 0);
  EXPECT_THROW(other->getProperty("ActiveDocument"), fis::com::OleError);
}

TEST(WordObjects, PathsOfScripts) {
  using namespace fis::office::word;
  const QString d = folder();
  // readPath depends on what is on disk, so exactly this file is made anew: "only.doc" finds
  // "only.docx", while "tpl.dot" keeps its name for reading and changes it only for writing. Only
  // the last ending counts, so "a.doc.txt" stays as it is.
  QFile::remove(d + QStringLiteral("/only.docx"));
  DocxDocument().save(d + QStringLiteral("/only.docx"));
  struct Case {
    QString in, write, read;
  };
  const QString back = QString(d).replace(u'/', u'\\');
  const std::vector<Case> cases = {
      {back + QStringLiteral("\\only.doc"), d + QStringLiteral("/only.docx"), d + QStringLiteral("/only.docx")},
      {back + QStringLiteral("\\only.DOC"), d + QStringLiteral("/only.docx"), d + QStringLiteral("/only.docx")},
      {back + QStringLiteral("\\tpl.dot"), d + QStringLiteral("/tpl.docx"), d + QStringLiteral("/tpl.dot")},
      {back + QStringLiteral("\\none.docx"), d + QStringLiteral("/none.docx"), d + QStringLiteral("/none.docx")},
      {QStringLiteral("a.doc.txt"), QStringLiteral("a.doc.txt"), QStringLiteral("a.doc.txt")},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(writePath(k.in), k.write) << k.in.toStdString();
    EXPECT_EQ(readPath(k.in), k.read) << k.in.toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Qt chooses its platform when the GUI application is created, which the next line causes, so
  // this must come first. "offscreen" needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  fis::pellow::ClipboardService::clear();  // the process's GUI application, on this thread
  return RUN_ALL_TESTS();
}
