// sheetconv IN OUT [--sheet N] [--values]
// Converts a sheet: .xlsx, .xls or .csv in; .xlsx, .pdf (printed) or .png (the sheet view) out.
// --sheet N takes the N-th sheet (from 1) of IN; --values writes texts only (no formats or
// properties) to an .xlsx.
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <cstdio>

#include "SheetPrinter.h"
#include "SheetView.h"
#include "Workbook.h"

using namespace fis;

// Returns the exit code for wrong arguments, so main can leave with it directly; failures during
// the work return 1.
static int usage() {
  std::fprintf(stderr, "usage: sheetconv IN OUT [--sheet N] [--values]\n"
                       "  IN: .xlsx, .xls or .csv; OUT: .xlsx, .pdf or .png\n");
  return 2;
}

int main(int argc, char** argv) {
  // Has to come before QApplication, whose constructor picks the platform plugin. Without a
  // display or an explicit choice, the offscreen plugin lets the tool run on a server.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // QApplication has already taken out the options meant for Qt; mid(1) drops the program name.
  QStringList args = app.arguments().mid(1);
  int sheetNo = 1;
  bool values = false;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    // A --sheet at the very end has no number to take, fails this test and reaches the branch for
    // unknown options, which prints the usage.
    if (args[i] == QLatin1String("--sheet") && i + 1 < args.size()) {
      bool ok = false;
      sheetNo = args[++i].toInt(&ok);
      if (!ok || sheetNo < 1) return usage();
    } else if (args[i] == QLatin1String("--values")) {
      values = true;
    } else if (args[i].startsWith(QLatin1String("--"))) {
      return usage();
    } else {
      files << args[i];
    }
  }
  if (files.size() != 2) return usage();
  const QString out = files[1];
  const QString ext = QFileInfo(out).suffix().toLower();
  // Checked before the input is opened, so a wrong extension is a usage error even when IN does
  // not exist. Lower-casing lets OUT.PDF pass.
  if (ext != QLatin1String("xlsx") && ext != QLatin1String("pdf") && ext != QLatin1String("png")) return usage();
  try {
    // With --values the formats and properties are not even read, so the option also changes what
    // a PDF or picture shows.
    office::Workbook book = office::readWorkbookFile(files[0], office::ReadOptions{!values, !values});
    if (sheetNo > static_cast<int>(book.size())) {
      std::fprintf(stderr, "sheetconv: %s has %zu sheets\n", qPrintable(files[0]), book.size());
      return 1;
    }
    // Sheets count from 1 on the command line and from 0 in the book, which keeps owning the
    // model.
    sheet::SheetModel& m = *book[sheetNo - 1].model;
    if (ext == QLatin1String("xlsx")) {
      office::WriteOptions o;
      o.formats = o.properties = !values;
      office::writeXlsxFile(out, {{book[sheetNo - 1].name, &m}}, o);
    } else if (ext == QLatin1String("pdf")) {
      sheet::PrintSettings s;
      s.title = book[sheetNo - 1].name;
      // Thrown so that the handler below prints the reason and returns 1.
      if (!sheet::SheetPrinter(m, s).printToPdf(out)) throw office::OfficeError("the PDF cannot be written");
    } else {
      sheet::SheetView view(&m);
      const QRect used = m.usedRange();
      // Starts with the room for the row and column headings; the loops add the used cells.
      int w = view.verticalHeader()->sizeHint().width() + 4, h = view.horizontalHeader()->sizeHint().height() + 4;
      // Hidden columns add nothing, and at least column 1 is counted so that an empty sheet still
      // gives a picture.
      for (int c = 1; c <= std::max(used.right(), 1); ++c) w += m.isColumnHidden(c) ? 0 : m.columnWidth(c);
      for (int r = 1; r <= std::max(used.bottom(), 1); ++r) h += m.isRowHidden(r) ? 0 : m.rowHeight(r);
      // Each side is capped at 4000 pixels. A sheet needing 5000 across is cut at the right edge
      // and not scaled down.
      view.resize(std::min(w + 20, 4000), std::min(h + 20, 4000));
      view.show();
      // Lets the shown view finish its layout before it is grabbed.
      app.processEvents();
      if (!view.grab().save(out)) throw office::OfficeError("the picture cannot be written");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sheetconv: %s\n", e.what());
    return 1;
  }
  return 0;
}
