// fiscana-draw-pictures OUTDIR: draws the program's tool-bar and chart tool-bar pictures into
// OUTDIR/toolbar/NN.png (16 x 16) and OUTDIR/chart/NN.png (24 x 24), and writes pictures.qrc.
// The pictures in the source tree were made with it; run it again after changing a picture.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

#include "../ImageLists.h"

namespace {

using namespace fis::app;

// The symbol is UTF-8 text and goes through QString::fromUtf8. The index decides which NN.png the
// tile becomes, so the order of the entries in the table is free.
struct Glyph {
  int index;
  const char* symbol;  // drawn in the middle of the tile
  QRgb colour;         // of the tile
};

// One tile per tool-bar picture; the "off" pictures of help and return are the greyed tiles.
const Glyph kToolbar[] = {
    {toolbar::kHelp, "?", 0xff2f7fd0},       {toolbar::kHelpOff, "?", 0xff9a9a9a},
    {toolbar::kReturn, "↩", 0xff2f9f5f},     {toolbar::kReturnOff, "↩", 0xff9a9a9a},
    {toolbar::kNew, "+", 0xff2f9f5f},        {toolbar::kNoPicture, "▨", 0xff8a8a8a},
    {toolbar::kImport, "⇩", 0xff2f7fd0},     {toolbar::kExport, "⇧", 0xff2f7fd0},
    {toolbar::kEdit, "✎", 0xffd08a2f},       {toolbar::kDelete, "✕", 0xffc83c3c},
    {toolbar::kSave, "▣", 0xff2f5fb0},       {toolbar::kCancel, "↶", 0xffc8783c},
    {toolbar::kRefresh, "↻", 0xff2f9f9f},    {toolbar::kFirst, "⇤", 0xff5a6a8a},
    {toolbar::kPrior, "◀", 0xff5a6a8a},      {toolbar::kNext, "▶", 0xff5a6a8a},
    {toolbar::kLast, "⇥", 0xff5a6a8a},       {toolbar::kQuery, "☰", 0xff7a4fb0},
    {toolbar::kPrint, "P", 0xff4a4a4a},      {toolbar::kPreview, "◨", 0xff4a6a8a},
    {toolbar::kCopy, "❐", 0xff5a7a9a},       {toolbar::kPaste, "▤", 0xff8a6a3a},
    {toolbar::kFind, "◎", 0xff7a4fb0},       {toolbar::kOk, "✓", 0xff2f9f3f},
    {toolbar::kNo, "✗", 0xffc83c3c},         {toolbar::kChart, "▥", 0xffd0702f},
    {toolbar::kTable, "▦", 0xff2f7fa0},      {toolbar::kClear, "⌫", 0xffa04f4f},
    {toolbar::kExpand, "⊞", 0xff4f8f4f},     {toolbar::kCollapse, "⊟", 0xff4f8f4f},
    {toolbar::kSwap, "⇄", 0xff9f6f2f},       {toolbar::kLink, "∞", 0xff4f6fa0},
    {toolbar::kFilter, "▽", 0xff6f5fa0},     {toolbar::kCheck, "☑", 0xff2f8f6f},
    {toolbar::kLanguage, "文", 0xff3a78c8},  {toolbar::kExit, "⏏", 0xffb03c3c},
};

// Paints the shared background and then hands the same painter to the callback. The callback
// inherits antialiasing, the gradient brush and the dark outline pen, so it has to set its own pen
// and brush before it draws shapes of another colour.
QImage tile(int size, QRgb colour, const std::function<void(QPainter&)>& draw) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient g(0, 0, 0, size);
  g.setColorAt(0, QColor(colour).lighter(135));
  g.setColorAt(1, QColor(colour));
  p.setBrush(g);
  p.setPen(QColor(colour).darker(140));
  // The half-pixel inset puts the one-pixel outline on whole pixels: at size 16 the rectangle runs
  // from 0.5 to 15.5, so the line fills the outermost rows and columns without being cut or
  // blurred. The corner radius scales with the tile, 3.2 at 16 and 4.8 at 24.
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
  draw(p);
  return img;
}

QImage symbolTile(const Glyph& g) {
  return tile(16, g.colour, [&](QPainter& p) {
    // The language symbol is a Chinese character, which DejaVu Sans does not contain, so that one
    // tile asks for a Chinese font.
    QFont f(QString::fromUtf8(g.index == toolbar::kLanguage ? "WenQuanYi Micro Hei" : "DejaVu Sans"));
    // A pixel size keeps the glyph the same on any screen resolution, where a point size would
    // change with it.
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(g.symbol));
  });
}

// The chart pictures: small drawings of the chart kinds and the chart frame's buttons.
QImage chartPicture(int index) {
  return tile(24, 0xffeef2f8, [&](QPainter& p) {
    // The two axes go in first and lie under every picture, the button pictures included. An index
    // without a case gives a tile with just the axes.
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.drawLine(4, 20, 21, 20);
    p.drawLine(4, 4, 4, 20);
    const QColor c1(0x2f, 0x7f, 0xd0), c2(0xd0, 0x70, 0x2f), c3(0x2f, 0x9f, 0x5f);
    switch (index) {
      case chartbar::kLine:
      case chartbar::kFastLine: {
        // Both line kinds share the same points and differ in the pen: width 2 for the normal
        // line, 1 for the fast one.
        p.setPen(QPen(c1, index == chartbar::kLine ? 2 : 1));
        const QPointF pts[] = {{5, 17}, {9, 11}, {13, 14}, {17, 7}, {21, 9}};
        p.drawPolyline(pts, 5);
        break;
      }
      case chartbar::kBar:
        // Without a pen the rectangles keep their exact size. Top plus height is 20 for each bar
        // (12+8, 7+13, 10+10), which stands them on the horizontal axis at y 20.
        p.setPen(Qt::NoPen);
        p.setBrush(c1); p.drawRect(6, 12, 3, 8);
        p.setBrush(c2); p.drawRect(11, 7, 3, 13);
        p.setBrush(c3); p.drawRect(16, 10, 3, 10);
        break;
      case chartbar::kHorizontalBar:
        p.setPen(Qt::NoPen);
        p.setBrush(c1); p.drawRect(5, 6, 10, 3);
        p.setBrush(c2); p.drawRect(5, 11, 15, 3);
        p.setBrush(c3); p.drawRect(5, 16, 7, 3);
        break;
      case chartbar::kArea: {
        QPainterPath path;
        // The path starts and ends on the axis at y 20, so the closed shape is filled from the
        // curve down to the axis.
        path.moveTo(5, 20); path.lineTo(5, 15); path.lineTo(10, 10); path.lineTo(15, 13); path.lineTo(21, 6);
        path.lineTo(21, 20); path.closeSubpath();
        p.setPen(Qt::NoPen); p.setBrush(c3); p.drawPath(path);
        break;
      }
      case chartbar::kPoint:
        p.setPen(Qt::NoPen); p.setBrush(c2);
        for (QPointF pt : {QPointF(8, 15), QPointF(11, 9), QPointF(15, 13), QPointF(19, 7)}) p.drawEllipse(pt, 2, 2);
        break;
      case chartbar::kPie:
        p.setPen(Qt::white);
        // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The spans 150, 120 and 90 add up to 360, so the slices meet without a gap.
        p.setBrush(c1); p.drawPie(QRectF(4, 4, 17, 17), 90 * 16, 150 * 16);
        p.setBrush(c2); p.drawPie(QRectF(4, 4, 17, 17), 240 * 16, 120 * 16);
        p.setBrush(c3); p.drawPie(QRectF(4, 4, 17, 17), 0, 90 * 16);
        break;
      case chartbar::kSwapRows:
        p.setPen(QPen(c2, 2));
        p.drawLine(7, 9, 19, 9); p.drawLine(16, 6, 19, 9);
        p.drawLine(7, 15, 19, 15); p.drawLine(7, 15, 10, 18);
        break;
      case chartbar::k3D:
        p.setPen(QPen(c1.darker(130), 1)); p.setBrush(c1);
        // The front face runs from (7,10) to (15,19). The top and the side reuse its edges and are
        // shifted 4 right and 4 up; the lighter and darker fills give the depth.
        p.drawRect(7, 10, 8, 9);
        p.setBrush(c1.lighter(130));
        { const QPointF top[] = {{7, 10}, {11, 6}, {19, 6}, {15, 10}}; p.drawPolygon(top, 4); }
        p.setBrush(c1.darker(120));
        { const QPointF side[] = {{15, 10}, {19, 6}, {19, 15}, {15, 19}}; p.drawPolygon(side, 4); }
        break;
      case chartbar::kSavePicture:
        p.setPen(Qt::NoPen); p.setBrush(c1); p.drawRect(7, 6, 12, 12);
        p.setBrush(Qt::white); p.drawRect(9, 7, 8, 4);
        p.setBrush(c1.darker(140)); p.drawRect(10, 13, 6, 5);
        break;
      case chartbar::kPareto:
        p.setPen(Qt::NoPen);
        p.setBrush(c1); p.drawRect(6, 8, 3, 12); p.drawRect(11, 12, 3, 8); p.drawRect(16, 16, 3, 4);
        p.setPen(QPen(c2, 2)); { const QPointF pts[] = {{7, 10}, {12, 6}, {18, 5}}; p.drawPolyline(pts, 3); }
        break;
      default: break;
    }
  });
}

bool save(const QImage& img, const QString& path) {
  if (img.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come first.
  // The offscreen plugin lets the tool run without a display, and the application object is still
  // needed for drawing text.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after the application object exists, because Qt takes its own options out of argc.
  // Exit code 2 means wrong usage, 1 a missing picture or a failed write.
  if (argc != 2) {
    std::fputs("usage: fiscana-draw-pictures OUTDIR\n", stderr);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  // QImage::save does not create directories. A directory that could not be made shows up as a
  // failure of the first save into it.
  QDir().mkpath(out + "/toolbar");
  QDir().mkpath(out + "/chart");
  // The file names inside are relative to the .qrc, so they leave out OUTDIR; picture 5 is then
  // found as :/fiscana/toolbar/05.png.
  QString qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/fiscana\">\n";
  for (int i = 0; i < toolbar::kCount; ++i) {
    const Glyph* g = nullptr;
    // The scan runs to the end of the table, so the last entry with this index wins. An index
    // without an entry stops the tool, which keeps the table in step with toolbar::kCount.
    for (const Glyph& k : kToolbar) g = k.index == i ? &k : g;
    if (!g) {
      std::fprintf(stderr, "no picture for tool-bar index %d\n", i);
      return 1;
    }
    // The number is padded to two digits, so 5 becomes toolbar/05.png.
    const QString name = QString("toolbar/%1.png").arg(i, 2, 10, QChar('0'));
    if (!save(symbolTile(*g), out + "/" + name)) return 1;
    qrc += "  <file>" + name + "</file>\n";
  }
  for (int i = 0; i < chartbar::kCount; ++i) {
    const QString name = QString("chart/%1.png").arg(i, 2, 10, QChar('0'));
    if (!save(chartPicture(i), out + "/" + name)) return 1;
    qrc += "  <file>" + name + "</file>\n";
  }
  qrc += "</qresource>\n</RCC>\n";
  // Written last, after all the pictures it lists have been saved.
  QFile f(out + "/pictures.qrc");
  if (!f.open(QIODevice::WriteOnly) || f.write(qrc.toUtf8()) < 0) return 1;
  return 0;
}
