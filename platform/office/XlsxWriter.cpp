// Sheet models into .xlsx through libxlsxwriter.
#include <xlsxwriter.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <map>

#include "NumberFormat.h"
#include "Workbook.h"

namespace fis::office {

using sheet::CellFormat;
using sheet::HAlign;
using sheet::SheetModel;
using sheet::VAlign;

namespace {

// Packs the colour as 0xRRGGBB, without alpha: 255, 128, 0 gives 0xFF8000.
lxw_color_t rgb(const QColor& c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

// Every property that Writer::formatOf applies has to appear here, or two different formats would
// share one workbook format. An invalid colour gives an empty field and so stays distinct from
// black, "#000000".
QString formatKey(const CellFormat& f) {
  return QStringLiteral("%1|%2|%3|%4%5%6|%7|%8|%9|%10|%11|%12%13%14%15")
      .arg(f.fontName)
      .arg(f.fontSize)
      .arg(f.fontColor.isValid() ? f.fontColor.name() : QString())
      .arg(f.bold)
      .arg(f.italic)
      .arg(f.underline)
      .arg(f.background.isValid() ? f.background.name() : QString())
      .arg(static_cast<int>(f.hAlign))
      .arg(static_cast<int>(f.vAlign))
      .arg(f.wrap)
      .arg(f.numberFormat)
      .arg(f.borders.left)
      .arg(f.borders.top)
      .arg(f.borders.right)
      .arg(f.borders.bottom);
}

// Owns the libxlsxwriter workbook from construction to close(). Sheets are added in between, and
// close() must be called for the file to count as written, since the destructor reports no error.
class Writer {
 public:
  Writer(const QString& path, const QString& tmp, const WriteOptions& o) : o_(o) {
    tmp_ = tmp.toStdString();
    lxw_workbook_options opt{};
    // Constant memory mode would need cells in row order, whereas add() goes over rows, merges and
    // cells in separate passes.
    opt.constant_memory = LXW_FALSE;
    // The option is a bare pointer, so the path is held in a member that lives as long as the
    // Writer.
    opt.tmpdir = tmp_.data();
    wb_ = workbook_new_opt(path.toUtf8().constData(), &opt);
    if (!wb_) throw OfficeError("Excel文件建不了 (the workbook cannot be created)");
  }
  ~Writer() {
    if (wb_) workbook_close(wb_);  // only after a failure: frees it
  }

  void addPictures(lxw_worksheet* ws, const std::vector<SheetPicture>& pictures) {
    for (const SheetPicture& p : pictures) {
      // Picture positions count from 1. A row or column below 1 is turned into an error here,
      // because subtracting 1 and casting to the unsigned library types would wrap to a huge
      // index.
      const QByteArray path = QFile::encodeName(p.fileName);
      const lxw_error e = p.row >= 1 && p.column >= 1
                              ? worksheet_insert_image(ws, static_cast<lxw_row_t>(p.row - 1),
                                                       static_cast<lxw_col_t>(p.column - 1), path.constData())
                              : LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
      if (e != LXW_NO_ERROR)
        throw OfficeError(QStringLiteral("图片放不进表: %1 (%2)").arg(p.fileName, QString::fromUtf8(lxw_strerror(e))).toStdString());
    }
  }

  // Writes one sheet: sizes and merges first, then cells with their comments, then pictures. Rows
  // above the start row are left out and the rest move up.
  void add(const QString& name, const SheetModel& m, const std::vector<SheetPicture>& pictures = {}) {
    lxw_worksheet* ws = workbook_add_worksheet(wb_, name.toUtf8().constData());
    if (!ws) throw OfficeError(QStringLiteral("表名不能用: %1 (invalid sheet name)").arg(name).toStdString());
    const int first = std::max(1, o_.startRow);
    // With a start row of 3, model row 3 becomes file row 0. The result is unsigned, so callers
    // must skip rows before first.
    auto outRow = [&](int r) { return static_cast<lxw_row_t>(r - first); };
    if (o_.properties) {
      // The library takes this height in points: 20 pixels * 0.75 = 15.
      worksheet_set_default_row(ws, m.defaultRowHeight() * 0.75, LXW_FALSE);
      for (int c = 1; c <= m.columnCount(); ++c) {
        const int w = m.columnWidth(c);
        const bool hidden = m.isColumnHidden(c);
        // 64 pixels is the default column width in Excel, so such a column needs no entry unless
        // it is hidden.
        if (w == 64 && !hidden) continue;
        lxw_row_col_options opt{};
        opt.hidden = hidden;
        worksheet_set_column_pixels_opt(ws, c - 1, c - 1, w, nullptr, &opt);
      }
      for (int r = first; r <= m.rowCount(); ++r) {
        const int h = m.rowHeight(r);
        const bool hidden = m.isRowHidden(r);
        if (h == m.defaultRowHeight() && !hidden) continue;
        lxw_row_col_options opt{};
        opt.hidden = hidden;
        worksheet_set_row_pixels_opt(ws, outRow(r), h, nullptr, &opt);
      }
      for (const auto& s : m.spans()) {
        // A span that ends above the first written row disappears; one that straddles it is cut.
        // Rows 2 to 4 with a start row of 3 become file rows 0 to 1.
        if (s.row + s.rowSpan - 1 < first) continue;
        const int top = std::max(s.row, first);
        // The library refuses to merge a single cell, which is also what a cut can leave over.
        if (top == s.row + s.rowSpan - 1 && s.columnSpan == 1) continue;
        worksheet_merge_range(ws, outRow(top), s.column - 1, outRow(s.row + s.rowSpan - 1), s.column + s.columnSpan - 2,
                              "", nullptr);
      }
    }
    // The cells follow the merges because merging also writes the first cell of the range; its
    // real content then replaces that. A position holds the column in x and the row in y.
    for (const auto& [pos, cell] : m.usedCells()) {
      const int r = pos.y(), c = pos.x();
      if (r < first) continue;
      lxw_format* f = o_.formats ? formatOf(cell.format) : nullptr;
      writeCell(ws, outRow(r), c - 1, m, r, c, cell, f);
      if (o_.properties && !cell.comment.isEmpty()) {
        const QByteArray t = cell.comment.toUtf8();
        worksheet_write_comment(ws, outRow(r), c - 1, t.constData());
      }
    }
    addPictures(ws, pictures);
  }

  void close() {
    const lxw_error e = workbook_close(wb_);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before the
    // throw to keep the destructor from closing it again.
    wb_ = nullptr;
    if (e != LXW_NO_ERROR)
      throw OfficeError(std::string("Excel文件写不了 (the workbook cannot be written: ") + lxw_strerror(e) + ")");
  }

 private:
  // Decides between number, text and blank. Without the values option a formula goes out as its
  // plain text, "=" included.
  void writeCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const SheetModel& m, int r, int c, const sheet::Cell& cell,
                 lxw_format* f) {
    QString text = cell.text;
    if (o_.values && cell.isFormula()) {
      switch (cell.value.kind) {
        // A numeric result is written directly, without a detour through text that could lose
        // digits.
        case sheet::CellValue::Kind::Number: worksheet_write_number(ws, row, col, cell.value.number, f); return;
        case sheet::CellValue::Kind::Text: text = cell.value.text; break;
        case sheet::CellValue::Kind::Error: text = m.errorText(); break;
        case sheet::CellValue::Kind::None: text = m.displayText(r, c); break;
      }
    }
    if (text.isEmpty()) {
      // An empty cell is worth writing only for its format.
      if (f) worksheet_write_blank(ws, row, col, f);
      return;
    }
    // 32767 characters is Excel's limit for the text of a cell.
    const QByteArray utf8 = text.left(32767).toUtf8();
    double v = 0;
    // With the values option, whatever readNumber accepts becomes a number. Otherwise the text
    // must also equal what numberText gives for the value, so that "007" stays text and keeps its
    // zeros.
    if (fis::text::readNumber(std::string_view(utf8.constData(), utf8.size()), v) &&
        (o_.values ? !text.startsWith(u'=') : numberText(v) == text)) {
      worksheet_write_number(ws, row, col, v, f);
      return;
    }
    worksheet_write_string(ws, row, col, utf8.constData(), f);
  }

  // Equal formats share one object, found by formatKey. The objects belong to the workbook, so the
  // cache must not outlive it or serve another one.
  lxw_format* formatOf(const CellFormat& cf) {
    const QString key = formatKey(cf);
    auto it = formats_.find(key);
    if (it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    if (!cf.fontName.isEmpty()) format_set_font_name(f, cf.fontName.toUtf8().constData());
    if (cf.fontSize > 0) format_set_font_size(f, cf.fontSize);
    if (cf.fontColor.isValid()) format_set_font_color(f, rgb(cf.fontColor));
    if (cf.bold) format_set_bold(f);
    if (cf.italic) format_set_italic(f);
    if (cf.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (cf.background.isValid()) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, rgb(cf.background));
    }
    switch (cf.hAlign) {
      case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
      case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
      case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
      case HAlign::General: break;
    }
    // Horizontal and vertical alignment are kept apart by the library, so this call does not undo
    // the one above.
    switch (cf.vAlign) {
      case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
      case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
      case VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
    }
    if (cf.wrap) format_set_text_wrap(f);
    // A printf-style format means nothing to Excel, so none is set for it.
    if (!cf.numberFormat.isEmpty() && !fis::text::isPrintfFormat(cf.numberFormat.toStdString()))
      format_set_num_format(f, toFileNumberFormat(cf.numberFormat).toUtf8().constData());
    if (cf.borders.left) format_set_left(f, LXW_BORDER_THIN);
    if (cf.borders.top) format_set_top(f, LXW_BORDER_THIN);
    if (cf.borders.right) format_set_right(f, LXW_BORDER_THIN);
    if (cf.borders.bottom) format_set_bottom(f, LXW_BORDER_THIN);
    formats_[key] = f;
    return f;
  }

  WriteOptions o_;
  std::string tmp_;
  lxw_workbook* wb_ = nullptr;
  std::map<QString, lxw_format*> formats_;
};

void writeTo(const QString& path, const QString& tmpDir, const std::vector<SheetToWrite>& sheets, const WriteOptions& o) {
  QStringList names;
  for (const auto& s : sheets) names << s.name;
  // The names are checked as one list; names[i] must still belong to sheets[i] afterwards.
  names = validSheetNames(names);
  Writer w(path, tmpDir, o);
  for (size_t i = 0; i < sheets.size(); ++i) w.add(names[i], *sheets[i].model, sheets[i].pictures);
  w.close();
}

}  // namespace

// The library writes to a file, so the workbook goes through a temporary folder and is read back
// whole. f is declared after dir and therefore closes before the folder is removed.
QByteArray writeXlsx(const std::vector<SheetToWrite>& sheets, const WriteOptions& options) {
  if (sheets.empty()) throw OfficeError("没有要写的表 (no sheet to write)");
  QTemporaryDir dir;
  if (!dir.isValid()) throw OfficeError("临时文件夹建不了 (no temporary folder)");
  const QString path = dir.filePath(QStringLiteral("book.xlsx"));
  writeTo(path, dir.path(), sheets, options);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw OfficeError("Excel文件读不回 (the written workbook cannot be read)");
  return f.readAll();
}

// The workbook is complete in memory before the target is touched, and QSaveFile replaces the
// target only on commit, so a failure leaves an existing file as it was.
void writeXlsxFile(const QString& fileName, const std::vector<SheetToWrite>& sheets, const WriteOptions& options) {
  const QByteArray bytes = writeXlsx(sheets, options);
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw OfficeError(QStringLiteral("文件写不了: %1 (%2)").arg(fileName, out.errorString()).toStdString());
}

}  // namespace fis::office
