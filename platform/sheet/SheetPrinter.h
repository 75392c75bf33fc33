// Prints a sheet to a printer or a PDF file: margins, orientation, a header and a footer with
// title, date, time and page number, fonts, grid lines, rows and columns repeated on every
// page, fitting to the page width or height, centring. Pages run across, then down.
#pragma once

#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <vector>

#include "SheetModel.h"

class QPrinter;
class QPainter;

namespace fis::sheet {

// Where a header or footer item goes.
enum class PrintPlace { None, HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight };

struct PrintSettings {
  QMarginsF marginsMm{15, 15, 15, 15};  // left, top, right, bottom
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QPageSize pageSize{QPageSize::A4};
  QString title;
  PrintPlace titlePlace = PrintPlace::HeaderCenter;
  PrintPlace datePlace = PrintPlace::FooterLeft;
  QString dateFormat = QStringLiteral("yyyy-MM-dd");
  PrintPlace timePlace = PrintPlace::None;
  QString timeFormat = QStringLiteral("HH:mm");
  PrintPlace pageNumberPlace = PrintPlace::FooterRight;
  QString pageNumberFormat = QStringLiteral("%1/%2");  // page, pages
  QFont headerFont, footerFont;
  QFont cellFont;   // the cells' font under their own formats; default: the sheet's
  QFont fixedFont;  // the A.. and 1.. headers when printed
  bool gridLines = true;
  bool printFixed = false;   // print the fixed row and column (A.., 1..)
  int repeatRows = 0;        // the first rows of the sheet, printed at the top of every page
  int repeatColumns = 0;     // the first columns, printed at the left of every page
  bool fitToWidth = false;   // shrink so that every column fits across one page
  bool fitToHeight = false;  // shrink so that every row fits down one page
  bool centerHorizontally = false, centerVertically = false;
  qreal lineSpacingMm = 2;  // between the header or footer and the cells
  QDateTime printedAt;      // invalid: now
};

class SheetPrinter {
 public:
  SheetPrinter(const SheetModel& model, PrintSettings settings);

  // One page: the grid rows and columns it shows after the repeated ones, in order.
  struct Page {
    std::vector<int> rows, columns;
  };
  // Lays out the pages for the printer's page (its layout is set from the settings first).
  std::vector<Page> layout(QPrinter& printer);
  // Prints every page; false when the printer could not be started.
  bool print(QPrinter& printer);
  bool printToPdf(const QString& fileName);
  // Sets the printer's page size, orientation and margins from the settings.
  void applyPageLayout(QPrinter& printer) const;

 private:
  struct Geometry;
  Geometry measure(QPrinter& printer) const;
  void paintPage(QPainter& p, const Geometry& g, const Page& page, int number, int count) const;

  const SheetModel& model_;
  PrintSettings s_;
};

}  // namespace fis::sheet
