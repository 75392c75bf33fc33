/*
 * Cuts a sheet into pages and paints them on a QPrinter. The print call first runs layout, which
 * puts the page settings on the printer, measures, and cuts the visible rows and columns into
 * bands; it then measures again and paints page by page. The page settings must be on the printer
 * before measure runs, because its paint rectangle and resolution fix all further sizes. A page
 * carries only row and column numbers; paintPage turns them into positions with the shared
 * geometry, so both must come from the same printer and settings.
 */
#include "SheetPrinter.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <map>

#include "CellPainter.h"

namespace fis::sheet {

namespace {

// Sheet pixels are screen pixels at 96 per inch.
constexpr qreal kSheetDpi = 96;

// Cuts `sizes` into runs that fit `room` (at least one item each).
std::vector<std::vector<int>> bands(const std::vector<int>& items, const std::function<qreal(int)>& size, qreal room) {
  std::vector<std::vector<int>> out;
  std::vector<int> cur;
  qreal used = 0;
  for (int i : items) {
    qreal s = size(i);
    // An item larger than the room still gets a run of its own, since a run is closed only when it
    // holds something. With room 100, sizes 40, 40, 40, 150 give the runs (40, 40), (40), (150).
    // The small tolerance absorbs floating-point rounding in the sum.
    if (!cur.empty() && used + s > room + 1e-6) {
      out.push_back(cur);
      cur.clear();
      used = 0;
    }
    cur.push_back(i);
    used += s;
  }
  if (!cur.empty()) out.push_back(cur);
  // No items still give one empty run, so layout's pairing of row and column runs yields a page
  // when all columns are repeated ones or the sheet is empty.
  if (out.empty()) out.emplace_back();
  return out;
}

}  // namespace

// The row and column lists hold grid numbers of visible lines only, and a line is either in a
// repeat list or in the plain one, not both.
struct SheetPrinter::Geometry {
  QRectF body;  // where the cells go, device units
  QRectF header, footer;
  qreal scale = 1;                        // device units per sheet pixel
  qreal fixedWidth = 0, fixedHeight = 0;  // the printed A.. / 1.. headers
  std::vector<int> repeatRows, repeatColumns, rows, columns;
};

SheetPrinter::SheetPrinter(const SheetModel& model, PrintSettings settings) : model_(model), s_(std::move(settings)) {}

void SheetPrinter::applyPageLayout(QPrinter& printer) const {
  printer.setFullPage(false);
  printer.setPageLayout(QPageLayout(s_.pageSize, s_.orientation, s_.marginsMm, QPageLayout::Millimeter));
}

SheetPrinter::Geometry SheetPrinter::measure(QPrinter& printer) const {
  Geometry g;
  QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  // With full page off, the painter's origin is the corner of the printable area, so the margins
  // must not be counted a second time.
  page.moveTopLeft({0, 0});
  qreal dpi = printer.resolution();
  auto lineHeight = [&](const QFont& f) { return QFontMetricsF(f, &printer).height(); };
  qreal gap = s_.lineSpacingMm / 25.4 * dpi;
  // Tells whether the header (true) or the footer (false) needs room. A title place counts even
  // when the title is empty.
  auto used = [&](bool header) {
    for (PrintPlace p : {s_.titlePlace, s_.datePlace, s_.timePlace, s_.pageNumberPlace}) {
      bool inHeader = p == PrintPlace::HeaderLeft || p == PrintPlace::HeaderCenter || p == PrintPlace::HeaderRight;
      if (p != PrintPlace::None && inHeader == header) return true;
    }
    return false;
  };
  qreal headerH = used(true) ? lineHeight(s_.headerFont) + gap : 0;
  qreal footerH = used(false) ? lineHeight(s_.footerFont) + gap : 0;
  // The gap lies between the text strip and the body. Without a header this height is negative,
  // but then paintPage has no text to draw there.
  g.header = QRectF(page.left(), page.top(), page.width(), headerH - gap);
  g.footer = QRectF(page.left(), page.bottom() - footerH + gap, page.width(), footerH - gap);
  g.body = QRectF(page.left(), page.top() + headerH, page.width(), page.height() - headerH - footerH);

  // The print range: the used cells and the blocks merged from them, hidden rows and columns left out.
  QRect used0 = model_.usedRange();
  // QRect's bottom and right are the last row and column themselves: a range over A1:C5 gives 5
  // and 3.
  int lastRow = used0.isNull() ? 0 : used0.bottom(), lastColumn = used0.isNull() ? 0 : used0.right();
  for (const Span& sp : model_.spans()) {
    lastRow = std::max(lastRow, sp.row + sp.rowSpan - 1);
    lastColumn = std::max(lastColumn, sp.column + sp.columnSpan - 1);
  }
  // The limit is a grid row number, not a count of visible rows: with repeatRows 2 and row 2
  // hidden, only row 1 repeats.
  for (int r = 1; r <= lastRow; ++r)
    if (!model_.isRowHidden(r)) (r <= s_.repeatRows ? g.repeatRows : g.rows).push_back(r);
  for (int c = 1; c <= lastColumn; ++c)
    if (!model_.isColumnHidden(c)) (c <= s_.repeatColumns ? g.repeatColumns : g.columns).push_back(c);

  // At 1200 dpi this is 12.5, so a column of 64 sheet pixels becomes 800 device units wide.
  g.scale = dpi / kSheetDpi;
  qreal fixedW = s_.printFixed ? 40 : 0, fixedH = s_.printFixed ? model_.defaultRowHeight() : 0;
  auto total = [](const std::vector<int>& v, auto size) {
    qreal t = 0;
    for (int i : v) t += size(i);
    return t;
  };
  qreal allWidth = fixedW + total(g.repeatColumns, [&](int c) { return model_.columnWidth(c); }) +
                   total(g.columns, [&](int c) { return model_.columnWidth(c); });
  qreal allHeight = fixedH + total(g.repeatRows, [&](int r) { return model_.rowHeight(r); }) +
                    total(g.rows, [&](int r) { return model_.rowHeight(r); });
  qreal shrink = 1;
  // Fitting only makes the sheet smaller. The lower of the two ratios wins and applies to both
  // directions, so the cells keep their proportions: 20000 units of columns on a body of 10000
  // give 0.5.
  if (s_.fitToWidth && allWidth * g.scale > g.body.width())
    shrink = std::min(shrink, g.body.width() / (allWidth * g.scale));
  if (s_.fitToHeight && allHeight * g.scale > g.body.height())
    shrink = std::min(shrink, g.body.height() / (allHeight * g.scale));
  // The slight extra reduction keeps rounding from pushing the last column or row of a fitted
  // sheet onto another page. The fixed sizes below need this final scale.
  g.scale *= shrink * 0.9999;
  g.fixedWidth = fixedW * g.scale;
  g.fixedHeight = fixedH * g.scale;
  return g;
}

std::vector<SheetPrinter::Page> SheetPrinter::layout(QPrinter& printer) {
  applyPageLayout(printer);
  Geometry g = measure(printer);
  qreal repeatW = 0, repeatH = 0;
  for (int c : g.repeatColumns) repeatW += model_.columnWidth(c) * g.scale;
  for (int r : g.repeatRows) repeatH += model_.rowHeight(r) * g.scale;
  // Repeated columns and the row-number strip are painted on every page, so their width comes off
  // the room first. If they use it all up, each remaining column gets its own page.
  auto across = bands(
      g.columns, [&](int c) { return model_.columnWidth(c) * g.scale; }, g.body.width() - repeatW - g.fixedWidth);
  auto down = bands(
      g.rows, [&](int r) { return model_.rowHeight(r) * g.scale; }, g.body.height() - repeatH - g.fixedHeight);
  std::vector<Page> pages;
  // Pages run across before down: 2 row bands and 3 column bands give 6 pages, the first three
  // showing the top rows.
  for (const auto& rows : down)
    for (const auto& columns : across) pages.push_back({rows, columns});
  return pages;
}

bool SheetPrinter::printToPdf(const QString& fileName) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  return print(printer);
}

bool SheetPrinter::print(QPrinter& printer) {
  std::vector<Page> pages = layout(printer);
  Geometry g = measure(printer);
  QPainter p;
  if (!p.begin(&printer)) return false;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Beginning the painter already opens the first page.
    if (i > 0) printer.newPage();
    paintPage(p, g, pages[i], static_cast<int>(i) + 1, static_cast<int>(pages.size()));
  }
  return p.end();
}

void SheetPrinter::paintPage(QPainter& p, const Geometry& g, const Page& page, int number, int count) const {
  QDateTime when = s_.printedAt.isValid() ? s_.printedAt : QDateTime::currentDateTime();
  // header and footer
  std::map<PrintPlace, QStringList> texts;
  // Parts given the same place share one line, in the order title, date, time, page number:
  // "Budget" and the format "%1/%2" on page 2 of 5 print as "Budget  2/5".
  if (s_.titlePlace != PrintPlace::None && !s_.title.isEmpty()) texts[s_.titlePlace] << s_.title;
  if (s_.datePlace != PrintPlace::None) texts[s_.datePlace] << when.toString(s_.dateFormat);
  if (s_.timePlace != PrintPlace::None) texts[s_.timePlace] << when.toString(s_.timeFormat);
  if (s_.pageNumberPlace != PrintPlace::None) texts[s_.pageNumberPlace] << s_.pageNumberFormat.arg(number).arg(count);
  for (const auto& [place, parts] : texts) {
    bool header =
        place == PrintPlace::HeaderLeft || place == PrintPlace::HeaderCenter || place == PrintPlace::HeaderRight;
    Qt::Alignment a = place == PrintPlace::HeaderLeft || place == PrintPlace::FooterLeft     ? Qt::AlignLeft
                      : place == PrintPlace::HeaderRight || place == PrintPlace::FooterRight ? Qt::AlignRight
                                                                                             : Qt::AlignHCenter;
    p.setFont(header ? s_.headerFont : s_.footerFont);
    p.setPen(Qt::black);
    p.drawText(header ? g.header : g.footer, static_cast<int>(a | Qt::AlignVCenter), parts.join(QStringLiteral("  ")));
  }

  // the cells: repeated rows and columns first, then the page's own
  std::vector<int> rows = g.repeatRows, columns = g.repeatColumns;
  rows.insert(rows.end(), page.rows.begin(), page.rows.end());
  columns.insert(columns.end(), page.columns.begin(), page.columns.end());
  std::map<int, QRectF> colX, rowY;  // x and width / y and height, device units
  qreal width = g.fixedWidth, height = g.fixedHeight;
  for (int c : columns) width += model_.columnWidth(c) * g.scale;
  for (int r : rows) height += model_.rowHeight(r) * g.scale;
  // When the cells are wider than the body, the zero keeps them at the left edge instead of
  // starting outside it.
  qreal x0 = g.body.left() + (s_.centerHorizontally ? std::max<qreal>(0, (g.body.width() - width) / 2) : 0);
  qreal y0 = g.body.top() + (s_.centerVertically ? std::max<qreal>(0, (g.body.height() - height) / 2) : 0);
  qreal x = x0 + g.fixedWidth;
  for (int c : columns) {
    qreal w = model_.columnWidth(c) * g.scale;
    colX[c] = QRectF(x, 0, w, 0);
    x += w;
  }
  qreal y = y0 + g.fixedHeight;
  for (int r : rows) {
    qreal h = model_.rowHeight(r) * g.scale;
    rowY[r] = QRectF(0, y, 0, h);
    y += h;
  }
  CellPaintOptions o;
  o.scale = g.scale;
  o.commentMark = false;
  // A default-constructed font counts as not set. The pointer refers to the printer's own
  // settings, which outlive these options.
  if (s_.cellFont != QFont()) o.baseFont = &s_.cellFont;
  QPen gridPen(QColor(160, 160, 160));
  gridPen.setWidthF(std::max<qreal>(1, g.scale * 0.75));
  // Call this only for lines on the page: the map lookup would insert a missing one, and the count
  // checks below would then take it as present.
  auto cellRect = [&](int r, int c) { return QRectF(colX[c].x(), rowY[r].y(), colX[c].width(), rowY[r].height()); };
  for (int r : rows)
    for (int c : columns) {
      QRectF rect = cellRect(r, c);
      if (const Span* sp = model_.spanAt(r, c)) {
        // A merged block is drawn once, from the first of its cells on this page, over its
        // cells on this page.
        bool first = true;
        // An earlier row or column of the block on this page means the block is already drawn. For
        // B2:C4 with row 4 on the next page, this page draws from B2 and the next from B4. Hidden
        // lines are in neither map, so they don't count.
        for (int rr = sp->row; rr < r && first; ++rr) first = !rowY.count(rr);
        for (int cc = sp->column; cc < c && first; ++cc) first = !colX.count(cc);
        if (!first) continue;
        for (int rr = r; rr < sp->row + sp->rowSpan; ++rr)
          for (int cc = c; cc < sp->column + sp->columnSpan; ++cc)
            if (rowY.count(rr) && colX.count(cc)) rect = rect.united(cellRect(rr, cc));
        if (sp->row != r || sp->column != c) {
          // the block's text belongs to its top-left cell, which is not on this page
          paintCell(p, rect, model_, sp->row, sp->column, o);
        } else {
          paintCell(p, rect, model_, r, c, o);
        }
      } else {
        paintCell(p, rect, model_, r, c, o);
      }
      if (s_.gridLines) {
        p.setPen(gridPen);
        // Without this a brush left set on the painter would fill the rectangle over the cell just
        // painted.
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect);
      }
    }
  if (s_.printFixed) {
    p.setFont(s_.fixedFont);
    p.setPen(Qt::black);
    // Labels are grid numbers, not positions on the page, so later pages and gaps left by hidden
    // lines show the sheet's real letters and numbers.
    for (int c : columns) {
      QRectF rect(colX[c].x(), y0, colX[c].width(), g.fixedHeight);
      p.fillRect(rect, QColor(235, 235, 235));
      p.drawRect(rect);
      p.drawText(rect, Qt::AlignCenter, SheetModel::columnName(c));
    }
    for (int r : rows) {
      QRectF rect(x0, rowY[r].y(), g.fixedWidth, rowY[r].height());
      p.fillRect(rect, QColor(235, 235, 235));
      p.drawRect(rect);
      p.drawText(rect, Qt::AlignCenter, QString::number(r));
    }
  }
}

}  // namespace fis::sheet
