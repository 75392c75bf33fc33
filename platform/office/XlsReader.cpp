// .xls: values through freexl; with formats through a LibreOffice conversion to .xlsx.
#include <freexl.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "Gbk.h"
#include "Workbook.h"

namespace fis::office {

using sheet::SheetModel;

namespace {

// Closes the freexl handle on every way out of its scope, including the exceptions thrown while
// reading.
struct Handle {
  const void* h = nullptr;
  ~Handle() {
    if (h) freexl_close(h);
  }
};

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  // A short write, as on a full disk, counts as a failure, so no reader is given a cut file. The
  // file is closed on return, before others open the path.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    throw OfficeError("临时文件写不了 (the temporary file cannot be written)");
  return path;
}

const char* kNotXls = "不是可读的Excel 97文件 (the .xls file is damaged or of an unknown kind)";

}  // namespace

Workbook readXlsValues(const QByteArray& bytes) {
  // freexl opens files by path, so the bytes need a temporary one. The folder is declared before
  // the handles and therefore outlives them: they are closed before it is deleted.
  QTemporaryDir dir;
  if (!dir.isValid()) throw OfficeError("临时文件夹建不了 (no temporary folder)");
  const QByteArray path = QFile::encodeName(writeTemp(dir, QStringLiteral("book.xls"), bytes));
  // A quick look first: a file protected by a password is refused before its cells are read.
  {
    Handle info;
    if (freexl_open_info(path.constData(), &info.h) != FREEXL_OK) throw OfficeError(kNotXls);
    unsigned int pw = 0;
    if (freexl_get_info(info.h, FREEXL_BIFF_PASSWORD, &pw) == FREEXL_OK && pw == FREEXL_BIFF_OBFUSCATED)
      throw OfficeError("文件有密码保护，不能读 (the .xls file is protected by a password)");
  }
  Handle x;
  if (freexl_open(path.constData(), &x.h) != FREEXL_OK) throw OfficeError(kNotXls);
  unsigned int count = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    throw OfficeError("工作簿没有表 (the workbook holds no sheet)");
  Workbook book;
  for (unsigned short s = 0; s < count; ++s) {
    const char* name = nullptr;
    // Selecting the sheet must come before the dimensions and cells are asked for, because freexl
    // answers those for the active sheet.
    if (freexl_get_worksheet_name(x.h, s, &name) != FREEXL_OK || freexl_select_active_worksheet(x.h, s) != FREEXL_OK)
      throw OfficeError(kNotXls);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK) throw OfficeError(kNotXls);
    // An empty sheet still gets a grid of one cell.
    auto model = std::make_unique<SheetModel>(std::max(1u, rows), std::max<int>(1, cols));
    // Stays off in the model that is returned.
    model->setAutoRecalculate(false);
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        // One unreadable cell is left empty and reading goes on, unlike the sheet-level failures
        // above, which give up the whole file.
        if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
        QString t;
        // freexl hands dates and times over as text, so they share the string branch. Other types,
        // such as empty cells, set nothing.
        switch (v.type) {
          case FREEXL_CELL_INT: t = QString::number(v.value.int_value); break;
          case FREEXL_CELL_DOUBLE: t = numberText(v.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME: t = QString::fromUtf8(v.value.text_value); break;
          default: continue;
        }
        // freexl counts from 0 and the model from 1, so its cell 0, 0 lands at 1, 1.
        model->setText(static_cast<int>(r) + 1, c + 1, t);
      }
    }
    book.push_back({QString::fromUtf8(name ? name : ""), std::move(model)});
  }
  return book;
}

QByteArray convertXlsToXlsx(const QByteArray& xlsBytes, int timeoutMs) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty())
    throw OfficeError(
        "读取带格式的.xls文件需要LibreOffice (soffice)，本机没有安装；请把文件另存为.xlsx再打开 "
        "(an .xls file with its formats needs LibreOffice to read; save the file as .xlsx instead)");
  readXlsValues(xlsBytes);  // refuses damaged and password-protected files before LibreOffice sees them
  QTemporaryDir dir;
  if (!dir.isValid()) throw OfficeError("临时文件夹建不了 (no temporary folder)");
  const QString in = writeTemp(dir, QStringLiteral("book.xls"), xlsBytes);
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // With the user's own profile, a LibreOffice already open could take over the request and this
  // process would end without having converted anything.
  p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                    QStringLiteral("xlsx"), QStringLiteral("--outdir"), out, in});
  if (!p.waitForStarted(10000)) throw OfficeError("LibreOffice启动不了 (LibreOffice does not start)");
  if (!p.waitForFinished(timeoutMs)) {
    // Waiting after the kill lets the process go before the folder it works in is deleted.
    p.kill();
    p.waitForFinished(5000);
    throw OfficeError("LibreOffice转换超时 (LibreOffice did not convert the .xls file in time)");
  }
  // The output takes the input's base name, so book.xls gives book.xlsx. Exit code and file are
  // both checked, since soffice can report success without writing one.
  QFile f(QDir(out).filePath(QStringLiteral("book.xlsx")));
  if (p.exitCode() != 0 || !f.open(QIODevice::ReadOnly))
    throw OfficeError("LibreOffice不能转换这个.xls文件 (LibreOffice could not convert the .xls file): " +
                      QString::fromLocal8Bit(p.readAll()).trimmed().toStdString());
  return f.readAll();
}

Workbook readCsv(const QByteArray& bytes) {
  // UTF-8 is tested first because its rules are strict, while many UTF-8 texts would also decode
  // as GBK, into wrong characters. Bytes invalid in GBK are replaced, so decoding does not fail.
  QString text = fis::text::isValidUtf8(std::string_view(bytes.constData(), bytes.size()))
                     ? QString::fromUtf8(bytes)
                     : QString::fromStdString(fis::text::gbkToUtf8(std::string_view(bytes.constData(), bytes.size()),
                                                                   fis::text::OnInvalid::Replace));
  // A byte order mark would otherwise become part of the first cell's text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  // quoted holds while commas and line breaks belong to the field; any tells that the current row
  // has begun, even if its field is still empty.
  bool quoted = false, any = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one: "a""b",c gives the fields a"b and c.
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') field += u'"', ++i;
      else if (c == u'"') quoted = false;
      else field += c;
    } else if (c == u'"') {
      quoted = true, any = true;
    } else if (c == u',') {
      row << field, field.clear(), any = true;
    } else if (c == u'\n' || c == u'\r') {
      // CR LF is one line break, not two. A blank line still adds a row with one empty field, so
      // later rows keep their line positions.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      row << field, field.clear();
      rows.push_back(row), row.clear(), any = false;
    } else {
      field += c, any = true;
    }
  }
  // Takes in a last line without a line break. After "a,b\n" nothing is pending and no extra row
  // appears, while "a," at the end gives two fields, the second empty.
  if (any || !field.isEmpty()) row << field, rows.push_back(row);
  int cols = 1;
  // Rows may differ in length; the widest sets the column count, and an empty file still gives one
  // cell.
  for (const auto& r : rows) cols = std::max<int>(cols, r.size());
  auto model = std::make_unique<SheetModel>(std::max<int>(1, rows.size()), cols);
  model->setAutoRecalculate(false);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) model->setText(static_cast<int>(r) + 1, c + 1, rows[r][c]);
  Workbook book;
  book.push_back({QStringLiteral("Sheet1"), std::move(model)});
  return book;
}

}  // namespace fis::office
