// Spreadsheet files and blob bytes to and from the sheet model: .xlsx read and written, .xls
// read (values directly, with formats through a LibreOffice conversion), .csv read. Knows
// nothing of accounting.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

#include "SheetModel.h"

namespace fis::office {

// Every failure of reading or writing a file; what() is a message for the user (UTF-8).
class OfficeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FileKind { Unknown, Xlsx, Xls, Zip, Csv };
// The kind the bytes' magic number calls for (Zip: a zip that is no workbook).
FileKind detectKind(const QByteArray& bytes);
// The extension ("xlsx", "xls") the bytes call for; "" when neither.
QString extensionFor(const QByteArray& bytes);

struct ReadOptions {
  // Fonts, fills, borders, alignment, wrap and number formats (cell formats), and merges,
  // sizes, hidden rows and columns and comments (cell properties). Off: texts only.
  bool formats = true;
  bool properties = true;
};

struct WriteOptions {
  bool formats = true;     // fonts, fills, borders, alignment, wrap, number formats
  bool properties = true;  // merges, column widths, row heights, hidden rows and columns, comments
  // Formula cells as their calculated values; number texts as numbers. Off: every text as it
  // stands ("=Acct(...)" a text cell), numbers only for texts that read back the same.
  bool values = false;
  int startRow = 1;  // the first grid row written (as row 1 of the sheet)
};

struct SheetData {
  QString name;
  std::unique_ptr<sheet::SheetModel> model;
};
using Workbook = std::vector<SheetData>;

// ---- reading; every reader raises OfficeError for bytes it cannot read.
Workbook readWorkbook(const QByteArray& bytes, const ReadOptions& options = {});
Workbook readWorkbookFile(const QString& fileName, const ReadOptions& options = {});
// One sheet (0-based) into `target`; on any error `target` is left as it was.
void readSheet(const QByteArray& bytes, sheet::SheetModel& target, int sheetIndex = 0, const ReadOptions& options = {});
void readSheetFile(const QString& fileName, sheet::SheetModel& target, int sheetIndex = 0,
                   const ReadOptions& options = {});

// The readers by kind (readWorkbook chooses among them).
Workbook readXlsx(const QByteArray& bytes, const ReadOptions& options);
Workbook readXlsValues(const QByteArray& bytes);  // values only, through freexl
// An .xls converted to .xlsx by LibreOffice (headless, own profile, private folder, time-out).
QByteArray convertXlsToXlsx(const QByteArray& xlsBytes, int timeoutMs = 120000);
Workbook readCsv(const QByteArray& bytes);

// ---- writing
// The sheet names made valid and unique: at most 31 characters, none of []:*?/\, not empty.
QStringList validSheetNames(const QStringList& names);
// A picture file (PNG, JPEG, BMP or GIF) in its own size, its top left corner at a cell of the
// written sheet (1-based row and column, A1 = 1, 1).
struct SheetPicture {
  int row = 1;
  int column = 1;
  QString fileName;
};
struct SheetToWrite {
  QString name;
  const sheet::SheetModel* model;
  std::vector<SheetPicture> pictures = {};
};
QByteArray writeXlsx(const std::vector<SheetToWrite>& sheets, const WriteOptions& options = {});
// Written to a temporary name in the same folder, then renamed over `fileName`.
void writeXlsxFile(const QString& fileName, const std::vector<SheetToWrite>& sheets, const WriteOptions& options = {});

// ---- helpers
// Copies every cell, span, size and hidden row or column of `from` into `to` (resized to it).
void copySheet(const sheet::SheetModel& from, sheet::SheetModel& to);
// Number format codes between the sheet's form ("￥0.00") and the file's ("\"￥\"0.00").
QString toFileNumberFormat(const QString& sheetFormat);
QString fromFileNumberFormat(const QString& fileFormat);
QString builtinNumberFormat(int id);  // "" when unknown
// The text a number cell reads as ("1234.5", "1000", "-0.25").
QString numberText(double v);

}  // namespace fis::office
