// Kinds of bytes, the choice of reader, sheet names, number format codes and sheet copies.
#include "Workbook.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace fis::office {

using sheet::SheetModel;

// Goes by the bytes alone, never by a file name. The order matters: the two magic numbers are
// tested before the text check, which is the fallback.
FileKind detectKind(const QByteArray& b) {
  if (b.startsWith("PK\x03\x04")) {
    // A workbook's zip names its parts; the content types part comes first in ours and in
    // Excel's, so look for a workbook part name anywhere in the bytes.
    return b.contains("xl/workbook.xml") ? FileKind::Xlsx : FileKind::Zip;
  }
  // This is the signature of the OLE container, which Word 97 files carry too, so Xls means only
  // that the .xls readers are to try it.
  static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (b.startsWith(ole)) return FileKind::Xls;
  if (b.isEmpty()) return FileKind::Unknown;
  // A text file without NULs and with printable UTF-8 or GBK is taken as CSV.
  const int n = std::min<int>(b.size(), 4096);
  for (int i = 0; i < n; ++i) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, fall below 0x20
    // and turn Chinese text into Unknown.
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) return FileKind::Unknown;
  }
  return FileKind::Csv;
}

QString extensionFor(const QByteArray& bytes) {
  switch (detectKind(bytes)) {
    case FileKind::Xlsx: return QStringLiteral("xlsx");
    case FileKind::Xls: return QStringLiteral("xls");
    default: return {};
  }
}

Workbook readWorkbook(const QByteArray& bytes, const ReadOptions& options) {
  switch (detectKind(bytes)) {
    case FileKind::Xlsx: return readXlsx(bytes, options);
    case FileKind::Xls:
      // Only when both formats and properties are off is freexl enough; either one calls for the
      // slower way through LibreOffice and the .xlsx reader.
      if (!options.formats && !options.properties) return readXlsValues(bytes);
      return readXlsx(convertXlsToXlsx(bytes), options);
    case FileKind::Csv: return readCsv(bytes);
    case FileKind::Zip: throw OfficeError("这个zip文件不是Excel工作簿 (the zip file holds no workbook)");
    case FileKind::Unknown: break;
  }
  // detectKind gives Unknown for empty input as well, so it is told apart here for a clearer
  // message.
  if (bytes.isEmpty()) throw OfficeError("文件是空的 (the file is empty)");
  throw OfficeError("不是Excel文件 (the bytes are no .xlsx, .xls or .csv file)");
}

static QByteArray readBytes(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw OfficeError(QStringLiteral("文件打不开: %1 (%2)").arg(fileName, f.errorString()).toStdString());
  return f.readAll();
}

Workbook readWorkbookFile(const QString& fileName, const ReadOptions& options) {
  return readWorkbook(readBytes(fileName), options);
}

void readSheet(const QByteArray& bytes, SheetModel& target, int sheetIndex, const ReadOptions& options) {
  // The whole workbook is read and the index checked before copySheet first changes the target; a
  // failure up to there leaves it untouched.
  Workbook book = readWorkbook(bytes, options);
  if (sheetIndex < 0 || sheetIndex >= static_cast<int>(book.size()))
    throw OfficeError(QStringLiteral("工作簿没有第%1张表 (the workbook has %2 sheets)")
                          .arg(sheetIndex + 1)
                          .arg(book.size())
                          .toStdString());
  copySheet(*book[sheetIndex].model, target);
}

void readSheetFile(const QString& fileName, SheetModel& target, int sheetIndex, const ReadOptions& options) {
  readSheet(readBytes(fileName), target, sheetIndex, options);
}

// Keeps order and count, so result i belongs to input i. Each name is cleaned, cut to length and
// then compared with the names already taken.
QStringList validSheetNames(const QStringList& names) {
  QStringList out;
  for (int i = 0; i < names.size(); ++i) {
    QString n = names[i];
    for (QChar& ch : n)
      if (QStringLiteral("[]:*?/\\").contains(ch)) ch = u'_';
    n = n.trimmed();
    // Excel refuses an apostrophe at either end of a sheet name, though it allows one inside.
    if (n.startsWith(u'\'')) n[0] = u'_';
    if (n.endsWith(u'\'')) n[n.size() - 1] = u'_';
    if (n.isEmpty()) n = QStringLiteral("Sheet%1").arg(i + 1);
    n = n.left(31);
    const QString base = n;
    // Excel compares sheet names without regard to case: "Data", "data" becomes "Data", "data(2)".
    // The base is shortened to make room for the tail, so a second name of 31 characters keeps 28
    // of them before "(2)". Each try starts from the base, so tails do not pile up.
    for (int k = 2; out.contains(n, Qt::CaseInsensitive); ++k) {
      const QString tail = QStringLiteral("(%1)").arg(k);
      n = base.left(31 - tail.size()) + tail;
    }
    out << n;
  }
  return out;
}

// Characters a number format code takes as they stand; the others are quoted in the file.
// A blank is quoted too: LibreOffice drops an unquoted one ("0.00;-0.00; " would show a zero as
// nothing there, and as one blank in Excel).
static bool plainInFormat(QChar c) {
  return c.unicode() < 0x80 && c != u' ';
}

QString toFileNumberFormat(const QString& f) {
  // A quote, backslash or bracket marks a code already in the file's form; quoting it again would
  // break it.
  if (f.contains(u'"') || f.contains(u'\\') || f.contains(u'[')) return f;  // quoted already
  QString out;
  bool quoting = false;
  for (QChar c : f) {
    const bool plain = plainInFormat(c);
    // A run of such characters shares one pair of quotes: "0.00 元" becomes 0.00" 元".
    if (!plain && !quoting) out += u'"', quoting = true;
    if (plain && quoting) out += u'"', quoting = false;
    out += c;
  }
  if (quoting) out += u'"';
  return out;
}

QString fromFileNumberFormat(const QString& f) {
  // General, the file's code for no particular format, is the empty string in the sheet.
  if (f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return {};
  QString out;
  for (int i = 0; i < f.size(); ++i) {
    const QChar c = f[i];
    if (c == u'"') continue;
    // The escaped character is taken here, past the quote test above, so \" yields a real quote
    // mark.
    if (c == u'\\' && i + 1 < f.size()) {
      out += f[++i];
      continue;
    }
    if (c == u'[' && f.mid(i, 2) == QLatin1String("[$")) {  // [$￥-804]: the currency text
      const int end = f.indexOf(u']', i);
      if (end > 0) {
        QString cur = f.mid(i + 2, end - i - 2);
        // Only the text before the first hyphen is kept: [$￥-804] gives ￥, and [$-804] gives
        // nothing. Other brackets, such as [Red], are copied as they stand.
        cur = cur.left(cur.indexOf(u'-') < 0 ? cur.size() : cur.indexOf(u'-'));
        out += cur;
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

QString builtinNumberFormat(int id) {
  static const QHash<int, QString> table{
      {0, QString()},         {1, QStringLiteral("0")},          {2, QStringLiteral("0.00")},
      {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},
      {10, QStringLiteral("0.00%")}, {11, QStringLiteral("0.00E+00")}, {12, QStringLiteral("# ?/?")},
      {13, QStringLiteral("# ?\?/?\?")}, {14, QStringLiteral("m/d/yyyy")}, {15, QStringLiteral("d-mmm-yy")},
      {16, QStringLiteral("d-mmm")}, {17, QStringLiteral("mmm-yy")}, {18, QStringLiteral("h:mm AM/PM")},
      {19, QStringLiteral("h:mm:ss AM/PM")}, {20, QStringLiteral("h:mm")}, {21, QStringLiteral("h:mm:ss")},
      {22, QStringLiteral("m/d/yyyy h:mm")}, {37, QStringLiteral("#,##0 ;(#,##0)")},
      {38, QStringLiteral("#,##0 ;[Red](#,##0)")}, {39, QStringLiteral("#,##0.00;(#,##0.00)")},
      {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")}, {45, QStringLiteral("mm:ss")},
      {46, QStringLiteral("[h]:mm:ss")}, {47, QStringLiteral("mm:ss.0")}, {48, QStringLiteral("##0.0E+0")},
      {49, QStringLiteral("@")}};
  return table.value(id);
}

QString numberText(double v) {
  // Catches negative zero too, which would otherwise read "-0".
  if (v == 0) return QStringLiteral("0");
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3", not
  // 0.30000000000000004. From 1e15 on the text takes an exponent.
  return QString::number(v, 'g', 15);
}

void copySheet(const SheetModel& from, SheetModel& to) {
  // The target is emptied first, so no old cell, merge or hidden flag mixes with the copy.
  // Positions hold the column in x and the row in y, while the sheet's calls take the row first.
  for (const auto& [pos, cell] : to.usedCells()) to.clearCell(pos.y(), pos.x());
  while (!to.spans().empty()) to.splitCell(to.spans().front().row, to.spans().front().column);
  const int oldRows = to.rowCount(), oldColumns = to.columnCount();
  for (int r = 1; r <= oldRows; ++r) to.setRowHidden(r, false);
  for (int c = 1; c <= oldColumns; ++c) to.setColumnHidden(c, false);
  to.setSize(from.rowCount(), from.columnCount());
  to.setDefaultColumnWidth(from.defaultColumnWidth());
  to.setDefaultRowHeight(from.defaultRowHeight());
  for (int r = 1; r <= from.rowCount(); ++r) {
    to.setRowHeight(r, from.rowHeight(r));
    to.setRowHidden(r, from.isRowHidden(r));
  }
  for (int c = 1; c <= from.columnCount(); ++c) {
    to.setColumnWidth(c, from.columnWidth(c));
    to.setColumnHidden(c, from.isColumnHidden(c));
  }
  for (const auto& [pos, cell] : from.usedCells()) to.setCell(pos.y(), pos.x(), cell);
  for (const auto& s : from.spans()) to.mergeCells(s.row, s.column, s.rowSpan, s.columnSpan);
}

}  // namespace fis::office
