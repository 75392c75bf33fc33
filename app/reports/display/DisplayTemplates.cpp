/*
 * Moves report layouts between the database, sheet grids and Excel files, and tidies the numbers
 * in a report's data areas. A template is fetched as raw bytes by report and type, then either
 * read into a grid or saved unchanged to a file. Interactive exports first settle a target name,
 * including the overwrite question, and write only afterwards. The zero routines look up a
 * report's rectangles in the database and rewrite the cell texts inside them. Failures of loading
 * and exporting are shown to the user and returned as false.
 */
#include "DisplayTemplates.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "MessageService.h"
#include "NumberFormat.h"
#include "TextRoutines.h"
#include "Workbook.h"
#include "text/Strings.h"

namespace fis::reports {

using app::QuotedSql;
using sheet::SheetModel;

namespace {

// Passed only to a replacement chooser; the Qt dialog needs its own filter notation and gets a
// separate string.
const QString kExcelFilter = QStringLiteral("Excel文件|*.xlsx");
// The sections are for positive, negative and zero values. Here zero gives a single space, which
// reformatCells turns into an empty text.
constexpr const char* kBlankZeroFormat = "###,##0.00;-###,##0.00; ";
constexpr const char* kZeroFillFormat = "###,##0.00;-###,##0.00;";

SaveNameChooser& saveChooser() {
  static SaveNameChooser c;
  return c;
}

QString askSaveName() {
  if (saveChooser()) return saveChooser()(kExcelFilter);
  // The dialog's own overwrite question is switched off because exportTarget may still change the
  // extension, and asks about the final name itself.
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), QString(),
                                      QStringLiteral("Excel文件 (*.xlsx)"), nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

// The file the export writes, after the overwrite question; empty when cancelled or declined.
QString exportTarget(const QString& extension) {
  const QString chosen = askSaveName();
  if (chosen.isEmpty()) return {};
  // The extension is settled before the existence test, so the question concerns the file that
  // will really be written.
  const QString file = ExportFileName(chosen, extension);
  if (QFileInfo::exists(file) &&
      app::AskYesNo(QStringLiteral("%1\n该文件已存在，是否覆盖").arg(QDir::toNativeSeparators(file)).toStdString()) !=
          app::IDYES_)
    return {};
  return file;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves an existing file as it was.
bool saveBytes(const QString& file, const QByteArray& bytes) {
  QSaveFile out(file);
  if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) return true;
  app::ShowErrorMsg(QStringLiteral("文件写不了: %1\n%2").arg(file, out.errorString()).toStdString());
  return false;
}

// Fills the grid from the first sheet of the stored template. A missing template and an unreadable
// one give different messages, and both return false.
bool loadTemplate(const std::string& report, int typeId, SheetModel& grid, const office::ReadOptions& options) {
  const QByteArray bytes = DisplayTemplateBytes(report, typeId);
  const QString what = QStringLiteral("报表%1的显示模板（类型%2）").arg(QString::fromStdString(report)).arg(typeId);
  if (bytes.isEmpty()) {
    app::ShowErrorMsg((what + QStringLiteral("不存在")).toStdString());
    return false;
  }
  try {
    office::readSheet(bytes, grid, 0, options);
    grid.undoStack()->clear();  // the steps before belong to another layout
    return true;
  } catch (const office::OfficeError& e) {
    app::ShowErrorMsg((what + QStringLiteral("读不出: ") + QString::fromUtf8(e.what())).toStdString());
    return false;
  }
}

// Rewrites numeric texts in the areas and leaves other texts alone. With zeroFill a blank cell is
// treated as 0 first; without it, a zero ends up empty. For example, 1234.5 becomes 1,234.50 in
// both modes.
void reformatCells(const std::vector<QRect>& areas, SheetModel& grid, bool zeroFill) {
  const std::string format = zeroFill ? kZeroFillFormat : kBlankZeroFormat;
  for (const QRect& a : areas) {
    for (int r = a.top(); r <= a.bottom(); ++r) {
      for (int c = a.left(); c <= a.right(); ++c) {
        // An area from the database may reach beyond the grid; such cells are skipped.
        if (!grid.contains(r, c)) continue;
        QString text = grid.cellText(r, c);
        if (zeroFill && text.trimmed().isEmpty()) text = QStringLiteral("0");
        const QByteArray utf8 = text.toUtf8();
        double v = 0;
        if (fis::text::readNumber(std::string_view(utf8.constData(), utf8.size()), v)) {
          text = QString::fromStdString(fis::text::formatNumber(format, v));
          if (text == QLatin1String(" ")) text.clear();
        }
        // Unchanged cells are not written, which spares the sheet needless edits.
        if (text != grid.cellText(r, c)) grid.setText(r, c, text);
      }
    }
  }
}

}  // namespace

// An empty result stands for a failed query, no matching row or a null field alike; callers treat
// them all as a missing template. If several rows match, the first is used.
QByteArray DisplayTemplateBytes(const std::string& report, int typeId) {
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from ZQ_TABLEDISPTEMP where FNumber=" + QuotedSql(report) +
                                   " and FTypeId=" + std::to_string(typeId),
                               -1));
  if (!ds.active() || ds.isEmpty()) return {};
  ds.first();
  const com::Variant v = ds.fieldByName("FsFile").value();
  if (v.isEmptyOrNull()) return {};
  const com::Bytes b = v.toBytes();
  // This constructor copies the data, so the result stays valid after the local buffer is gone.
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

bool LoadDisplayTemplate(const std::string& report, int typeId, SheetModel& grid) {
  return loadTemplate(report, typeId, grid, office::ReadOptions{true, true});
}

bool LoadDisplayTemplatePlain(const std::string& report, int typeId, SheetModel& grid) {
  return loadTemplate(report, typeId, grid, office::ReadOptions{false, false});
}

// Keeps the folder and the name up to its first dot, then adds the extension: report.v2.xls with
// xlsx becomes report.xlsx. A name that starts with a dot has nothing before it, so the full name
// is kept and .data becomes .data.xlsx.
QString ExportFileName(const QString& chosen, const QString& extension) {
  const QFileInfo info(chosen);
  QString base = info.fileName().section(u'.', 0, 0);
  if (base.isEmpty()) base = info.fileName();
  return QDir(info.path()).filePath(base + u'.' + extension);
}

void setSaveNameChooser(SaveNameChooser chooser) { saveChooser() = std::move(chooser); }

bool ExportDisplayTemplate(const std::string& report, int typeId) {
  const QByteArray bytes = DisplayTemplateBytes(report, typeId);
  if (bytes.isEmpty()) {
    app::ShowErrorMsg(QStringLiteral("报表%1的显示模板（类型%2）不存在").arg(QString::fromStdString(report)).arg(typeId).toStdString());
    return false;
  }
  // The extension follows the content of the stored bytes, not what the user typed; xlsx is used
  // when the kind is not recognised.
  QString ext = office::extensionFor(bytes);
  if (ext.isEmpty()) ext = QStringLiteral("xlsx");
  const QString file = exportTarget(ext);
  return !file.isEmpty() && saveBytes(file, bytes);
}

// Asks for a name and writes the grid as the single sheet of a new workbook. Cancelling returns
// false without a message.
bool ExportGridToXls(const SheetModel& grid, int startRow) {
  const QString file = exportTarget(QStringLiteral("xlsx"));
  if (file.isEmpty()) return false;
  office::WriteOptions o;
  o.values = true;
  o.startRow = startRow;
  try {
    office::writeXlsxFile(file, {{QStringLiteral("Sheet1"), &grid}}, o);
    return true;
  } catch (const office::OfficeError& e) {
    app::ShowErrorMsg(e.what());
    return false;
  }
}

// Puts the grid into a workbook file without asking, keeping the other sheets of an existing one.
// The file is read completely, its sheet list is changed, and the whole workbook is written again.
bool ExportGridToXlsFile(const QString& fileName, const SheetModel& grid, const QString& sheetName, int sheetIndex) {
  try {
    office::Workbook old;
    if (QFileInfo::exists(fileName)) {
      // The file object lives only in this block, so it is closed before the same path is written
      // below.
      QFile f(fileName);
      if (!f.open(QIODevice::ReadOnly))
        throw office::OfficeError(QStringLiteral("文件打不开: %1").arg(fileName).toStdString());
      const QByteArray bytes = f.readAll();
      const office::FileKind kind = office::detectKind(bytes);
      if (kind != office::FileKind::Xlsx && kind != office::FileKind::Xls)
        throw office::OfficeError(QStringLiteral("%1不是Excel工作簿，不能加入表").arg(fileName).toStdString());
      old = office::readWorkbook(bytes, office::ReadOptions{false, true});
    }
    std::vector<office::SheetToWrite> sheets;
    // These are plain pointers into the workbook read above, which therefore has to outlive the
    // write.
    for (const auto& s : old) sheets.push_back({s.name, s.model.get()});
    // sheetIndex counts from 1, and lower values mean the first sheet. With three sheets, index 2
    // replaces the second, while index 9 appends a fourth.
    const int at = std::max(1, sheetIndex) - 1;
    if (at < static_cast<int>(sheets.size()))
      sheets[at] = {sheetName, &grid};
    else
      sheets.push_back({sheetName, &grid});
    // The options cover the whole write, so they apply to the kept sheets as well as to the new
    // one.
    office::WriteOptions o;
    o.values = true;
    o.formats = false;
    office::writeXlsxFile(fileName, sheets, o);
    return true;
  } catch (const office::OfficeError& e) {
    app::ShowErrorMsg(e.what());
    return false;
  }
}

// Returns the report's areas in Fxh order. A failed query gives an empty list, so the zero
// routines then change nothing.
std::vector<QRect> DataAreaRects(const std::string& report) {
  std::vector<QRect> out;
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_DataArea where Fnumber=" + QuotedSql(report) + " order by Fxh", -1));
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) {
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    const QString start = QString::fromStdString(text::trim(ds.fieldByName("fstartPosition").asString()));
    const QString end = QString::fromStdString(text::trim(ds.fieldByName("fendPosition").asString()));
    // A row whose start or end is not a valid cell name is skipped, and the remaining areas still
    // count.
    if (!SheetModel::parseCellName(start, r0, c0) || !SheetModel::parseCellName(end, r1, c1)) continue;
    // The corners may be stored in either order: D5 to B2 gives the same rectangle as B2 to D5.
    // QPoint takes the column first, then the row.
    out.push_back(QRect(QPoint(std::min(c0, c1), std::min(r0, r1)), QPoint(std::max(c0, c1), std::max(r0, r1))));
  }
  return out;
}

void BlankZeroCells(const std::vector<QRect>& areas, SheetModel& grid) { reformatCells(areas, grid, false); }
void ZeroFillCells(const std::vector<QRect>& areas, SheetModel& grid) { reformatCells(areas, grid, true); }
void BlankZeroDataCells(const std::string& report, SheetModel& grid) { BlankZeroCells(DataAreaRects(report), grid); }
void ZeroFillDataCells(const std::string& report, SheetModel& grid) { ZeroFillCells(DataAreaRects(report), grid); }

}  // namespace fis::reports
