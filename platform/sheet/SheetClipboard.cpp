/*
 * Turns a block of cells into three clipboard forms and writes such a block back into a sheet.
 * Copying cuts the area to the grid and builds a binary form, an HTML table and tab-separated text
 * from it. Pasting tries them in that order, richest first, and brings the one it can read into a
 * Block with positions counted from 0, which is then written as one undo step.
 */
#include "SheetClipboard.h"

#include <QDataStream>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace fis::sheet {

namespace {

// Written first in the binary form. A reader that finds another number takes nothing from the
// bytes, so it has to change whenever the order or type of a stored field does.
constexpr quint32 kFormVersion = 1;

// The order and integer widths used here are the stored format, and operator>> below must read the
// same fields in the same order.
QDataStream& operator<<(QDataStream& s, const CellFormat& f) {
  s << f.fontName << qint32(f.fontSize) << f.fontColor << f.bold << f.italic << f.underline << f.background
    << f.backgroundEnd << qint32(static_cast<int>(f.hAlign)) << qint32(static_cast<int>(f.vAlign)) << f.wrap
    << f.numberFormat << f.readOnly << f.borders.left << f.borders.top << f.borders.right << f.borders.bottom;
  return s;
}

QDataStream& operator>>(QDataStream& s, CellFormat& f) {
  qint32 size = 0, h = 0, v = 0;
  s >> f.fontName >> size >> f.fontColor >> f.bold >> f.italic >> f.underline >> f.background >> f.backgroundEnd >> h >>
      v >> f.wrap >> f.numberFormat >> f.readOnly >> f.borders.left >> f.borders.top >> f.borders.right >>
      f.borders.bottom;
  f.fontSize = size;
  // A number outside the enum's range falls back to a default, so an hAlign of 7 becomes General
  // and a vAlign of 7 becomes Center.
  f.hAlign = h >= -1 && h <= 2 ? static_cast<HAlign>(h) : HAlign::General;
  f.vAlign = v >= 0 && v <= 2 ? static_cast<VAlign>(v) : VAlign::Center;
  return s;
}

// The clipboard's cells relative to their top-left corner (0, 0).
struct Block {
  int rows = 0, columns = 0;
  struct One {
    int row, column;
    QString text, comment;
    CellFormat format;
    // False for cells read from HTML or text; pasting those leaves the target's format and comment
    // as they are.
    bool hasFormat;
  };
  std::vector<One> cells;
  std::vector<Span> spans;  // relative
};

// Escaping comes first, since the break tags put in for line feeds would otherwise be escaped too.
QString htmlEscape(const QString& t) { return t.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")); }

QString cssOf(const CellFormat& f) {
  QStringList css;
  if (f.bold) css << "font-weight:bold";
  if (f.italic) css << "font-style:italic";
  if (f.underline) css << "text-decoration:underline";
  if (f.fontColor.isValid()) css << "color:" + f.fontColor.name();
  if (f.background.isValid()) css << "background:" + f.background.name();
  if (f.hAlign == HAlign::Right) css << "text-align:right";
  if (f.hAlign == HAlign::Center) css << "text-align:center";
  return css.join(u';');
}

// A wrong version, a negative size or data that ends early gives an empty Block, whose 0 rows make
// pasteCells go on to the other forms.
Block fromOwnForm(const QByteArray& bytes) {
  Block b;
  QDataStream s(bytes);
  quint32 version = 0;
  qint32 rows = 0, columns = 0, count = 0, spans = 0;
  s >> version >> rows >> columns >> count;
  if (version != kFormVersion || rows < 0 || columns < 0 || count < 0) return {};
  b.rows = rows;
  b.columns = columns;
  // The status test ends the loop once the bytes run out, however large the count; the half-read
  // cell added last is thrown away with the block at the end.
  for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
    qint32 r = 0, c = 0;
    Block::One one{};
    s >> r >> c >> one.text >> one.comment >> one.format;
    one.row = r;
    one.column = c;
    one.hasFormat = true;
    b.cells.push_back(one);
  }
  s >> spans;
  for (qint32 i = 0; i < spans && s.status() == QDataStream::Ok; ++i) {
    qint32 r, c, rs, cs;
    s >> r >> c >> rs >> cs;
    b.spans.push_back({r, c, rs, cs});
  }
  if (s.status() != QDataStream::Ok) return {};
  return b;
}

// The first table of an HTML text (what spreadsheets copy), its spans included.
bool fromHtml(const QString& html, Block& b) {
  QTextDocument doc;
  doc.setHtml(html);
  QTextTable* table = nullptr;
  for (QTextFrame* f : doc.rootFrame()->childFrames())
    if ((table = qobject_cast<QTextTable*>(f))) break;
  if (!table) return false;
  b.rows = table->rows();
  b.columns = table->columns();
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.columns; ++c) {
      QTextTableCell cell = table->cellAt(r, c);
      // cellAt answers the same cell for each place a span covers, and only the span's top left
      // passes this test. A 2 by 2 span at (0, 0) is stored there once and skipped at (0, 1), (1,
      // 0) and (1, 1).
      if (cell.row() != r || cell.column() != c) continue;  // inside a span
      QTextCursor cur = cell.firstCursorPosition();
      cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      QString t = cur.selectedText();
      // selectedText marks breaks with Unicode separators, which become plain line feeds here.
      t.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
      t.replace(QChar::Nbsp, u' ');
      while (t.endsWith(u'\n')) t.chop(1);  // an empty cell is written as a lone line break
      b.cells.push_back({r, c, t, QString(), CellFormat{}, false});
      if (cell.rowSpan() > 1 || cell.columnSpan() > 1) b.spans.push_back({r, c, cell.rowSpan(), cell.columnSpan()});
    }
  return true;
}

// Rows may differ in length: the block is as wide as the longest, and the places a short row lacks
// get no cell, so pasting leaves them empty.
Block fromText(const QString& text) {
  Block b;
  std::vector<QStringList> rows = textToCells(text);
  b.rows = static_cast<int>(rows.size());
  for (int r = 0; r < b.rows; ++r) {
    b.columns = std::max<int>(b.columns, static_cast<int>(rows[static_cast<size_t>(r)].size()));
    for (int c = 0; c < rows[static_cast<size_t>(r)].size(); ++c)
      b.cells.push_back({r, c, rows[static_cast<size_t>(r)][c], QString(), CellFormat{}, false});
  }
  return b;
}

}  // namespace

QString cellsToText(const std::vector<QStringList>& rows) {
  QString out;
  for (const QStringList& row : rows) {
    QStringList fields;
    for (const QString& t : row) {
      if (t.contains(u'\t') || t.contains(u'\n') || t.contains(u'"') || t.contains(u'\r'))
        fields << u'"' + QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
      else
        fields << t;
    }
    // The last row ends in a line feed too; textToCells takes it as the end of that row and adds
    // no empty row after it.
    out += fields.join(u'\t') + u'\n';
  }
  return out;
}

// Goes through the text once with three flags. Inside quotes tabs and line breaks are plain text;
// a quote opens quoting only as the first character of a field, so 5" keeps its quote; any tells
// that the current row has begun.
std::vector<QStringList> textToCells(const QString& text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false, fieldStart = true, any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        // Two quotes in a row inside a quoted field stand for one, and the second is skipped. A
        // single one ends the quoting.
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == u'"' && fieldStart) {
      quoted = true;
      fieldStart = false;
      any = true;
      continue;
    }
    if (c == u'\t') {
      row << field;
      field.clear();
      fieldStart = true;
      any = true;
      continue;
    }
    // Drops the first half of a CR LF pair, which would otherwise end two rows.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (c == u'\n' || c == u'\r') {
      row << field;
      rows.push_back(row);
      row.clear();
      field.clear();
      fieldStart = true;
      any = false;
      continue;
    }
    field += c;
    fieldStart = false;
    any = true;
  }
  // Takes in a last row without a line break. The flag is needed for a row ending in a tab: a
  // letter and a tab make two fields, the second empty.
  if (any || !field.isEmpty()) {
    row << field;
    rows.push_back(row);
  }
  return rows;
}

// The caller owns the new object, which holds no data when the area lies outside the grid.
QMimeData* copyCells(const SheetModel& m, const QRect& areaIn) {
  auto* data = new QMimeData;
  QRect area = areaIn.intersected(QRect(1, 1, m.columnCount(), m.rowCount()));
  if (area.isEmpty()) return data;
  std::vector<QStringList> rows;
  QString html = QStringLiteral("<html><body><table border=\"1\" cellspacing=\"0\">\n");
  QByteArray own;
  QDataStream s(&own, QIODevice::WriteOnly);
  s << kFormVersion << qint32(area.height()) << qint32(area.width());
  // Collected first because their count is written ahead of them. Places without a stored cell are
  // not written, and pasting this form clears them.
  std::vector<std::pair<QPoint, Cell>> cells;
  for (const auto& pc : m.usedCells())
    if (area.contains(pc.first)) cells.push_back(pc);
  s << qint32(cells.size());
  for (const auto& [p, c] : cells)
    s << qint32(p.y() - area.top()) << qint32(p.x() - area.left()) << c.text << c.comment << c.format;
  std::vector<Span> spans;
  for (const Span& sp : m.spans())
    if (area.contains(sp.column, sp.row)) {
      // A span reaching out of the area is cut at its edge: 4 rows from row 3 in an area ending at
      // row 5 become min(4, 5 - 3 + 1) = 3. One cut down to a single cell is left out.
      Span rel{sp.row - area.top(), sp.column - area.left(), std::min(sp.rowSpan, area.bottom() - sp.row + 1),
               std::min(sp.columnSpan, area.right() - sp.column + 1)};
      if (rel.rowSpan * rel.columnSpan > 1) spans.push_back(rel);
    }
  s << qint32(spans.size());
  for (const Span& sp : spans) s << qint32(sp.row) << qint32(sp.column) << qint32(sp.rowSpan) << qint32(sp.columnSpan);

  for (int r = area.top(); r <= area.bottom(); ++r) {
    QStringList row;
    html += QStringLiteral("<tr>");
    for (int c = area.left(); c <= area.right(); ++c) {
      row << m.cellText(r, c);
      const Span* sp = nullptr;
      bool covered = false;
      for (const Span& rel : spans) {
        if (rel.contains(r - area.top(), c - area.left())) {
          if (rel.row == r - area.top() && rel.column == c - area.left())
            sp = &rel;
          else
            covered = true;
        }
      }
      // The text row has already taken this cell, which keeps its columns aligned; in HTML the
      // spanning cell fills the place.
      if (covered) continue;
      html += QStringLiteral("<td");
      if (sp && sp->columnSpan > 1) html += QStringLiteral(" colspan=\"%1\"").arg(sp->columnSpan);
      if (sp && sp->rowSpan > 1) html += QStringLiteral(" rowspan=\"%1\"").arg(sp->rowSpan);
      QString css = cssOf(m.cell(r, c).format);
      if (!css.isEmpty()) html += QStringLiteral(" style=\"%1\"").arg(css);
      html += u'>' + htmlEscape(m.cellText(r, c)) + QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>\n");
    rows.push_back(row);
  }
  html += QStringLiteral("</table></body></html>\n");
  data->setText(cellsToText(rows));
  data->setHtml(html);
  data->setData(QString::fromLatin1(kSheetMime), own);
  return data;
}

QRect pasteCells(SheetModel& m, int row, int column, const QMimeData& data) {
  Block b;
  if (data.hasFormat(QString::fromLatin1(kSheetMime))) b = fromOwnForm(data.data(QString::fromLatin1(kSheetMime)));
  // HTML is tried only when the binary form gave no rows, and text only when the HTML holds no
  // table.
  if (b.rows == 0 && !(data.hasHtml() && fromHtml(data.html(), b)) && data.hasText()) b = fromText(data.text());
  if (b.rows == 0 || b.columns == 0 || !m.contains(row, column)) return {};
  QRect area = QRect(column, row, b.columns, b.rows).intersected(QRect(1, 1, m.columnCount(), m.rowCount()));
  m.editStep(QObject::tr("Paste"), area, [&] {
    for (int r = area.top(); r <= area.bottom(); ++r)
      for (int c = area.left(); c <= area.right(); ++c) {
        // Empties the whole target first, so places the block has no cell for end up blank. A span
        // touching the area is removed as a whole. The binary form clears format and comment too,
        // even when the copied block held no cells.
        m.splitCell(r, c);
        if (b.cells.empty() || b.cells.front().hasFormat)
          m.clearCell(r, c);
        else
          m.setText(r, c, QString());
      }
    for (const Block::One& one : b.cells) {
      int r = row + one.row, c = column + one.column;
      if (!area.contains(c, r)) continue;
      if (one.hasFormat) {
        Cell cell;
        cell.text = one.text;
        cell.comment = one.comment;
        cell.format = one.format;
        m.setCell(r, c, cell);
      } else {
        m.setText(r, c, one.text);
      }
    }
    // Spans come last, as splitCell above would remove them again.
    for (const Span& sp : b.spans)
      if (area.contains(column + sp.column, row + sp.row))
        m.mergeCells(row + sp.row, column + sp.column, sp.rowSpan, sp.columnSpan);
  });
  return area;
}

}  // namespace fis::sheet
