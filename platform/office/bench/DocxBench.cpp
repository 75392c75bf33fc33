// Assembling a report the way the report windows do, without LibreOffice: 20 paragraph
// documents (a heading, text, a table and a 640x400 picture each, read from their bytes) merged
// behind a cover with section breaks, the contents added at the cover's bookmark, the result
// written out.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "Docx.h"

using namespace fis::office;

namespace {

// The index moves the bar's top and shrinks its height together, so the bottom stays at 340: i =
// 19 starts at 230 and is 110 high. The colour repeats after eight pictures, but the height still
// tells them apart, so the twenty images differ.
QByteArray picture(int i) {
  QImage img(640, 400, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(40, 40 + i * 10, 200, 300 - i * 10, QColor(30 * (i % 8), 90, 160));
  p.end();
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

QByteArray paragraphDocument(int i) {
  DocxDocument d;
  auto c = d.end();
  d.setStyle(c, QStringLiteral("标题 1"));
  d.typeText(c, QStringLiteral("分析段落 %1").arg(i));
  d.typeParagraph(c);
  for (int k = 0; k < 20; ++k) {
    d.typeText(c, QStringLiteral("资产总计 1,000,000.00，净利润 120,000.00，第 %1 行说明文字。").arg(k));
    d.typeParagraph(c);
  }
  const int t = d.insertTable(c, 5, 4);
  // Cells count from 1, and each number names its place: row 5, column 4 holds 504.
  for (int r = 1; r <= 5; ++r)
    for (int k = 1; k <= 4; ++k) d.setCellText(t, r, k, QString::number(r * 100 + k));
  d.insertPicture(c, picture(i));
  return d.toBytes();
}

QByteArray cover() {
  DocxDocument d;
  auto c = d.end();
  d.setStyle(c, QStringLiteral("Title"));
  d.typeText(c, QStringLiteral("财务分析报告"));
  d.typeParagraph(c);
  d.insertBreak(c, BreakKind::Page);
  d.addBookmark(c, QStringLiteral("目录"));
  d.typeParagraph(c);
  return d.toBytes();
}

void BM_AssembleTwentyParagraphDocuments(benchmark::State& state) {
  // The cover and the parts are built before the loop, so only reading, merging, contents and
  // writing are timed.
  const QByteArray coverBytes = cover();
  std::vector<QByteArray> parts;
  for (int i = 0; i < 20; ++i) parts.push_back(paragraphDocument(i));
  size_t bytes = 0;
  for (auto _ : state) {
    DocxDocument report = DocxDocument::fromBytes(coverBytes);
    auto c = report.end();
    for (const auto& p : parts) {
      report.insertBreak(c, BreakKind::SectionNextPage);
      report.insertDocument(c, DocxDocument::fromBytes(p));
    }
    // The contents come after the inserts, as they list the headings present at that moment.
    report.addTableOfContents(QStringLiteral("目录"));
    const QByteArray out = report.toBytes();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
    // The cover's title is no heading, so each part brings the one heading and one picture counted
    // here; the cover's own section plus 20 breaks makes 21. SkipWithError does not leave the
    // loop, hence the break.
    if (report.pictureCount() != 20 || report.headings().size() != 20 || report.sectionCount() != 21) {
      state.SkipWithError("the report lacks pictures, headings or sections");
      break;
    }
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AssembleTwentyParagraphDocuments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
