// Documents and pictures the Word-document tests build, and python3-docx as the reader.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "Docx.h"
#include "OfficeTestUtil.h"

namespace fis::office::testing {

inline QByteArray pictureBytes(const char* format, QColor colour, int w = 64, int h = 48) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format);
  return bytes;
}

// A paragraph document: a level-1 heading, a text line, a picture.
inline DocxDocument paragraphDocument(const QString& heading, const QString& line, const char* format = "PNG") {
  DocxDocument d;
  auto c = d.end();
  d.setStyle(c, QStringLiteral("标题 1"));
  d.typeText(c, heading);
  d.typeParagraph(c);
  d.typeText(c, line);
  d.typeParagraph(c);
  d.insertPicture(c, pictureBytes(format, Qt::blue));
  return d;
}

// A cover: a title page and the bookmark "目录".
inline DocxDocument coverDocument() {
  DocxDocument d;
  auto c = d.end();
  d.setStyle(c, QStringLiteral("Title"));
  d.typeText(c, QStringLiteral("财务分析报告"));
  d.typeParagraph(c);
  d.insertBreak(c, BreakKind::Page);
  d.typeParagraph(c);
  d.addBookmark(c, QStringLiteral("目录"));
  d.typeText(c, QStringLiteral("目录"));
  d.typeParagraph(c);
  return d;
}

struct SplitResult {
  int exitCode = -1;
  QString out, err;
};

// A program's standard output and error apart.
inline SplitResult runSplit(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                            int timeoutMs = 120000) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForStarted(10000)) return {};
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Runs a python3-docx program with the document's path as its argument; its output.
inline QString readWithPythonDocx(const QString& program, const QString& path) {
  return run(python3(), {QStringLiteral("-c"), program, path}).out;
}

}  // namespace fis::office::testing
