/*
 * Runs soffice in child processes on files in a temporary folder and brings the results back. The
 * binary reader hands its bytes to soffice's own converter; the finisher writes out an embedded
 * Python script that drives soffice over a named pipe. Both hold the same mutex, keep the profile
 * inside their temporary folder and go through one helper that turns a failed start, a time-out or
 * a bad exit into OfficeError. The finisher touches its target files only after the script has
 * ended well.
 */
#include "WordFinisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <mutex>

#include "Workbook.h"

namespace fis::office {

namespace {

// The time-out message in runLimited names 60 s in words, so the two change together.
constexpr int kLimitMs = 60000;
std::mutex gOneAtATime;

// The seven arguments come in the order finishWithLibreOffice lists them. Connecting is tried 500
// times with 0.1 s between, about 50 s, which stays below kLimitMs. Indexes and fields are updated
// twice because a contents table that grows in the first pass can shift the pages it refers to.
// sys.exit with a text prints it to stderr and exits with 1, and so it reaches the OfficeError.
const char* const kUnoScript = R"PY(
import os, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p

soffice, profile, pipe, src, doc_out, pdf_out, docx_out = sys.argv[1:8]
proc = subprocess.Popen([soffice, "-env:UserInstallation=" + profile, "--headless", "--invisible", "--norestore",
                         "--nologo", "--nodefault", "--accept=pipe,name=%s;urp;" % pipe],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = None
    for _ in range(500):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.1)
    if ctx is None:
        sys.exit("LibreOffice does not answer")
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0, (prop("Hidden", True),))
    if doc is None:
        sys.exit("LibreOffice cannot open the document")
    for _ in range(2):
        indexes = doc.getDocumentIndexes()
        for i in range(indexes.getCount()):
            indexes.getByIndex(i).update()
        doc.getTextFields().refresh()
    doc.storeToURL(uno.systemPathToFileUrl(docx_out), (prop("FilterName", "MS Word 2007 XML"),))
    if doc_out:
        doc.storeToURL(uno.systemPathToFileUrl(doc_out), (prop("FilterName", "MS Word 97"),))
    if pdf_out:
        doc.storeToURL(uno.systemPathToFileUrl(pdf_out), (prop("FilterName", "writer_pdf_Export"),))
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
finally:
    try:
        proc.wait(10)
    except Exception:
        proc.kill()
)PY";

// The system interpreters come before the PATH because distribution packages install the uno
// module for them; a python3 on the PATH may be another one. Empty when none is found.
QString python3() {
  for (const char* p : {"/usr/bin/python3", "/bin/python3"})
    if (QFile::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
  return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

void runLimited(const QString& program, const QStringList& args, const char* what) {
  QProcess p;
  // Stderr is merged in so that readAll below also finds the program's error text.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted(10000)) throw OfficeError(std::string("LibreOffice启动不了 (LibreOffice does not start): ") + what);
  if (!p.waitForFinished(kLimitMs)) {
    // The wait after the kill lets the process end before the caller's temporary folder is
    // removed.
    p.kill();
    p.waitForFinished(5000);
    throw OfficeError(std::string("LibreOffice超时 (LibreOffice did not finish in 60 s): ") + what);
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw OfficeError(std::string("LibreOffice失败 (LibreOffice failed): ") + what + ": " +
                      QString::fromLocal8Bit(p.readAll()).trimmed().toStdString());
}

QString profileUrl(const QTemporaryDir& dir) {
  return QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
}

}  // namespace

bool haveLibreOffice() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

bool haveLibreOfficeUno() {
  // Tried once and kept for the life of the process, since starting Python is slow; a bridge
  // installed later is noticed only after a restart.
  static const bool ok = [] {
    if (!haveLibreOffice() || python3().isEmpty()) return false;
    QProcess p;
    p.start(python3(), {QStringLiteral("-c"), QStringLiteral("import uno")});
    return p.waitForFinished(20000) && p.exitCode() == 0;
  }();
  return ok;
}

QByteArray convertBinaryWordToDocx(const QByteArray& docBytes) {
  if (!haveLibreOffice()) throw OfficeError("binary Word document: reading it needs LibreOffice");
  std::lock_guard<std::mutex> lock(gOneAtATime);
  QTemporaryDir dir;
  if (!dir.isValid()) throw OfficeError("临时文件夹建不了 (no temporary folder)");
  const QString in = dir.filePath(QStringLiteral("in.doc"));
  {
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(docBytes) != docBytes.size())
      throw OfficeError("临时文件写不了 (the temporary file cannot be written)");
  }
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  runLimited(QStandardPaths::findExecutable(QStringLiteral("soffice")),
             {QStringLiteral("-env:UserInstallation=") + profileUrl(dir), QStringLiteral("--headless"),
              QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
              QStringLiteral("--outdir"), out, in},
             "doc -> docx");
  // soffice names its output after the input: in.doc becomes in.docx. It can exit with 0 and write
  // nothing, which the failed open catches.
  QFile f(QDir(out).filePath(QStringLiteral("in.docx")));
  if (!f.open(QIODevice::ReadOnly))
    throw OfficeError("LibreOffice不能读这个Word文档 (LibreOffice could not read the binary Word document)");
  return f.readAll();
}

void finishWithLibreOffice(const QString& docxPath, const QString& docPath, const QString& pdfPath) {
  if (!haveLibreOfficeUno()) throw OfficeError("LibreOffice (with python3-uno) is not installed");
  if (!QFile::exists(docxPath)) throw OfficeError("文件不存在 (no such file): " + docxPath.toStdString());
  std::lock_guard<std::mutex> lock(gOneAtATime);
  QTemporaryDir dir;
  if (!dir.isValid()) throw OfficeError("临时文件夹建不了 (no temporary folder)");
  const QString script = dir.filePath(QStringLiteral("finish.py"));
  {
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) throw OfficeError("临时文件写不了 (the temporary file cannot be written)");
    f.write(kUnoScript);
  }
  const QString tmpDocx = dir.filePath(QStringLiteral("out.docx"));
  const QString tmpDoc = docPath.isEmpty() ? QString() : dir.filePath(QStringLiteral("out.doc"));
  const QString tmpPdf = pdfPath.isEmpty() ? QString() : dir.filePath(QStringLiteral("out.pdf"));
  // Process id and stack address make the pipe name distinct, so the script does not connect to a
  // soffice that another process started.
  const QString pipe = QStringLiteral("fiscana_%1_%2").arg(QCoreApplication::applicationPid()).arg(reinterpret_cast<quintptr>(&dir));
  // The paths must be absolute, because the script turns them into file URLs.
  runLimited(python3(),
             {script, QStandardPaths::findExecutable(QStringLiteral("soffice")), profileUrl(dir), pipe,
              QFileInfo(docxPath).absoluteFilePath(), tmpDoc, tmpPdf, tmpDocx},
             "contents and fields");
  // The copy goes to a .part file beside the target, so the last step is a rename within one
  // folder even when the temporary folder is on another disk. QFile's copy and rename both refuse
  // an existing target, hence the two removals before them.
  auto place = [](const QString& from, const QString& to) {
    if (to.isEmpty()) return;
    QFile::remove(to + QStringLiteral(".part"));
    if (!QFile::copy(from, to + QStringLiteral(".part")) ||
        (QFile::exists(to) && !QFile::remove(to)) || !QFile::rename(to + QStringLiteral(".part"), to))
      throw OfficeError("文件写不了 (the file cannot be written): " + to.toStdString());
  };
  // The report itself is placed first; if a later copy fails, the exception leaves it already
  // updated.
  place(tmpDocx, docxPath);
  place(tmpDoc, docPath);
  place(tmpPdf, pdfPath);
}

}  // namespace fis::office
